#include "Commands.h"

#include <windows.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Console.h"
#include "SwitchLibrary.h"
#include "ConnectionSettings.h"
#include "ExeFolder.h"
#include "IniSettings.h"
#include "Ipv4Text.h"
#include "Journal.h"
#include "OutputTarget.h"
#include "UserLanguage.h"
#include "PortNames.h"
#include "SwitchScanner.h"
#include "Utf8.h"
#include "Values.h"
#include "WindowsTime.h"

namespace cli {

namespace {

// As the window program: its settings section and defaults, and the switch's
// TCP port, which the tool never changes.
constexpr wchar_t kPasswordVariable[] = L"ZENTROVA_PASSWORD";

constexpr DWORD kWaitPollMs = 1000;

constexpr size_t kTextSize = settings::CIniSettings::kValueSize;

// One line, whatever the text: the loader's text spans several.
void ReportError(std::wstring text)
{
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    for (size_t at = text.find_first_of(L"\r\n"); at != std::wstring::npos; at = text.find_first_of(L"\r\n", at)) {
        size_t end = text.find_first_not_of(L"\r\n", at);
        text.replace(at, (end == std::wstring::npos ? text.size() : end) - at, L" ");
    }
    base::Err().Write("zentrova-cli: " + utf8::FromWide(text) + "\n");
}

// To the command's output; false (after reporting) when it could not be
// written: the command stops there with kExitOutputFailed.
bool Emit(COutputTarget& output, const std::string& text)
{
    return output.Write(text);
}

// Why a login value cannot be sent, in the user's language; empty when it can.
// `fieldSize` is its field's in the login record.
std::string LoginValueProblem(const std::wstring& value, size_t fieldSize, const char* japaneseName,
                              const char* englishName)
{
    const std::string name = base::InUserLanguage(japaneseName, englishName);
    // A line break would end the value early on the wire.
    if (value.find_first_of(L"\r\n") != std::wstring::npos)
        return name + base::InUserLanguage("に改行文字があります", " holds a line break");
    switch (device::CheckLoginField(value.c_str(), fieldSize)) {
    case device::LoginFieldProblem::kNone:
        return std::string();
    case device::LoginFieldProblem::kTooLong:
        return name + (base::UserReadsJapanese()
                           ? "が長すぎます（" + std::to_string(fieldSize - 1) + " バイトまで）"
                           : " is too long (at most " + std::to_string(fieldSize - 1) + " bytes)");
    case device::LoginFieldProblem::kUnrepresentable:
        break;
    }
    return name + base::InUserLanguage("にシフト JIS（コードページ 932）で表せない文字があります",
                                       " holds a character that code page 932 (Shift JIS) cannot hold");
}

int ExitCodeOf(const device::SwitchError& error, bool atLogin)
{
    switch (error.kind) {
    case device::SwitchError::kNone:
        return kExitOk;
    case device::SwitchError::kInput:
        return kExitUsage;
    case device::SwitchError::kNotLoaded:
        return kExitNoLibrary;
    case device::SwitchError::kLibrary:
        break;
    }
    if (atLogin || device::SwitchNotReached(error))
        return kExitUnreachable;
    return kExitCommandFailed;
}

int Fail(const device::SwitchError& error, bool atLogin)
{
    ReportError(error.Text());
    return ExitCodeOf(error, atLogin);
}

// The address, login ID and password for the login: the command line, the
// environment and standard input first, then what the window program saved
// in Zentrova.ini, then the installation's defaults. Nothing is written: the
// settings store's reads never write (a plain password from an older file
// stays as it is; only the window program's saves protect it).
class Connection {
public:
    ~Connection() { SecureZeroMemory(m_password, sizeof(m_password)); }

    // False (after reporting) when the password could not be read.
    bool Resolve(const Options& options)
    {
        // Zentrova.ini and Zentrova.defaults.ini beside this program: the
        // store names them after the executable, so give it the window
        // program's name in this folder.
        std::wstring windowProgram = base::ExeFolder();
        if (!windowProgram.empty())
            windowProgram += L"Zentrova.exe";
        settings::CIniSettings settings(windowProgram.c_str());

        m_address = options.addressGiven
                        ? utf8::ToWide(options.address)
                        : Saved(settings, switch_settings::kAddressKey, switch_settings::kDefaultAddress);
        m_user = options.userGiven ? utf8::ToWide(options.user)
                                   : Saved(settings, switch_settings::kUserKey, switch_settings::kDefaultUser);
        m_names = settings::CPortNames(settings, m_address).LoadAll(settings::kMaxNamedPorts);

        if (options.passwordStdin) {
            if (!base::ReadInputLine(m_password, kTextSize, true)) {
                ReportError(L"標準入力からパスワードを読めませんでした。/ no password line on standard input");
                return false;
            }
            return true;
        }
        DWORD units = GetEnvironmentVariableW(kPasswordVariable, m_password, kTextSize);
        if (units > 0 && units < kTextSize)
            return true;
        SecureZeroMemory(m_password, sizeof(m_password));

        // The window program's own order: the saved password, else the default.
        std::wstring fallback = settings.DefaultPassword();
        settings.ReadString(switch_settings::kSection, switch_settings::kPasswordKey, fallback.c_str());
        SecureZeroMemory(&fallback[0], fallback.size() * sizeof(wchar_t));
        wcsncpy_s(m_password, kTextSize, settings.Value(), _TRUNCATE);
        return true;
    }

    // The first value that cannot go to the switch, as a usage error's
    // message; empty when all can. Checked before the library is loaded.
    std::string Problem() const
    {
        const std::string address = utf8::FromWide(m_address);
        if (!base::ParseDottedIpv4(address))
            return InvalidAddressMessage(address);
        std::string problem =
            LoginValueProblem(m_user, sizeof(SdkLoginRecord::userName), "ログイン ID ", "the login ID");
        if (problem.empty())
            problem = LoginValueProblem(m_password, sizeof(SdkLoginRecord::password), "パスワード", "the password");
        return problem;
    }

    const std::wstring& Address() const { return m_address; }
    // The operator's name of the port at this address (UTF-8), as the port
    // monitor keeps it; empty when it has none.
    std::string PortName(int port) const
    {
        const size_t index = static_cast<size_t>(port - 1);
        return port >= 1 && index < m_names.size() ? utf8::FromWide(m_names[index]) : std::string();
    }
    const std::wstring& User() const { return m_user; }
    const wchar_t* Password() const { return m_password; }

    void ForgetPassword() { SecureZeroMemory(m_password, sizeof(m_password)); }

private:
    static std::wstring Saved(settings::CIniSettings& settings, const wchar_t* key, const wchar_t* fallback)
    {
        settings.ReadString(switch_settings::kSection, key, fallback);
        return settings.Value();
    }

    std::wstring m_address;
    std::wstring m_user;
    std::vector<std::wstring> m_names;
    wchar_t m_password[kTextSize] = {};
};

// A restart's entries in the journal beside this program. A journal that
// cannot be written changes nothing of the command: one warning line, the
// first time, and the command goes on.
class RestartJournal {
public:
    RestartJournal(const std::wstring& address, int port)
        : m_journal(journal::JournalBesideExecutable()), m_address(utf8::FromWide(address)), m_port(port)
    {
    }

    void Requested() { Append(journal::Kind::kRestartRequested, std::nullopt, nullptr, std::wstring()); }

    // `seconds` when the wait saw the link come back; `note` says why not.
    void Done(std::optional<double> seconds, const std::wstring& note = std::wstring())
    {
        Append(journal::Kind::kRestartDone, seconds, nullptr, note);
    }

    // The library's code goes with its failures; a refused value or a
    // missing library has none.
    void Failed(const device::SwitchError& error)
    {
        Append(journal::Kind::kRestartFailed, std::nullopt,
               error.kind == device::SwitchError::kLibrary ? &error.code : nullptr, error.message);
    }

private:
    void Append(journal::Kind kind, std::optional<double> seconds, const int32_t* code, const std::wstring& message)
    {
        journal::Event event;
        event.time = LocalTimeNow();
        event.source = journal::Source::kCli;
        event.address = m_address;
        event.port = m_port;
        event.kind = kind;
        event.seconds = seconds;
        if (code)
            event.code = *code;
        event.message = utf8::FromWide(message);
        if (m_journal.Append(event) || m_warned)
            return;
        m_warned = true;
        base::Err().Write("zentrova-cli: ジャーナルに書き込めません: " + utf8::FromWide(m_journal.Path()) + "\n");
    }

    journal::CJournal m_journal;
    std::string m_address;
    int m_port;
    bool m_warned = false;
};

// Asks the person at the console; false unless the answer is y.
bool Confirm(const Connection& connection, int port, bool& asked)
{
    asked = base::InputIsConsole();
    if (!asked)
        return false;
    // The port as the monitor's question names it: "5 番ポート（入口カメラ）".
    const std::string name = connection.PortName(port);
    base::Err().Write(utf8::FromWide(connection.Address()) + " の " + std::to_string(port) + " 番ポート" +
                      (name.empty() ? std::string() : "（" + EscapeForText(name) + "）") +
                      "をリブートしますか？ [y/N] ");
    wchar_t answer[16] = {};
    return base::ReadInputLine(answer, 16, false) && IsYes(answer);
}

// A port's sample, taken now (a scan's reading gives its own moment).
Sample Take(const Connection& connection, int port)
{
    Sample sample;
    sample.port = port;
    sample.name = connection.PortName(port);
    sample.address = utf8::FromWide(connection.Address());
    sample.time = Iso8601Text(LocalTimeNow());
    return sample;
}

int Status(device::CSwitchClient& client, const Connection& connection, const Options& options, COutputTarget& output)
{
    Sample sample = Take(connection, options.port);
    if (!client.GetPortState(options.port, sample.status))
        return Fail(client.LastError(), false);
    // The moment of the answer.
    sample.time = Iso8601Text(LocalTimeNow());
    return Emit(output, FormatStatus(sample, options.format)) ? kExitOk : kExitOutputFailed;
}

// Every port is asked, whatever failed before it (the scanner's rule: only a
// lost login or a switch gone ends the scan early, and the ports after that
// carry its failure). Each port's failure is in the output; the first is the
// line on standard error and the exit code.
int Scan(device::CSwitchScanner& scanner, const Connection& connection, const Options& options, COutputTarget& output)
{
    const device::ScanOutcome outcome =
        scanner.Scan(device::AllPorts(options.portCount), []() { return base::Interrupted(); });
    if (outcome.stopped)
        return kExitInterrupted;
    std::vector<Sample> samples;
    for (int port = 1; port <= options.portCount; ++port) {
        samples.push_back(Take(connection, port));  // not asked: the scan's end
        Sample& sample = samples.back();
        sample.failure = outcome.ending;  // not asked: the scan had ended
        for (const device::PortReading& reading : outcome.ports) {
            if (reading.port != port)
                continue;
            sample.failure = reading.failure;
            sample.time = Iso8601Text(reading.time);
            if (reading.answered)
                sample.status = reading.status;
        }
    }
    if (!Emit(output, FormatScan(samples, options.format, options.columns)))
        return kExitOutputFailed;
    if (outcome.firstFailure.kind == device::SwitchError::kNone)
        return kExitOk;
    return Fail(outcome.firstFailure, false);
}

int Watch(device::CSwitchClient& client, const Connection& connection, const Options& options, COutputTarget& output)
{
    WatchFormatter formatter(options.format, !connection.PortName(options.port).empty());
    if (!Emit(output, formatter.Header()))
        return kExitOutputFailed;
    const ULONGLONG intervalMs = static_cast<ULONGLONG>(options.interval * 1000 + 0.5);
    const ULONGLONG start = GetTickCount64();
    for (int taken = 0; options.count == 0 || taken < options.count; ++taken) {
        // Samples keep to the interval from the start, whatever each takes.
        ULONGLONG due = start + intervalMs * static_cast<ULONGLONG>(taken);
        ULONGLONG now = GetTickCount64();
        if (due > now && !base::SleepUnlessInterrupted(static_cast<DWORD>(due - now)))
            return kExitInterrupted;
        if (base::Interrupted())
            return kExitInterrupted;
        Sample sample = Take(connection, options.port);
        if (!client.GetPortState(options.port, sample.status))
            return Fail(client.LastError(), false);
        if (!Emit(output, formatter.Line(sample)))
            return kExitOutputFailed;
    }
    return kExitOk;
}

// Whether a failed query while waiting means "not back yet": restarting the
// port that leads to this computer cuts the switch off for that time.
bool IsPassing(const device::SwitchError& error)
{
    return device::SwitchNotReached(error) || error.Is(sdk::kErrAnswerMalformed);
}

int Restart(device::CSwitchClient& client, const Connection& connection, const Options& options,
            RestartJournal& journal, COutputTarget& output)
{
    const std::string address = utf8::FromWide(connection.Address());
    if (!client.RestartPort(options.port)) {
        journal.Failed(client.LastError());
        return Fail(client.LastError(), false);
    }
    if (!options.wait) {
        journal.Done(std::nullopt);
        return Emit(output, FormatRestart(address, options.port, -1, false, options.format)) ? kExitOk
                                                                                             : kExitOutputFailed;
    }

    const ULONGLONG start = GetTickCount64();
    const ULONGLONG limit = start + static_cast<ULONGLONG>(options.waitSeconds * 1000);
    bool seenDown = false;
    for (;;) {
        if (!base::SleepUnlessInterrupted(kWaitPollMs)) {
            journal.Done(std::nullopt, L"Ctrl+C で待つのをやめました。/ the wait was ended by Ctrl+C");
            return kExitInterrupted;
        }
        status::PORT_STATUS status{};
        if (client.GetPortState(options.port, status)) {
            bool up = wcscmp(status.linkState, L"up") == 0;
            if (!up)
                seenDown = true;
            if (up && seenDown) {
                double seconds = static_cast<double>(GetTickCount64() - start) / 1000;
                // The figure the output reports, to a tenth of a second.
                journal.Done(std::round(seconds * 10) / 10);
                return Emit(output, FormatRestart(address, options.port, seconds, true, options.format))
                           ? kExitOk
                           : kExitOutputFailed;
            }
        } else if (!IsPassing(client.LastError())) {
            // The restart was done; only the wait for the link failed.
            journal.Done(std::nullopt, client.LastError().Text());
            return Fail(client.LastError(), false);
        } else {
            seenDown = true;
        }
        if (GetTickCount64() >= limit)
            break;
    }
    const std::wstring late = L"リンクが時間内に up に戻りませんでした。/ the link did not come up again in time (" +
                              std::to_wstring(static_cast<long long>(options.waitSeconds)) + L" s)";
    journal.Done(std::nullopt, late);
    if (!Emit(output, FormatRestart(address, options.port, -1, true, options.format)))
        return kExitOutputFailed;
    ReportError(late);
    return kExitWaitTimedOut;
}

}  // namespace

int RunCommand(const Options& options)
{
    Connection connection;
    if (!connection.Resolve(options))
        return kExitUsage;
    const std::string problem = connection.Problem();
    if (!problem.empty()) {
        base::Err().Write(UsageLine(problem));
        return kExitUsage;
    }

    // A file that cannot be written is said before anything is asked or done.
    COutputTarget output(
        options.outputPath,
        OutputEncoding(options.format, !options.outputPath.empty(), options.encoding, base::ShellCodePage()),
        options.quiet, options.format == Format::kJson);
    if (!output.Open())
        return kExitOutputFailed;

    if (options.command == Command::kRestart && !options.yes) {
        bool asked = false;
        if (!Confirm(connection, options.port, asked)) {
            if (!asked) {
                ReportError(L"確認できるコンソールがありません。--yes を付けてください。/ "
                            L"no console to ask: add --yes");
                return kExitUsage;
            }
            if (!options.quiet)
                base::Err().Write("リブートしませんでした。/ not restarted\n");
            return kExitOk;
        }
    }

    // A restart is in the journal from here on: asked for, then done or
    // failed, whatever fails on the way (the library, the login, the switch).
    std::optional<RestartJournal> journal;
    if (options.command == Command::kRestart) {
        journal.emplace(connection.Address(), options.port);
        journal->Requested();
    }

    device::CSwitchLibrary library;
    device::SwitchError error;
    if (!library.Start(error)) {
        if (journal)
            journal->Failed(error);
        ReportError(error.Text());
        return kExitNoLibrary;
    }
    device::SwitchLogin login;
    login.address = connection.Address();
    login.user = connection.User();
    login.password = connection.Password();
    connection.ForgetPassword();
    device::CSwitchScanner scanner(library.Api(), std::move(login));
    if (!scanner.LogIn()) {
        if (journal)
            journal->Failed(scanner.LastError());
        return Fail(scanner.LastError(), true);
    }
    device::CSwitchClient& client = scanner.Client();

    int code = kExitOk;
    switch (options.command) {
    case Command::kStatus:
        code = Status(client, connection, options, output);
        break;
    case Command::kScan:
        code = Scan(scanner, connection, options, output);
        break;
    case Command::kRestart:
        code = Restart(client, connection, options, *journal, output);
        break;
    case Command::kWatch:
        code = Watch(client, connection, options, output);
        break;
    case Command::kNone:
        code = kExitUsage;
        break;
    }
    // What was written is put in place, also after a failure that came after
    // it (a scan's failed port, a watch ended by Ctrl+C).
    if (code != kExitOutputFailed && !output.Finish())
        return kExitOutputFailed;
    return base::Interrupted() ? kExitInterrupted : code;
}

}  // namespace cli
