// End-to-end tests of zentrova-cli.exe: the real program with the project's
// own HCNetSDK.dll, copied for each case into a folder of its own, run as a
// child process with redirected pipes against switch simulators on
// 127.0.0.61-68 (started by the CTest fixture, tests/cli/simulators.sh).
// Nothing listens on 127.0.0.69. The password reaches the program through
// standard input, the environment or a settings file, never its command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "IniSettings.h"
#include "LocalTime.h"
#include "PortNames.h"
#include "PortStatus.h"
#include "Utf8.h"
#include "version.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr DWORD kRunMs = 60000;  // far above any case; a first Wine start can be slow

const wchar_t* const kStatus = L"127.0.0.61";      // the reference answers come from here
const wchar_t* const kRestart = L"127.0.0.62";     // restart takes 3 s
const wchar_t* const kSlow = L"127.0.0.63";        // answers after 30 s
const wchar_t* const kSmall = L"127.0.0.64";       // 8 ports
const wchar_t* const kHeld = L"127.0.0.65";        // a restarted port stays down 600 s
const wchar_t* const kFormulas = L"127.0.0.66";    // values a spreadsheet would run as formulas
const wchar_t* const kHostile = L"127.0.0.67";     // values not of their element's type
const wchar_t* const kLongCounts = L"127.0.0.68";  // counters past 64 bits and past their field
const wchar_t* const kNobody = L"127.0.0.69";

// Exit codes as documented in the program's help.
enum : DWORD {
    kOk = 0,
    kFailed = 1,
    kUsage = 2,
    kUnreachable = 3,
    kNoLibrary = 4,
    kWaitTimedOut = 5,
    kOutputFailed = 6
};
constexpr DWORD kInterrupted = 130;

// The elements whose values do not move with the simulated traffic (id to
// portRunType, and portFailure; rows of kPortStatusFields), and the counters
// that only grow while no restart happens.
constexpr size_t kSteadyRows[] = {0, 1, 2, 3, 4, 5, 6, 20};
const char* const kCounters[] = {"sendBytes", "sendPackets", "recvBytes", "recvPackets"};

const std::wstring& Password()
{
    static const std::wstring password = utf8::ToWide(ZENTROVA_CLI_PASSWORD_UTF8);
    return password;
}

fs::path SimulatorFolder()
{
    const char* dir = std::getenv("ZENTROVA_CLI_SIMS");
    std::wstring path = L"Z:" + utf8::ToWide(dir ? dir : "");
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return fs::path(path);
}

bool HaveSimulators()
{
    return std::getenv("ZENTROVA_CLI_SIMS") != nullptr;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first value of <name> in a simulator's own answer.
std::string ElementValue(const std::string& answer, const std::string& name)
{
    const std::string open = "<" + name + ">";
    size_t start = answer.find(open);
    if (start == std::string::npos)
        return "(missing)";
    start += open.size();
    return answer.substr(start, answer.find("</" + name + ">", start) - start);
}

std::string Reference(int port)
{
    return ReadBytes(SimulatorFolder() / ("status-port" + std::to_string(port) + ".xml"));
}

// How many requests of `method` a simulator has logged so far.
size_t LoggedRequests(const char* simulator, const std::string& method)
{
    std::istringstream log(ReadBytes(SimulatorFolder() / (std::string(simulator) + ".log")));
    size_t count = 0;
    for (std::string line; std::getline(log, line);)
        if (line.find(" " + method + " ") != std::string::npos)
            ++count;
    return count;
}

// The top of the build tree: the first folder above this program that holds
// zentrova-cli.exe.
fs::path BuildTop()
{
    wchar_t module[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return fs::path();
    for (fs::path folder = fs::path(module).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder / L"zentrova-cli.exe"))
            return folder;
        if (folder == folder.parent_path())
            break;
    }
    return fs::path();
}

// The journal beside the case's copy of the program, one parsed object a line.
std::vector<Json> JournalEvents(const fs::path& folder)
{
    std::vector<Json> events;
    std::istringstream lines(ReadBytes(folder / L"Zentrova.journal.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        events.push_back(Json::parse(line, nullptr, false));
        EXPECT_FALSE(events.back().is_discarded()) << line;
    }
    return events;
}

// A folder of the case's own with a copy of the program (and, unless told
// otherwise, the device library), so that its settings files are the case's.
fs::path CaseFolder(bool withLibrary = true)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '.';
    fs::path top = BuildTop();
    fs::path folder = top / L"tests" / L"cli-cases" / utf8::ToWide(name);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    fs::copy_file(top / L"zentrova-cli.exe", folder / L"zentrova-cli.exe");
    if (withLibrary)
        fs::copy_file(top / L"HCNetSDK.dll", folder / L"HCNetSDK.dll");
    return folder;
}

struct Outcome {
    DWORD code = 0xFFFFFFFF;
    std::string out;
    std::string err;       // decoded to UTF-8 (see ShellCodePage)
    std::string errBytes;  // as written
};

// The code page in which a child of this process writes redirected text (its
// messages, --format text): the console's output code page, or without a
// console the OEM code page (932 under LANG=ja_JP.UTF-8 in Wine).
UINT ShellCodePage()
{
    UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetOEMCP();
}

std::string FromCodePage(const std::string& bytes, UINT codePage)
{
    if (bytes.empty())
        return bytes;
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    return utf8::FromWide(wide);
}

std::string ToCodePage(const std::string& utf8Text, UINT codePage)
{
    std::wstring wide = utf8::ToWide(utf8Text);
    int size =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// Where the child's standard output goes.
enum class OutputEnd {
    kPipe,                  // a pipe this process reads to the end
    kClosedAtOnce,          // a pipe whose read end is closed before the child writes
    kClosedAfterFirstLine,  // as `| head -1`: closed once a line has been read
    kFullDevice,            // Z:\dev\full under Wine: every write fails with "disk full"
};

// Everything that one run of the program is given.
struct Launch {
    std::vector<std::wstring> args;
    std::optional<std::string> input;         // standard input (UTF-8); closed at once when empty
    std::optional<std::wstring> envPassword;  // ZENTROVA_PASSWORD
    bool ownConsole = false;                  // a console and process group of its own
    OutputEnd output = OutputEnd::kPipe;
    HANDLE consoleInput = nullptr;  // standard input from a console of this process instead of a pipe
};

std::wstring Quote(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    for (wchar_t c : arg) {
        if (c == L'"')
            quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

// The environment of this process with ZENTROVA_PASSWORD set or removed.
std::vector<wchar_t> Environment(const std::optional<std::wstring>& password)
{
    std::vector<wchar_t> block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* at = strings; *at; at += wcslen(at) + 1) {
        if (_wcsnicmp(at, L"ZENTROVA_PASSWORD=", 18) == 0)
            continue;
        block.insert(block.end(), at, at + wcslen(at) + 1);
    }
    FreeEnvironmentStringsW(strings);
    if (password) {
        std::wstring entry = L"ZENTROVA_PASSWORD=" + *password;
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

void Drain(HANDLE pipe, std::string& into)
{
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        into.append(buffer, read);
}

// Runs the program in `folder`; `whileRunning` (if any) is called with the
// child's process ID once it has written its first output.
Outcome RunCli(const fs::path& folder, const Launch& launch,
               const std::function<void(const PROCESS_INFORMATION&)>& whileRunning = nullptr)
{
    Outcome outcome;
    std::wstring exe = (folder / L"zentrova-cli.exe").wstring();
    std::wstring commandLine = Quote(exe);
    for (const std::wstring& arg : launch.args)
        commandLine += L" " + Quote(arg);
    // Whatever the case, the password has no place on the command line.
    EXPECT_EQ(commandLine.find(Password()), std::wstring::npos) << utf8::FromWide(commandLine);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return outcome;
    }
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    if (launch.output == OutputEnd::kClosedAtOnce) {
        CloseHandle(outRead);
        outRead = nullptr;
    }
    if (launch.output == OutputEnd::kFullDevice) {
        CloseHandle(outWrite);
        outWrite = CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
        if (outWrite == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot open Z:\\dev\\full: " << GetLastError();
            return outcome;
        }
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = launch.consoleInput ? launch.consoleInput : inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::vector<wchar_t> environment = Environment(launch.envPassword);
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (launch.ownConsole)
        flags |= CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP;
    PROCESS_INFORMATION info{};
    BOOL started = CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags, environment.data(),
                                  folder.wstring().c_str(), &startup, &info);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        ADD_FAILURE() << "cannot start " << utf8::FromWide(exe) << ": " << GetLastError();
        CloseHandle(inWrite);
        CloseHandle(outRead);
        CloseHandle(errRead);
        return outcome;
    }

    if (launch.input && !launch.input->empty()) {
        DWORD written = 0;
        WriteFile(inWrite, launch.input->data(), static_cast<DWORD>(launch.input->size()), &written, nullptr);
    }
    CloseHandle(inWrite);

    std::thread errReader(Drain, errRead, std::ref(outcome.errBytes));
    if (launch.output == OutputEnd::kClosedAfterFirstLine) {
        char c = 0;
        DWORD read = 0;
        while (c != '\n' && ReadFile(outRead, &c, 1, &read, nullptr) && read == 1)
            outcome.out += c;
        CloseHandle(outRead);
        outRead = nullptr;
    }
    if (whileRunning) {
        // The first bytes of standard output show that the program is at work.
        char first = 0;
        DWORD read = 0;
        if (ReadFile(outRead, &first, 1, &read, nullptr) && read == 1)
            outcome.out += first;
        whileRunning(info);
    }
    std::thread outReader;
    if (outRead)
        outReader = std::thread(Drain, outRead, std::ref(outcome.out));
    if (WaitForSingleObject(info.hProcess, kRunMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "zentrova-cli did not end in time";
        TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 5000);
    }
    GetExitCodeProcess(info.hProcess, &outcome.code);
    if (outReader.joinable())
        outReader.join();
    errReader.join();
    outcome.err = FromCodePage(outcome.errBytes, ShellCodePage());
    if (outRead)
        CloseHandle(outRead);
    CloseHandle(errRead);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return outcome;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// `separator` ' ': the aligned columns of text, which lie two or more spaces
// apart (a value such as "12.5 Mbps" holds one).
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    if (separator == ' ') {
        size_t at = line.find_first_not_of(' ');
        while (at != std::string::npos) {
            size_t end = line.find("  ", at);
            fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
        }
        return fields;
    }
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.push_back("");
    return fields;
}

using Row = std::map<std::string, std::string>;

// CSV as RFC 4180 reads it: fields in quotes may hold commas, quotes
// (doubled) and line breaks; records end in CRLF (or LF).
std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    EXPECT_FALSE(quoted) << "a quote left open";
    if (any) {
        record.push_back(field);
        records.push_back(record);
        ADD_FAILURE() << "the last record has no line end";
    }
    return records;
}

// A header record and rows of CSV.
std::vector<Row> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records = ReadCsv(text);
    std::vector<Row> rows;
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].size(), records[0].size()) << "record " << i;
        Row row;
        for (size_t c = 0; c < records[0].size() && c < records[i].size(); ++c)
            row[records[0][c]] = records[i][c];
        rows.push_back(row);
    }
    return rows;
}

// A header line and rows, in columns split by `separator`.
std::vector<Row> ParseTable(const std::string& text, char separator)
{
    std::vector<std::string> lines = Lines(text);
    std::vector<Row> rows;
    if (lines.empty())
        return rows;
    std::vector<std::string> header = Split(lines[0], separator);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells = Split(lines[i], separator);
        EXPECT_EQ(cells.size(), header.size()) << lines[i];
        Row row;
        for (size_t c = 0; c < header.size() && c < cells.size(); ++c)
            row[header[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

Row FromJson(const Json& object)
{
    Row row;
    for (auto it = object.begin(); it != object.end(); ++it)
        row[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    return row;
}

enum class Shape { kStatus, kScan, kWatch, kRestart };

std::vector<Row> ParseText(const std::string& out, Shape shape);

// A text table whose cells may be blank, read by the places of its header's
// columns. Places count display columns: the program counts a character
// outside ASCII as two (the width a console gives Japanese).
std::vector<Row> ParseTextByPlace(const std::string& text)
{
    std::vector<std::string> lines = Lines(text);
    std::vector<Row> rows;
    if (lines.empty())
        return rows;
    std::vector<std::string> header = Split(lines[0], ' ');
    std::vector<size_t> places;
    for (const std::string& column : header)
        places.push_back(lines[0].find(column, places.empty() ? 0 : places.back() + 1));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells(header.size());
        size_t column = 0, cell = 0;
        for (size_t at = 0; at < lines[i].size(); ++at) {
            const unsigned char c = static_cast<unsigned char>(lines[i][at]);
            const bool starts = (c & 0xC0) != 0x80;
            while (starts && cell + 1 < places.size() && column >= places[cell + 1])
                ++cell;
            cells[cell] += lines[i][at];
            if (starts)
                column += c < 0x80 ? 1 : 2;
        }
        Row row;
        for (size_t k = 0; k < header.size(); ++k) {
            cells[k].erase(cells[k].find_last_not_of(' ') + 1);
            row[header[k]] = cells[k];
        }
        rows.push_back(row);
    }
    return rows;
}

// The program's output read back into rows of named values, whatever the format.
std::vector<Row> Parse(const std::string& out, const std::string& format, Shape shape)
{
    std::vector<Row> rows;
    if (format == "json") {
        if (shape == Shape::kWatch) {
            for (const std::string& line : Lines(out))
                rows.push_back(FromJson(Json::parse(line)));
        } else {
            Json document = Json::parse(out);
            if (document.is_array()) {
                for (const Json& object : document)
                    rows.push_back(FromJson(object));
            } else {
                rows.push_back(FromJson(document));
            }
        }
        return rows;
    }
    if (format == "csv")
        return ParseCsv(out);
    return ParseText(FromCodePage(out, ShellCodePage()), shape);
}

// Text output, already decoded from the code page it was written in.
std::vector<Row> ParseText(const std::string& out, Shape shape)
{
    std::vector<Row> rows;
    // Text: one port as name-value lines, several as a table, a restart as sentences.
    if (shape == Shape::kStatus) {
        Row row;
        for (const std::string& line : Lines(out)) {
            std::vector<std::string> cells = Split(line, ' ');
            EXPECT_EQ(cells.size(), 2u) << line;
            if (cells.size() == 2)
                row[cells[0]] = cells[1];
        }
        rows.push_back(row);
        return rows;
    }
    if (shape == Shape::kRestart) {
        static const std::regex done("^(\\S+) の (\\d+) 番ポートをリブートしました。$");
        static const std::regex waited("^(\\d+) 番ポートのリンクは ([0-9.]+) 秒で up に戻りました。$");
        Row row;
        std::smatch match;
        for (const std::string& line : Lines(out)) {
            if (std::regex_match(line, match, done)) {
                row["address"] = match[1];
                row["port"] = match[2];
                row["restarted"] = "true";
            } else if (std::regex_match(line, match, waited)) {
                row["waitSeconds"] = match[2];
            } else {
                ADD_FAILURE() << "unexpected line: " << line;
            }
        }
        rows.push_back(row);
        return rows;
    }
    return ParseTable(out, ' ');
}

// The values of one port as the program reported them, against the
// reference simulator's own answer fetched before the tests.
void ExpectMatchesSwitch(const Row& row, int port, const std::string& name = "")
{
    SCOPED_TRACE("port " + std::to_string(port));
    // JSON and CSV carry the port's name always, text only for a named port;
    // a scan's CSV has its error column always, empty for a port that answered;
    // JSON has the time and the address, watch the time in every format.
    EXPECT_EQ(row.size(), status::kPortStatusFieldCount + 1 + row.count("time") + row.count("address") +
                              row.count("name") + row.count("error"));
    if (row.count("name")) {
        EXPECT_EQ(row.at("name"), name) << (name.empty() ? "no port is named here" : "its name");
    }
    if (row.count("error")) {
        EXPECT_EQ(row.at("error"), "") << "the port answered";
    }
    ASSERT_EQ(row.count("port"), 1u);
    EXPECT_EQ(row.at("port"), std::to_string(port));
    const std::string answer = Reference(port);
    ASSERT_FALSE(answer.empty()) << "no reference answer";
    for (size_t steady : kSteadyRows) {
        const char* element = status::kPortStatusFields[steady].element;
        ASSERT_EQ(row.count(element), 1u) << element;
        EXPECT_EQ(row.at(element), ElementValue(answer, element)) << element;
    }
    for (const char* counter : kCounters) {
        ASSERT_EQ(row.count(counter), 1u) << counter;
        EXPECT_GE(std::stod(row.at(counter)), std::stod(ElementValue(answer, counter))) << counter;
    }
    for (const status::PortStatusField& field : status::kPortStatusFields)
        EXPECT_EQ(row.count(field.element), 1u) << field.element;
}

Launch WithPassword(std::vector<std::wstring> args)
{
    Launch launch;
    launch.args = std::move(args);
    launch.envPassword = Password();
    return launch;
}

std::vector<std::wstring> Joined(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------------------
// The fixture: before each case its own folder with a copy of the program
// (and the device library); a case that talks to a switch is skipped when
// the simulators are not running. A case then says only what it runs.

class CliTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (NeedsSimulators() && !HaveSimulators())
            GTEST_SKIP() << "no simulators (ZENTROVA_SWITCH_SIM empty)";
        folder_ = CaseFolder(NeedsLibrary());
    }

    // What a case needs besides its copy of the program.
    virtual bool NeedsSimulators() const { return true; }
    virtual bool NeedsLibrary() const { return true; }

    fs::path FileName(const wchar_t* name) const { return folder_ / name; }

    // Runs the program with `args`, the simulators' password in its environment.
    Outcome Run(std::vector<std::wstring> args) const { return RunCli(folder_, WithPassword(std::move(args))); }
    Outcome RunWith(const Launch& launch,
                    const std::function<void(const PROCESS_INFORMATION&)>& whileRunning = nullptr) const
    {
        return RunCli(folder_, launch, whileRunning);
    }

    // The window program's settings, as its copy in the case's folder keeps them.
    settings::CIniSettings Settings() const
    {
        return settings::CIniSettings(FileName(L"Zentrova.exe").wstring().c_str());
    }
    // Writes what the profile service still holds into Zentrova.ini.
    void FlushSettings() const
    {
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, FileName(L"Zentrova.ini").wstring().c_str());
    }

    std::vector<Json> Journal() const { return JournalEvents(folder_); }

    // The link state of `port` as the program reports it.
    std::string LinkState(const wchar_t* address, int port) const
    {
        Outcome result = Run({L"--address", address, L"--format", L"json", L"status", std::to_wstring(port)});
        EXPECT_EQ(result.code, kOk) << result.err;
        return result.code == kOk ? Json::parse(result.out).value("linkState", "") : "";
    }

private:
    fs::path folder_;
};

// A case that reaches no switch and ends before the device library would be
// loaded: its folder has none.
class OfflineCliTest : public CliTest {
protected:
    bool NeedsSimulators() const override { return false; }
    bool NeedsLibrary() const override { return false; }
};

// A table of cases on either fixture.
template <class Case, class Fixture = CliTest>
class CliCaseTest : public Fixture, public testing::WithParamInterface<Case> {
};

// ---------------------------------------------------------------------------
// Every reading command in every format, parsed back and compared with the
// switch's own answer.

struct ReadCase {
    const char* name;
    Shape shape;
    std::vector<std::wstring> command;
    const char* format;
    std::vector<int> ports;  // the ports expected, in order
};

class ReadTest : public CliCaseTest<ReadCase> {};

TEST_P(ReadTest, ReportsTheSwitchsValues)
{
    const ReadCase& c = GetParam();
    Outcome result = Run(Joined({L"--address", kStatus, L"--format", utf8::ToWide(c.format)}, c.command));
    ASSERT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<Row> rows = Parse(result.out, c.format, c.shape);
    ASSERT_EQ(rows.size(), c.ports.size()) << result.out;
    static const std::regex iso8601("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$");
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectMatchesSwitch(rows[i], c.ports[i]);
        if (c.shape == Shape::kWatch) {
            EXPECT_TRUE(std::regex_match(rows[i]["time"], iso8601)) << rows[i]["time"];
            if (i > 0) {
                EXPECT_GT(rows[i]["time"], rows[i - 1]["time"]);
            }
        } else if (std::string(c.format) == "json") {
            // When and where from: the moment of the reading, the switch asked.
            EXPECT_TRUE(std::regex_match(rows[i]["time"], iso8601)) << rows[i]["time"];
        } else {
            EXPECT_EQ(rows[i].count("time"), 0u);
        }
        if (std::string(c.format) == "json") {
            EXPECT_EQ(rows[i]["address"], "127.0.0.61");
        } else {
            EXPECT_EQ(rows[i].count("address"), 0u) << "text and CSV name no address";
        }
        // Text shows the byte rates as the monitor does; JSON and CSV as sent.
        static const std::regex bitRate("^\\d+(\\.\\d)? [kMG]?bps$");
        static const std::regex plain("^\\d+(\\.\\d+)?$");
        for (const char* rate : {"sendBytesSpeed", "recvBytesSpeed"}) {
            EXPECT_TRUE(std::regex_match(rows[i][rate], std::string(c.format) == "text" ? bitRate : plain))
                << rate << ": " << rows[i][rate];
        }
    }
    // Settings are only ever read.
    EXPECT_FALSE(fs::exists(FileName(L"Zentrova.ini")));
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> ports;
    for (int port = first; port <= last; ++port)
        ports.push_back(port);
    return ports;
}

const ReadCase kReadCases[] = {
    {"StatusText", Shape::kStatus, {L"status", L"7"}, "text", {7}},
    {"StatusJson", Shape::kStatus, {L"status", L"24"}, "json", {24}},
    {"StatusCsv", Shape::kStatus, {L"status", L"1"}, "csv", {1}},
    // A number padded as a script writes it is the same port.
    {"StatusPadded", Shape::kStatus, {L"status", L"07"}, "text", {7}},
    {"ScanText", Shape::kScan, {L"scan"}, "text", Range(1, 24)},
    {"ScanJson", Shape::kScan, {L"scan", L"--ports", L"8"}, "json", Range(1, 8)},
    {"ScanCsv", Shape::kScan, {L"scan", L"--ports", L"16"}, "csv", Range(1, 16)},
    // Sample times are whole seconds: more than a second apart, each is later than the one before.
    {"WatchText", Shape::kWatch, {L"watch", L"3", L"--interval", L"1.1", L"--count", L"3"}, "text", {3, 3, 3}},
    {"WatchJson", Shape::kWatch, {L"watch", L"5", L"--interval", L"1.1", L"--count", L"2"}, "json", {5, 5}},
    {"WatchCsv", Shape::kWatch, {L"watch", L"12", L"--interval", L"1.1", L"--count", L"2"}, "csv", {12, 12}},
};

INSTANTIATE_TEST_SUITE_P(Formats, ReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

using CsvTest = CliTest;

// A switch whose portMode is "@SUM(A1,A2)" and portFailure "=1+1": in CSV
// both reach a spreadsheet as text, never as a formula.
TEST_F(CsvTest, ValuesThatRunAsFormulasAreWrittenAsText)
{
    Outcome result = Run({L"--address", kFormulas, L"--format", L"csv", L"scan", L"--ports", L"4"});
    ASSERT_EQ(result.code, kOk) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].rfind(std::to_string(i) + ",", 0), 0u);
        EXPECT_NE(lines[i].find(",\"'@SUM(A1,A2)\","), std::string::npos);
        const std::string failure = ",'=1+1,";  // then the empty error column
        ASSERT_GE(lines[i].size(), failure.size());
        EXPECT_EQ(lines[i].substr(lines[i].size() - failure.size()), failure);
        EXPECT_EQ(lines[i].find_first_of("=@", 0), lines[i].find("'") + 1) << "only after the apostrophe";
    }
}

// ---------------------------------------------------------------------------
// A scan goes on past a port that fails: every port is in the output, a
// failed one with its failure under "error" instead of values; the first
// failure is the line on standard error and gives the exit code.

struct ScanFailureCase {
    const char* name;
    const char* format;
};

class ScanFailureTest : public CliCaseTest<ScanFailureCase> {};

TEST_P(ScanFailureTest, GoesOnAndReportsEachPortsFailure)
{
    const ScanFailureCase& c = GetParam();
    const std::string refused = "スイッチが要求を拒否しました。(6)";
    // The 8-port switch refuses a status query of ports 9 to 16.
    Outcome result = Run({L"--address", kSmall, L"--format", utf8::ToWide(c.format), L"scan", L"--ports", L"16"});
    EXPECT_EQ(result.code, kFailed) << result.err;
    EXPECT_EQ(Lines(result.err), std::vector<std::string>{"zentrova-cli: " + refused}) << "the first failure alone";

    std::vector<Row> rows;
    if (std::string(c.format) == "text") {
        // Failed rows leave their value cells blank: read the columns by place.
        std::vector<std::string> lines = Lines(FromCodePage(result.out, ShellCodePage()));
        ASSERT_EQ(lines.size(), 17u) << result.out;
        std::vector<std::string> header = Split(lines[0], ' ');
        ASSERT_FALSE(header.empty());
        EXPECT_EQ(header.back(), "error");
        const size_t errorAt = lines[0].rfind("error");
        for (size_t i = 1; i < lines.size(); ++i) {
            Row row;
            std::vector<std::string> cells = Split(lines[i].substr(0, errorAt), ' ');
            for (size_t k = 0; k < cells.size() && k < header.size(); ++k)
                row[header[k]] = cells[k];
            row["error"] = lines[i].size() > errorAt ? lines[i].substr(errorAt) : "";
            rows.push_back(row);
        }
    } else {
        rows = Parse(result.out, c.format, Shape::kScan);
    }
    ASSERT_EQ(rows.size(), 16u) << result.out;
    for (int port = 1; port <= 16; ++port) {
        SCOPED_TRACE("port " + std::to_string(port));
        Row& row = rows[static_cast<size_t>(port - 1)];
        EXPECT_EQ(row["port"], std::to_string(port));
        if (port <= 8) {
            EXPECT_EQ(row["error"], "");
            EXPECT_TRUE(row["linkState"] == "up" || row["linkState"] == "down") << row["linkState"];
        } else {
            EXPECT_EQ(row["error"], refused);
            EXPECT_EQ(row["linkState"], "") << "no values for a port that did not answer";
        }
    }
}

const ScanFailureCase kScanFailureCases[] = {{"Text", "text"}, {"Json", "json"}, {"Csv", "csv"}};

INSTANTIATE_TEST_SUITE_P(Formats, ScanFailureTest, testing::ValuesIn(kScanFailureCases),
                         [](const testing::TestParamInfo<ScanFailureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The restart in every format: reported, and the port really went down.

struct RestartCase {
    const char* name;
    const char* format;
    int port;
};

class RestartTest : public CliCaseTest<RestartCase> {};

TEST_P(RestartTest, RestartsThePort)
{
    const RestartCase& c = GetParam();
    const std::wstring port = std::to_wstring(c.port);
    ASSERT_EQ(LinkState(kHeld, c.port), "up");

    Outcome result = Run({L"--address", kHeld, L"--format", utf8::ToWide(c.format), L"restart", port, L"--yes"});
    ASSERT_EQ(result.code, kOk) << result.err;
    std::vector<Row> rows = Parse(result.out, c.format, Shape::kRestart);
    ASSERT_EQ(rows.size(), 1u) << result.out;
    EXPECT_EQ(rows[0]["address"], "127.0.0.65");
    EXPECT_EQ(rows[0]["port"], std::to_string(c.port));
    EXPECT_EQ(rows[0]["restarted"], "true");
    EXPECT_EQ(rows[0].count("waitSeconds") ? rows[0]["waitSeconds"] : "", "");

    // The held simulator keeps a restarted port down for ten minutes.
    EXPECT_EQ(LinkState(kHeld, c.port), "down");
}

const RestartCase kRestartCases[] = {
    {"Text", "text", 2},
    {"Json", "json", 3},
    {"Csv", "csv", 4},
};

INSTANTIATE_TEST_SUITE_P(Formats, RestartTest, testing::ValuesIn(kRestartCases),
                         [](const testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

using RestartWaitTest = CliTest;

// restart --wait against a switch whose port restart takes 3 s.
TEST_F(RestartWaitTest, ReportsTheSecondsUntilTheLinkIsUp)
{
    Outcome result = Run({L"--address", kRestart, L"--format", L"json", L"restart", L"1", L"--yes", L"--wait"});
    ASSERT_EQ(result.code, kOk) << result.err;
    Json document = Json::parse(result.out);
    ASSERT_TRUE(document["waitSeconds"].is_number()) << result.out;
    double seconds = document["waitSeconds"].get<double>();
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 6.0);

    // The journal beside the program: asked for, then done with the seconds.
    std::vector<Json> events = Journal();
    ASSERT_EQ(events.size(), 2u);
    for (const Json& event : events) {
        EXPECT_EQ(event.value("source", ""), "cli");
        EXPECT_EQ(event.value("address", ""), "127.0.0.62");
        EXPECT_EQ(event.value("port", 0), 1);
        EXPECT_TRUE(
            std::regex_match(event.value("time", ""), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
            << event.dump();
        EXPECT_FALSE(event.contains("code")) << event.dump();
    }
    EXPECT_EQ(events[0].value("event", ""), "restart_requested");
    EXPECT_FALSE(events[0].contains("seconds"));
    EXPECT_EQ(events[1].value("event", ""), "restart_done");
    ASSERT_TRUE(events[1].contains("seconds")) << events[1].dump();
    EXPECT_DOUBLE_EQ(events[1]["seconds"].get<double>(), seconds);
}

using RestartJournalTest = CliTest;

// A restart the switch refuses: the journal has the library's code and message.
TEST_F(RestartJournalTest, ARefusedRestartIsRecordedWithItsCode)
{
    Outcome result = Run({L"--address", kSmall, L"restart", L"9", L"--yes"});
    EXPECT_EQ(result.code, kFailed) << result.err;
    EXPECT_EQ(result.err.find("ジャーナル"), std::string::npos) << result.err;
    std::vector<Json> events = Journal();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value("event", ""), "restart_requested");
    EXPECT_EQ(events[1].value("event", ""), "restart_failed");
    for (const Json& event : events) {
        EXPECT_EQ(event.value("source", ""), "cli");
        EXPECT_EQ(event.value("address", ""), "127.0.0.64");
        EXPECT_EQ(event.value("port", 0), 9);
        EXPECT_FALSE(event.contains("seconds")) << event.dump();
    }
    EXPECT_FALSE(events[0].contains("code"));
    ASSERT_TRUE(events[1].contains("code")) << events[1].dump();
    EXPECT_EQ(events[1]["code"].get<int>(), 6);
    EXPECT_EQ(events[1].value("message", ""), "スイッチが要求を拒否しました。");
}

// A journal that cannot be written (its name is taken by a folder): one
// warning line, and the restart ends as it would have.
TEST_F(RestartJournalTest, AJournalThatCannotBeWrittenOnlyWarns)
{
    fs::create_directory(FileName(L"Zentrova.journal.jsonl"));
    Outcome result = Run({L"--address", kRestart, L"--format", L"json", L"restart", L"2", L"--yes"});
    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(Json::parse(result.out, nullptr, false).value("restarted", false), true) << result.out;
    const std::string path = utf8::FromWide(FileName(L"Zentrova.journal.jsonl").wstring());
    EXPECT_EQ(result.err, "zentrova-cli: ジャーナルに書き込めません: " + path + "\n");
}

// ---------------------------------------------------------------------------
// Exit codes and the one-line error on standard error.

struct ExitCase {
    const char* name;
    std::vector<std::wstring> args;
    DWORD code;
    const char* error;        // part of standard error ("" when it should be empty)
    const wchar_t* password;  // ZENTROVA_PASSWORD; nullptr: the simulators' password
};

class ExitCodeTest : public CliCaseTest<ExitCase> {
protected:
    bool NeedsSimulators() const override { return GetParam().code != kUsage; }
};

TEST_P(ExitCodeTest, EndsWithTheDocumentedCode)
{
    const ExitCase& c = GetParam();
    const size_t restartsBefore = HaveSimulators() ? LoggedRequests("held", "PUT") : 0;

    Launch launch = WithPassword(c.args);
    if (c.password)
        launch.envPassword = std::wstring(c.password);
    launch.input = std::string();  // redirected and empty: no console to ask
    Outcome result = RunWith(launch);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    if (c.code == kOk) {
        // Help, with the exit codes, on standard output.
        EXPECT_NE(result.out.find("130"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
    if (HaveSimulators()) {
        EXPECT_EQ(LoggedRequests("held", "PUT"), restartsBefore) << "no restart expected";
    }
}

const ExitCase kExitCases[] = {
    {"Help", {L"--help"}, kOk, "", nullptr},
    {"CommandHelp", {L"restart", L"--help"}, kOk, "", nullptr},
    {"NoCommand", {L"--address", kNobody}, kUsage, "", nullptr},
    {"UnknownCommand", {L"--address", kNobody, L"reboot", L"1"}, kUsage, "reboot", nullptr},
    {"PortZero", {L"--address", kNobody, L"status", L"0"}, kUsage, "ポート番号", nullptr},
    {"PortTooHigh", {L"--address", kNobody, L"status", L"25"}, kUsage, "ポート番号", nullptr},
    {"PortMissing", {L"--address", kNobody, L"status"}, kUsage, "ポート番号", nullptr},
    {"UnknownFormat", {L"--address", kNobody, L"--format", L"xml", L"status", L"1"}, kUsage, "xml", nullptr},
    {"UnknownPortCount", {L"--address", kNobody, L"scan", L"--ports", L"5"}, kUsage, "5", nullptr},
    {"NoPasswordOption", {L"--address", kNobody, L"--password", L"x", L"status", L"1"}, kUsage, "--password", nullptr},
    {"ZeroInterval", {L"--address", kNobody, L"watch", L"1", L"--interval", L"0"}, kUsage, "interval", nullptr},
    {"WaitWithoutSeconds", {L"--address", kNobody, L"restart", L"1", L"--yes", L"--wait=0"}, kUsage, "wait", nullptr},
    {"RestartUnconfirmed", {L"--address", kHeld, L"restart", L"5"}, kUsage, "--yes", nullptr},
    {"UserTooLong", {L"--address", kNobody, L"--user", std::wstring(80, L'u'), L"status", L"1"}, kUsage, "ID", nullptr},
    {"WrongPassword",
     {L"--address", kStatus, L"status", L"1"},
     kUnreachable,
     "ユーザー名またはパスワードが違います。(4)",
     L"not-the-password"},
    {"NothingListening",
     {L"--address", kNobody, L"status", L"1"},
     kUnreachable,
     "スイッチに接続できません。(2)",
     nullptr},
    {"TimeOut",
     {L"--address", kSlow, L"status", L"1"},
     kUnreachable,
     "スイッチの応答がタイムアウトしました。(3)",
     nullptr},
    {"StatusRefused", {L"--address", kSmall, L"status", L"9"}, kFailed, "スイッチが要求を拒否しました。(6)", nullptr},
    {"RestartRefused",
     {L"--address", kSmall, L"restart", L"9", L"--yes"},
     kFailed,
     "スイッチが要求を拒否しました。(6)",
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExitCodeTest, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// The wait running out: the held simulator keeps the port down.
TEST_F(RestartWaitTest, EndsWithFiveWhenTheLinkStaysDown)
{
    Outcome result = Run({L"--address", kHeld, L"--format", L"csv", L"restart", L"6", L"--yes", L"--wait=2"});
    EXPECT_EQ(result.code, kWaitTimedOut) << result.err;
    std::vector<Row> rows = Parse(result.out, "csv", Shape::kRestart);
    ASSERT_EQ(rows.size(), 1u) << result.out;
    EXPECT_EQ(rows[0]["restarted"], "true");
    EXPECT_EQ(rows[0]["waitSeconds"], "");
    EXPECT_NE(result.err.find("up"), std::string::npos) << result.err;
    // The restart was done; the journal has no seconds for it.
    std::vector<Json> events = Journal();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value("event", ""), "restart_done");
    EXPECT_FALSE(events[1].contains("seconds")) << events[1].dump();
}

using LibraryTest = OfflineCliTest;

// Without HCNetSDK.dll beside it the program names the file and ends with 4.
TEST_F(LibraryTest, MissingLibraryEndsWithFour)
{
    Outcome result = Run({L"--address", kNobody, L"status", L"1"});
    EXPECT_EQ(result.code, kNoLibrary) << result.err;
    EXPECT_NE(result.err.find("HCNetSDK.dll"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
}

// ---------------------------------------------------------------------------
// Where the password comes from: standard input, the environment, the window
// program's settings (protected or, from an older file, plain), the
// installation's default; and which wins. Zentrova.ini is never changed.

enum class Saved { kNone, kProtected, kPlain };

struct PasswordCase {
    const char* name;
    const wchar_t* stdinPassword;  // with --password-stdin; nullptr: not used
    const wchar_t* envPassword;
    Saved saved;  // Zentrova.ini, which also holds the address
    const wchar_t* savedPassword;
    const wchar_t* defaultPassword;  // Zentrova.defaults.ini
    DWORD code;
};

const wchar_t* const kRight = L"(right)";  // stands for the simulators' password
const wchar_t* const kWrong = L"wrong-password";

std::wstring Resolve(const wchar_t* text)
{
    return text == kRight ? Password() : std::wstring(text);
}

class PasswordTest : public CliCaseTest<PasswordCase> {};

TEST_P(PasswordTest, TakesThePasswordFromItsSources)
{
    const PasswordCase& c = GetParam();
    Launch launch;
    launch.args = {L"status", L"2"};
    launch.input = std::string();
    if (c.stdinPassword) {
        launch.args.insert(launch.args.begin(), L"--password-stdin");
        launch.input = utf8::FromWide(Resolve(c.stdinPassword)) + "\r\n";
    }
    if (c.envPassword)
        launch.envPassword = Resolve(c.envPassword);

    const std::wstring ini = FileName(L"Zentrova.ini").wstring();
    if (c.saved == Saved::kNone) {
        launch.args.insert(launch.args.begin(), {L"--address", kStatus});
    } else {
        // As the window program saves them; the address comes from here too.
        settings::CIniSettings settings = Settings();
        ASSERT_TRUE(settings.WriteString(L"PoE_HUB", L"IP_Address", kStatus));
        ASSERT_TRUE(settings.WriteString(L"PoE_HUB", L"Login_ID", L"admin"));
        std::wstring password = Resolve(c.savedPassword);
        if (c.saved == Saved::kProtected)
            ASSERT_TRUE(settings.WriteString(L"PoE_HUB", L"Login_Passwd", password.c_str()));
        else
            ASSERT_TRUE(WritePrivateProfileStringW(L"PoE_HUB", L"Login_Passwd", password.c_str(), ini.c_str()));
    }
    if (c.defaultPassword) {
        const std::wstring defaults = FileName(L"Zentrova.defaults.ini").wstring();
        ASSERT_TRUE(WritePrivateProfileStringW(L"PoE_HUB", L"Login_Passwd", Resolve(c.defaultPassword).c_str(),
                                               defaults.c_str()));
    }
    FlushSettings();
    const std::string iniBefore = ReadBytes(ini);
    if (c.saved == Saved::kProtected) {
        ASSERT_NE(iniBefore.find("DPAPI:"), std::string::npos);
        ASSERT_EQ(iniBefore.find(utf8::FromWide(Password())), std::string::npos);
    }

    Outcome result = RunWith(launch);
    EXPECT_EQ(result.code, c.code) << result.err;
    if (c.code == kOk) {
        std::vector<Row> rows = Parse(result.out, "text", Shape::kStatus);
        ASSERT_EQ(rows.size(), 1u);
        ExpectMatchesSwitch(rows[0], 2);
    } else {
        EXPECT_NE(result.err.find("(4)"), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadBytes(ini), iniBefore) << "Zentrova.ini was changed";
}

const PasswordCase kPasswordCases[] = {
    {"StandardInput", kRight, nullptr, Saved::kNone, nullptr, nullptr, kOk},
    {"Environment", nullptr, kRight, Saved::kNone, nullptr, nullptr, kOk},
    {"SavedProtected", nullptr, nullptr, Saved::kProtected, kRight, nullptr, kOk},
    {"SavedPlainStaysPlain", nullptr, nullptr, Saved::kPlain, kRight, nullptr, kOk},
    {"InstallationDefault", nullptr, nullptr, Saved::kNone, nullptr, kRight, kOk},
    {"StandardInputBeforeEnvironment", kRight, kWrong, Saved::kNone, nullptr, nullptr, kOk},
    {"EnvironmentBeforeSaved", nullptr, kWrong, Saved::kProtected, kRight, nullptr, kUnreachable},
    {"SavedBeforeDefault", nullptr, nullptr, Saved::kProtected, kWrong, kRight, kUnreachable},
    {"WrongOnStandardInput", kWrong, kRight, Saved::kNone, nullptr, nullptr, kUnreachable},
};

INSTANTIATE_TEST_SUITE_P(Sources, PasswordTest, testing::ValuesIn(kPasswordCases),
                         [](const testing::TestParamInfo<PasswordCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Ctrl+C during watch. The child has a console and a process group of its
// own; the Ctrl+C is delivered as a console delivers it, by starting the
// system's control routine (kernelbase's CtrlRoutine) in the child, which
// calls the handlers the program registered. Under Wine 8.0,
// GenerateConsoleCtrlEvent from a process attached to the child's console
// returns TRUE but the child never sees the event (measured), so the test
// does not rely on it.

using InterruptTest = CliTest;

TEST_F(InterruptTest, CtrlCEndsWatchWithACompleteLine)
{
    Launch launch = WithPassword({L"--address", kStatus, L"--format", L"csv", L"watch", L"4", L"--interval", L"0.3"});
    launch.ownConsole = true;
    launch.input = std::string();
    auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
    ASSERT_NE(routine, nullptr);
    bool sent = false;
    DWORD sendError = 0;
    Outcome result = RunWith(launch, [&](const PROCESS_INFORMATION& child) {
        Sleep(1000);  // a few samples
        HANDLE thread = CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                                           reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_C_EVENT)), 0, nullptr);
        sent = thread != nullptr;
        if (thread) {
            CloseHandle(thread);
        } else {
            sendError = GetLastError();
        }
    });
    ASSERT_TRUE(sent) << "Ctrl+C not sent: error " << sendError;
    EXPECT_EQ(result.code, kInterrupted) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "\r\n") << "last line cut";
    std::vector<Row> rows = Parse(result.out, "csv", Shape::kWatch);
    ASSERT_GE(rows.size(), 2u) << result.out;
    for (const Row& row : rows)
        ExpectMatchesSwitch(row, 4);
}

// ---------------------------------------------------------------------------
// Typed JSON: counts, rates, ratios and power as numbers, the two switches
// as booleans, the rest as strings; a value that is not of its element's type
// is null, and its text goes under "raw".

enum class JsonType { kUnsigned, kNumber, kBoolean, kString };

// Each element's type, in the order of kPortStatusFields, for the reference
// simulator, whose values are all well formed: its ratios and power have one
// decimal ("12.5"), its counts none.
const JsonType kElementTypes[] = {
    JsonType::kUnsigned,                                            // id
    JsonType::kBoolean,  JsonType::kString,   JsonType::kString,    // enabled, linkState, speed
    JsonType::kBoolean,  JsonType::kString,   JsonType::kString,    // flowCtrlEnabled, portMode, portRunType
    JsonType::kUnsigned, JsonType::kUnsigned, JsonType::kUnsigned,  // sendBytes, its rate, sendPackets
    JsonType::kUnsigned, JsonType::kUnsigned, JsonType::kUnsigned,  // its rate, recvBytes, its rate
    JsonType::kUnsigned, JsonType::kUnsigned,                       // recvPackets, its rate
    JsonType::kNumber,   JsonType::kNumber,                         // the two use ratios
    JsonType::kUnsigned, JsonType::kUnsigned,                       // the two crests
    JsonType::kNumber,   JsonType::kString,                         // poePower, portFailure
};

bool HasType(const Json& value, JsonType type)
{
    switch (type) {
    case JsonType::kUnsigned:
        return value.is_number_unsigned();
    case JsonType::kNumber:
        return value.is_number();
    case JsonType::kBoolean:
        return value.is_boolean();
    case JsonType::kString:
        return value.is_string();
    }
    return false;
}

using TypedJsonTest = CliTest;

TEST_F(TypedJsonTest, EveryElementHasItsType)
{
    static_assert(std::size(kElementTypes) == status::kPortStatusFieldCount, "one type per element");
    Outcome result = Run({L"--address", kStatus, L"--format", L"json", L"scan"});
    ASSERT_EQ(result.code, kOk) << result.err;
    Json document = Json::parse(result.out, nullptr, false);
    ASSERT_TRUE(document.is_array()) << result.out;
    ASSERT_EQ(document.size(), 24u);
    for (const Json& object : document) {
        SCOPED_TRACE(object.dump());
        EXPECT_TRUE(object["port"].is_number_unsigned());
        EXPECT_FALSE(object.contains("raw"));
        EXPECT_EQ(object.size(), status::kPortStatusFieldCount + 4);
        EXPECT_EQ(object["name"], "");
        EXPECT_TRUE(object["time"].is_string());
        EXPECT_TRUE(object["address"].is_string());
        for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
            const char* element = status::kPortStatusFields[i].element;
            EXPECT_TRUE(HasType(object[element], kElementTypes[i])) << element;
        }
        // The number is the switch's text read exactly.
        const int port = object["port"].get<int>();
        const std::string answer = Reference(port);
        EXPECT_EQ(object["id"].get<uint64_t>(), std::stoull(ElementValue(answer, "id")));
        EXPECT_EQ(object["enabled"].get<bool>(), ElementValue(answer, "enabled") == "true");
    }
}

// The hostile simulator's values: those that are not of their element's
// type, with the text it sends.
const std::pair<const char*, const char*> kHostileRaw[] = {
    {"enabled", "yes"}, {"sendBytes", "1e400"}, {"recvBytes", "-05"}, {"sendSpeedUseRatio", "nan"}, {"poePower", "12W"},
};
// Its text values with control characters and backslashes, as sent.
const char kHostilePortMode[] = "a\tb\r\nc\x01\\n";
const char kHostileFailure[] = "x\\ty";

struct HostileJsonCase {
    const char* name;
    std::vector<std::wstring> command;
};

class HostileJsonTest : public CliCaseTest<HostileJsonCase> {};

TEST_P(HostileJsonTest, UntypedValuesAreNullWithTheirTextUnderRaw)
{
    Outcome result = Run(Joined({L"--address", kHostile, L"--format", L"json"}, GetParam().command));
    ASSERT_EQ(result.code, kOk) << result.err;
    std::vector<Json> objects;
    if (GetParam().command[0] == L"watch") {
        // One document a line: the control characters never break one.
        for (const std::string& line : Lines(result.out))
            objects.push_back(Json::parse(line, nullptr, false));
        EXPECT_EQ(objects.size(), 2u) << result.out;
    } else {
        Json document = Json::parse(result.out, nullptr, false);
        if (document.is_array()) {
            for (const Json& object : document)
                objects.push_back(object);
        } else {
            objects.push_back(document);
        }
    }
    ASSERT_FALSE(objects.empty());
    for (const Json& object : objects) {
        SCOPED_TRACE(object.dump());
        ASSERT_TRUE(object.is_object());
        ASSERT_TRUE(object.contains("raw"));
        EXPECT_EQ(object["raw"].size(), std::size(kHostileRaw));
        for (const auto& [element, text] : kHostileRaw) {
            EXPECT_TRUE(object[element].is_null()) << element;
            EXPECT_EQ(object["raw"].value(element, "(missing)"), text) << element;
        }
        EXPECT_EQ(object.value("portMode", ""), kHostilePortMode);
        EXPECT_EQ(object.value("portFailure", ""), kHostileFailure);
        EXPECT_TRUE(object["sendPackets"].is_number_unsigned());
        EXPECT_TRUE(object["flowCtrlEnabled"].is_boolean());
    }
}

const HostileJsonCase kHostileJsonCases[] = {
    {"Status", {L"status", L"3"}},
    {"Scan", {L"scan", L"--ports", L"4"}},
    {"Watch", {L"watch", L"2", L"--interval", L"0.2", L"--count", L"2"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, HostileJsonTest, testing::ValuesIn(kHostileJsonCases),
                         [](const testing::TestParamInfo<HostileJsonCase>& info) { return info.param.name; });

// Counters of 16 to 40 digits from the switch on 127.0.0.68 (its --value
// options in simulators.sh): a number while it fits 64 bits, else null with
// the text under "raw", the text whole up to the 31 characters of its field
// and cut with the mark after.
struct LongCounter {
    int port;
    const char* element;
    std::optional<uint64_t> number;  // none: null, `raw` under "raw"
    std::string raw;
};

const std::string kCutMarkUtf8 = "\xE2\x80\xA6";  // U+2026

const LongCounter kLongCounters[] = {
    {1, "sendBytes", UINT64_MAX, ""},
    {1, "recvBytes", std::nullopt, "123456789012345678901"},
    {2, "sendBytes", std::nullopt, std::string(31, '1')},
    {2, "recvBytes", std::nullopt, std::string(30, '9') + kCutMarkUtf8},
    {3, "sendBytes", 1000000000000000u, ""},
};

using LongCounterTest = CliTest;

TEST_F(LongCounterTest, JsonHasTheNumberWholeOrNullWithTheTextUnderRaw)
{
    Outcome result = Run({L"--address", kLongCounts, L"--format", L"json", L"scan", L"--ports", L"4"});
    ASSERT_EQ(result.code, kOk) << result.err;
    const Json document = Json::parse(result.out, nullptr, false);
    ASSERT_TRUE(document.is_array()) << result.out;
    ASSERT_EQ(document.size(), 4u);
    for (const LongCounter& c : kLongCounters) {
        SCOPED_TRACE(std::to_string(c.port) + " " + c.element);
        const Json& object = document[static_cast<size_t>(c.port - 1)];
        ASSERT_EQ(object["port"], c.port);
        if (c.number) {
            ASSERT_TRUE(object[c.element].is_number_unsigned()) << object.dump();
            EXPECT_EQ(object[c.element].get<uint64_t>(), *c.number);
            EXPECT_FALSE(object.contains("raw") && object["raw"].contains(c.element));
        } else {
            EXPECT_TRUE(object[c.element].is_null()) << object.dump();
            ASSERT_TRUE(object.contains("raw")) << object.dump();
            EXPECT_EQ(object["raw"].value(c.element, "(missing)"), c.raw);
        }
    }
    // Port 4 has the simulated counters only: numbers, no raw.
    EXPECT_TRUE(document[3]["sendBytes"].is_number_unsigned());
    EXPECT_FALSE(document[3].contains("raw"));
}

TEST_F(LongCounterTest, CsvAndTextCarryTheTextAsTheSwitchSentIt)
{
    for (const char* format : {"csv", "text"}) {
        SCOPED_TRACE(format);
        const std::wstring wideFormat(format, format + strlen(format));
        Outcome result = Run({L"--address", kLongCounts, L"--format", wideFormat, L"scan", L"--ports", L"4"});
        ASSERT_EQ(result.code, kOk) << result.err;
        std::vector<Row> rows = Parse(result.out, format, Shape::kScan);
        ASSERT_EQ(rows.size(), 4u) << result.out;
        for (const LongCounter& c : kLongCounters) {
            SCOPED_TRACE(std::to_string(c.port) + " " + c.element);
            const std::string expected = c.number ? std::to_string(*c.number) : c.raw;
            EXPECT_EQ(rows[static_cast<size_t>(c.port - 1)][c.element], expected);
        }
    }
}

// ---------------------------------------------------------------------------
// Text output shows control characters escaped, so every value stays on its
// line; CSV keeps them as they are, inside quotes.

using TextEscapeTest = CliTest;

TEST_F(TextEscapeTest, ControlCharactersAreShownEscaped)
{
    Outcome status = Run({L"--address", kHostile, L"status", L"5"});
    ASSERT_EQ(status.code, kOk) << status.err;
    EXPECT_EQ(Lines(FromCodePage(status.out, ShellCodePage())).size(), status::kPortStatusFieldCount + 1) << status.out;
    std::vector<Row> rows = Parse(status.out, "text", Shape::kStatus);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["portMode"], R"(a\tb\r\nc\x01\\n)");
    EXPECT_EQ(rows[0]["portFailure"], R"(x\\ty)");
    EXPECT_EQ(rows[0]["poePower"], "12W");

    Outcome scan = Run({L"--address", kHostile, L"scan", L"--ports", L"4"});
    ASSERT_EQ(scan.code, kOk) << scan.err;
    rows = Parse(scan.out, "text", Shape::kScan);
    ASSERT_EQ(rows.size(), 4u) << scan.out;
    for (const Row& row : rows)
        EXPECT_EQ(row.at("portMode"), R"(a\tb\r\nc\x01\\n)");

    Outcome csv = Run({L"--address", kHostile, L"--format", L"csv", L"status", L"5"});
    ASSERT_EQ(csv.code, kOk) << csv.err;
    EXPECT_NE(csv.out.find(std::string(",\"") + kHostilePortMode + "\","), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(std::string(",") + kHostileFailure + "\r\n"), std::string::npos) << csv.out;
}

// ---------------------------------------------------------------------------
// Port names as the port monitor keeps them, per switch address: in every
// format, neutralised in CSV, and only for the address they were given to.

using PortNameTest = CliTest;

TEST_F(PortNameTest, TheMonitorsNamesOfTheAddressAreInTheOutput)
{
    {
        settings::CIniSettings settings = Settings();
        settings::CPortNames names(settings, kStatus);
        ASSERT_TRUE(names.Set(3, L"入口カメラ"));
        ASSERT_TRUE(names.Set(4, L"=1+1"));
        FlushSettings();
    }

    Outcome json = Run({L"--address", kStatus, L"--format", L"json", L"scan", L"--ports", L"4"});
    ASSERT_EQ(json.code, kOk) << json.err;
    Json document = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_array() && document.size() == 4u) << json.out;
    const char* const expected[] = {"", "", "入口カメラ", "=1+1"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(document[i]["name"], expected[i]) << "port " << i + 1;

    Outcome csv = Run({L"--address", kStatus, L"--format", L"csv", L"scan", L"--ports", L"4"});
    ASSERT_EQ(csv.code, kOk) << csv.err;
    EXPECT_EQ(csv.out.rfind("port,name,", 0), 0u) << csv.out;
    EXPECT_NE(csv.out.find("\r\n3,入口カメラ,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n4,'=1+1,"), std::string::npos) << "a spreadsheet shows it as text";

    Outcome named = Run({L"--address", kStatus, L"status", L"3"});
    ASSERT_EQ(named.code, kOk) << named.err;
    std::vector<Row> rows = Parse(named.out, "text", Shape::kStatus);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "入口カメラ");
    Outcome unnamed = Run({L"--address", kStatus, L"status", L"1"});
    ASSERT_EQ(unnamed.code, kOk) << unnamed.err;
    rows = Parse(unnamed.out, "text", Shape::kStatus);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count("name"), 0u) << "text shows a name only where there is one";

    // The same port of another switch has no name.
    Outcome other = Run({L"--address", kSmall, L"--format", L"json", L"status", L"3"});
    ASSERT_EQ(other.code, kOk) << other.err;
    EXPECT_EQ(Json::parse(other.out, nullptr, false).value("name", "(missing)"), "");
}

// ---------------------------------------------------------------------------
// --version and -V: the version resource, the same as the window program's.

std::string FileVersionOf(const fs::path& program)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(program.wstring().c_str(), &ignored);
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size == 0 || !GetFileVersionInfoW(program.wstring().c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize))
        return "(none)";
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

using VersionTest = OfflineCliTest;

TEST_F(VersionTest, PrintsTheVersionResource)
{
    const std::string windowProgram = FileVersionOf(BuildTop() / L"Zentrova.exe");
    EXPECT_EQ(windowProgram, ZENTROVA_VERSION_TEXT);
    EXPECT_EQ(FileVersionOf(FileName(L"zentrova-cli.exe")), windowProgram);
    for (const wchar_t* option : {L"--version", L"-V"}) {
        SCOPED_TRACE(utf8::FromWide(option));
        Launch launch;
        launch.args = {option};
        Outcome result = RunWith(launch);
        EXPECT_EQ(result.code, kOk) << result.err;
        EXPECT_EQ(result.out, "zentrova-cli " + windowProgram + "\n");
        EXPECT_EQ(result.err, "");
    }
}

// ---------------------------------------------------------------------------
// Usage errors: one line on standard error in the user's language, naming
// what was wrong as it was typed; exit 2 before the device library is loaded
// (the case folders have no HCNetSDK.dll: loading it would end with 4).

struct UsageCase {
    const char* name;
    std::vector<std::wstring> args;
    const char* japanese;
    const char* english;
    const wchar_t* envPassword;  // nullptr: the simulators' password
};

// The child's messages are in this process's UI language: in Wine it
// follows the Unix LANG, which a child keeps from its parent whatever its
// environment block says (measured: docs/wine.md). ctest runs this program
// under LANG=ja_JP.UTF-8 (cli_test) and en_US.UTF-8 (cli_test_english).
bool UserReadsJapanese()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

class UsageErrorTest : public CliCaseTest<UsageCase, OfflineCliTest> {};

TEST_P(UsageErrorTest, OneLineInTheUsersLanguage)
{
    const UsageCase& c = GetParam();
    Launch launch = WithPassword(c.args);
    if (c.envPassword)
        launch.envPassword = std::wstring(c.envPassword);
    launch.input = std::string();
    Outcome result = RunWith(launch);
    EXPECT_EQ(result.code, kUsage) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("zentrova-cli: ") + (UserReadsJapanese() ? c.japanese : c.english) + "\n");
}

const UsageCase kUsageCases[] = {
    {"UnknownCommand", {L"reboot", L"1"}, "不明なコマンド: reboot", "unknown command: reboot", nullptr},
    {"NoCommand",
     {L"--address", kNobody},
     "コマンドがありません（status, scan, restart, watch）",
     "no command given (status, scan, restart, watch)",
     nullptr},
    {"UnknownOption", {L"--bogus", L"status", L"1"}, "不明なオプション: --bogus", "unknown option: --bogus", nullptr},
    {"FlagWithValue",
     {L"restart", L"1", L"--yes=sure"},
     "値を取らないオプションに値があります: --yes=sure",
     "this option takes no value: --yes=sure",
     nullptr},
    {"ShortFlagWithValue",
     {L"-q=x", L"status", L"1"},
     "値を取らないオプションに値があります: -q=x",
     "this option takes no value: -q=x",
     nullptr},
    {"UnknownInCombinedShortFlags", {L"-qx", L"status", L"1"}, "不明なオプション: -x", "unknown option: -x", nullptr},
    {"ExtraArgument", {L"status", L"1", L"2"}, "余分な引数: 2", "unexpected argument: 2", nullptr},
    {"FormatNumber",
     {L"--format", L"1", L"status", L"1"},
     "--format の値が正しくありません: 1（text, json, csv）",
     "invalid --format: 1 (text, json, csv)",
     nullptr},
    {"FormatUnknown",
     {L"--format=xml", L"status", L"1"},
     "--format の値が正しくありません: xml（text, json, csv）",
     "invalid --format: xml (text, json, csv)",
     nullptr},
    {"FormatMissing", {L"status", L"1", L"--format"}, "値がありません: --format", "no value for --format", nullptr},
    {"PortTooHigh",
     {L"status", L"25"},
     "ポート番号が正しくありません: 25（1-24）",
     "invalid port number: 25 (1-24)",
     nullptr},
    {"PortWord",
     {L"restart", L"one", L"--yes"},
     "ポート番号が正しくありません: one（1-24）",
     "invalid port number: one (1-24)",
     nullptr},
    {"PortMissing", {L"watch"}, "ポート番号がありません（1-24）", "the port number is missing (1-24)", nullptr},
    {"AddressName",
     {L"--address", L"switch.local", L"status", L"1"},
     "IP アドレスが正しくありません: switch.local（ドット区切りの IPv4 アドレス）",
     "invalid IP address: switch.local (a dotted IPv4 address)",
     nullptr},
    {"AddressPartTooBig",
     {L"--address", L"127.0.0.256", L"status", L"1"},
     "IP アドレスが正しくありません: 127.0.0.256（ドット区切りの IPv4 アドレス）",
     "invalid IP address: 127.0.0.256 (a dotted IPv4 address)",
     nullptr},
    {"IntervalNaN",
     {L"watch", L"1", L"--interval", L"nan"},
     "--interval の値が正しくありません: nan（0.1-86400 秒）",
     "invalid --interval: nan (0.1-86400 seconds)",
     nullptr},
    {"IntervalInfinite",
     {L"watch", L"1", L"--interval", L"inf"},
     "--interval の値が正しくありません: inf（0.1-86400 秒）",
     "invalid --interval: inf (0.1-86400 seconds)",
     nullptr},
    {"IntervalMinusInfinite",
     {L"watch", L"1", L"--interval=-inf"},
     "--interval の値が正しくありません: -inf（0.1-86400 秒）",
     "invalid --interval: -inf (0.1-86400 seconds)",
     nullptr},
    {"IntervalHuge",
     {L"watch", L"1", L"--interval", L"1e999"},
     "--interval の値が正しくありません: 1e999（0.1-86400 秒）",
     "invalid --interval: 1e999 (0.1-86400 seconds)",
     nullptr},
    {"WaitNaN",
     {L"restart", L"1", L"--yes", L"--wait=NaN"},
     "--wait の値が正しくありません: NaN（1-86400 秒）",
     "invalid --wait: NaN (1-86400 seconds)",
     nullptr},
    {"WaitTooLong",
     {L"restart", L"1", L"--yes", L"--wait=86401"},
     "--wait の値が正しくありません: 86401（1-86400 秒）",
     "invalid --wait: 86401 (1-86400 seconds)",
     nullptr},
    {"CountZero",
     {L"watch", L"1", L"--count", L"0"},
     "--count の値が正しくありません: 0（1-1000000000）",
     "invalid --count: 0 (1-1000000000)",
     nullptr},
    {"UserWithCR",
     {L"--address", kNobody, L"--user", L"ad\rmin", L"status", L"1"},
     "ログイン ID に改行文字があります",
     "the login ID holds a line break",
     nullptr},
    {"UserOutsideCodePage",
     {L"--address", kNobody, L"--user", L"admin\U0001F600", L"status", L"1"},
     "ログイン ID にシフト JIS（コードページ 932）で表せない文字があります",
     "the login ID holds a character that code page 932 (Shift JIS) cannot hold",
     nullptr},
    {"EncodingUnknown",
     {L"--encoding", L"sjis", L"status", L"1"},
     "--encoding の値が正しくありません: sjis（utf8, utf8-bom, cp932）",
     "invalid --encoding: sjis (utf8, utf8-bom, cp932)",
     nullptr},
    {"OutputEmpty",
     {L"--output", L"", L"status", L"1"},
     "--output の値が正しくありません: （ファイル名）",
     "invalid --output:  (a file name)",
     nullptr},
    {"ColumnUnknown",
     {L"scan", L"--columns", L"port,speeds"},
     "--columns の列名が正しくありません: speeds（列名は zentrova-cli scan --help）",
     "invalid --columns name: speeds (columns: zentrova-cli scan --help)",
     nullptr},
    {"ColumnTwice",
     {L"scan", L"--columns", L"port,linkState,PORT"},
     "--columns の列名が正しくありません: PORT（同じ列が 2 度あります）",
     "invalid --columns name: PORT (named twice)",
     nullptr},
    {"ColumnEmpty",
     {L"scan", L"--columns", L"port,,name"},
     "--columns の列名が正しくありません: （列名は zentrova-cli scan --help）",
     "invalid --columns name:  (columns: zentrova-cli scan --help)",
     nullptr},
    {"ColumnsInJson",
     {L"--format", L"json", L"scan", L"--columns", L"port"},
     "--columns は text と csv の出力だけに使えます",
     "--columns works with text and csv only",
     nullptr},
    {"PasswordWithLF",
     {L"--address", kNobody, L"status", L"1"},
     "パスワードに改行文字があります",
     "the password holds a line break",
     L"pass\nword"},
    {"PasswordTooLong",
     {L"--address", kNobody, L"status", L"1"},
     "パスワードが長すぎます（63 バイトまで）",
     "the password is too long (at most 63 bytes)",
     L"0123456789012345678901234567890123456789012345678901234567890123"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

using SettingsUsageErrorTest = OfflineCliTest;

// An address from the settings is checked as one from the command line.
TEST_F(SettingsUsageErrorTest, AnAddressFromTheSettingsIsChecked)
{
    settings::CIniSettings settings = Settings();
    ASSERT_TRUE(settings.WriteString(L"PoE_HUB", L"IP_Address", L"192.168.0"));
    Outcome result = Run({L"status", L"1"});
    EXPECT_EQ(result.code, kUsage) << result.err;
    EXPECT_EQ(result.err,
              UserReadsJapanese()
                  ? "zentrova-cli: IP アドレスが正しくありません: 192.168.0（ドット区切りの IPv4 アドレス）\n"
                  : "zentrova-cli: invalid IP address: 192.168.0 (a dotted IPv4 address)\n");
}

// ---------------------------------------------------------------------------
// Output that cannot be written ends the program at once with 6 and one line.

struct OutputFailureCase {
    const char* name;
    std::vector<std::wstring> args;
    OutputEnd output;
    bool needsSwitch;
};

class OutputFailureTest : public CliCaseTest<OutputFailureCase> {
protected:
    bool NeedsSimulators() const override { return GetParam().needsSwitch; }
};

TEST_P(OutputFailureTest, EndsWithSix)
{
    const OutputFailureCase& c = GetParam();
    Launch launch = WithPassword(Joined({L"--address", kStatus}, c.args));
    launch.output = c.output;
    Outcome result = RunWith(launch);
    EXPECT_EQ(result.code, kOutputFailed) << result.err;
    EXPECT_EQ(result.err,
              UserReadsJapanese() ? "zentrova-cli: 出力を書き込めません\n" : "zentrova-cli: cannot write the output\n");
    if (c.output == OutputEnd::kClosedAfterFirstLine) {
        EXPECT_EQ(Lines(result.out).size(), 1u) << result.out;
    }
}

const OutputFailureCase kOutputFailureCases[] = {
    {"HelpToAClosedPipe", {L"--help"}, OutputEnd::kClosedAtOnce, false},
    {"StatusToAClosedPipe", {L"--format", L"json", L"status", L"1"}, OutputEnd::kClosedAtOnce, true},
    // As `watch 1 | head -1`: no --count, so only the failed write ends it.
    {"WatchIntoHeadOne",
     {L"--format", L"csv", L"watch", L"1", L"--interval", L"0.2"},
     OutputEnd::kClosedAfterFirstLine,
     true},
    {"ScanToAFullDevice", {L"--format", L"csv", L"scan", L"--ports", L"4"}, OutputEnd::kFullDevice, true},
    {"TextToAFullDevice", {L"status", L"1"}, OutputEnd::kFullDevice, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputFailureTest, testing::ValuesIn(kOutputFailureCases),
                         [](const testing::TestParamInfo<OutputFailureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// --quiet: nothing on standard output on success; errors still shown.

struct QuietCase {
    const char* name;
    std::vector<std::wstring> args;
    DWORD code;
};

class QuietTest : public CliCaseTest<QuietCase> {};

TEST_P(QuietTest, PrintsNothingButErrors)
{
    const QuietCase& c = GetParam();
    Launch launch = WithPassword(c.args);
    launch.input = std::string();
    Outcome result = RunWith(launch);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(result.out, "");
    if (c.code == kOk) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

const QuietCase kQuietCases[] = {
    {"Status", {L"--address", kStatus, L"-q", L"status", L"1"}, kOk},
    {"ScanJson", {L"--quiet", L"--address", kStatus, L"--format", L"json", L"scan", L"--ports", L"4"}, kOk},
    {"WatchAfterTheCommand",
     {L"--address", kStatus, L"watch", L"2", L"--interval", L"0.2", L"--count", L"2", L"-q"},
     kOk},
    {"RestartWait", {L"--address", kRestart, L"-q", L"restart", L"8", L"--yes", L"--wait"}, kOk},
    {"FailureStillReported", {L"--address", kNobody, L"-q", L"status", L"1"}, kUnreachable},
};

INSTANTIATE_TEST_SUITE_P(Commands, QuietTest, testing::ValuesIn(kQuietCases),
                         [](const testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

using QuietRestartTest = CliTest;

// A quiet restart is done all the same: the journal has it.
TEST_F(QuietRestartTest, ARestartIsStillDone)
{
    Outcome result = Run({L"--address", kHeld, L"--quiet", L"restart", L"7", L"--yes"});
    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.out, "");
    std::vector<Json> events = Journal();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value("event", ""), "restart_done");
    EXPECT_EQ(LinkState(kHeld, 7), "down");
}

// ---------------------------------------------------------------------------
// Redirected text is written in the code page a shell decodes it with; JSON
// stays UTF-8.

using EncodingTest = OfflineCliTest;

TEST_F(EncodingTest, RedirectedTextIsInTheShellsCodePage)
{
    const std::string words = "終了コード";
    Launch launch;
    launch.args = {L"--help"};
    Outcome result = RunWith(launch);
    ASSERT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.out.find(words), std::string::npos) << "UTF-8 in redirected text";
    EXPECT_NE(result.out.find("--format"), std::string::npos);
    if (UserReadsJapanese()) {
        ASSERT_EQ(ShellCodePage(), 932u);
        EXPECT_NE(result.out.find(ToCodePage(words, 932)), std::string::npos) << result.out;
    } else {
        // Code page 437 (Wine's OEM code page under en_US) holds no Japanese: "?" stands for it.
        ASSERT_EQ(ShellCodePage(), 437u);
        EXPECT_EQ(result.out.find(ToCodePage(words, 932)), std::string::npos);
        EXPECT_NE(result.out.find("?????"), std::string::npos) << result.out;
    }
    // Standard error is in the same code page: the missing library's
    // message, whatever its language, goes as the code page's bytes.
    Outcome failure = Run({L"--address", kNobody, L"status", L"1"});
    EXPECT_EQ(failure.code, kNoLibrary);
    EXPECT_FALSE(failure.err.empty());
    EXPECT_EQ(failure.errBytes, ToCodePage(failure.err, ShellCodePage()));
}

// ---------------------------------------------------------------------------
// The restart question answered at a console: the answer is typed into the
// input buffer of a console this process opens and the child shares, as a
// person would type it.

struct AnswerCase {
    const char* name;
    const wchar_t* typed;
    bool restarts;
};

class ConsoleAnswerTest : public CliCaseTest<AnswerCase> {};

void Type(HANDLE input, const std::wstring& text)
{
    std::vector<INPUT_RECORD> records;
    for (wchar_t c : text + L"\r") {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.uChar.UnicodeChar = c;
        record.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
        record.Event.KeyEvent.bKeyDown = TRUE;
        records.push_back(record);
        record.Event.KeyEvent.bKeyDown = FALSE;
        records.push_back(record);
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
}

TEST_P(ConsoleAnswerTest, OnlyAYesRestarts)
{
    const AnswerCase& c = GetParam();
    // Under ctest in Wine this process is attached to a console without an
    // input buffer (AllocConsole fails with 5, CONIN$ with 6): a console of
    // its own for the case, left again at its end.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE) << GetLastError();
    Type(input, c.typed);

    const size_t restartsBefore = LoggedRequests("held", "PUT");
    Launch launch = WithPassword({L"--address", kHeld, L"restart", L"11"});
    launch.consoleInput = input;
    Outcome result = RunWith(launch);
    CloseHandle(input);
    FreeConsole();

    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_NE(result.err.find("127.0.0.65 の 11 番ポートをリブートしますか？ [y/N]"), std::string::npos) << result.err;
    EXPECT_EQ(LoggedRequests("held", "PUT"), restartsBefore + (c.restarts ? 1 : 0));
    EXPECT_EQ(fs::exists(FileName(L"Zentrova.journal.jsonl")), c.restarts);
    if (!c.restarts) {
        EXPECT_NE(result.err.find("not restarted"), std::string::npos) << result.err;
    }
}

const AnswerCase kAnswerCases[] = {
    {"Hai", L"はい", true}, {"UpperYes", L"YES", true}, {"Iie", L"いいえ", false},
    {"No", L"No", false},   {"Other", L"ok", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, ConsoleAnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Files for spreadsheets and scripts: --output writes the file itself (CSV
// and text in UTF-8 with a byte-order mark, JSON in UTF-8 without), whole,
// in place of an older one; --encoding gives standard output the bytes a
// reader asks for. Each is read back by a CSV or JSON parser.

const std::string kByteOrderMark = "\xEF\xBB\xBF";
const char kCameraName[] = "入口カメラ";
const char kOtherName[] = "①号機 ﾎｰﾙ";  // code page 932's own extensions and half-width kana

// Names for ports 3 and 4 of the reference switch, as the monitor keeps them.
void NamePorts(settings::CIniSettings& settings)
{
    settings::CPortNames names(settings, kStatus);
    ASSERT_TRUE(names.Set(3, utf8::ToWide(kCameraName)));
    ASSERT_TRUE(names.Set(4, utf8::ToWide(kOtherName)));
}

// What a file or stream holds once its byte-order mark (which must be there
// or not, as `mark` says) is taken off, decoded from `codePage`.
std::string Decoded(const std::string& bytes, bool mark, UINT codePage)
{
    const bool marked = bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
    EXPECT_EQ(marked, mark) << "byte-order mark";
    const std::string body = marked ? bytes.substr(kByteOrderMark.size()) : bytes;
    return codePage == CP_UTF8 ? body : FromCodePage(body, codePage);
}

struct FileCase {
    const char* name;
    const char* format;
    Shape shape;
    std::vector<std::wstring> command;
    const wchar_t* file;
    bool byteOrderMark;
    std::vector<int> ports;
};

class OutputFileTest : public CliCaseTest<FileCase> {};

TEST_P(OutputFileTest, WritesTheFileWholeForItsReader)
{
    const FileCase& c = GetParam();
    {
        settings::CIniSettings settings = Settings();
        NamePorts(settings);
        FlushSettings();
    }
    const fs::path file = FileName(c.file);
    {
        std::ofstream old(file, std::ios::binary);
        old << "an older file, longer than nothing\r\n";
    }
    Outcome result =
        Run(Joined({L"--address", kStatus, L"--format", utf8::ToWide(c.format), L"--output", c.file}, c.command));
    ASSERT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.out, "") << "the output went to the file";
    EXPECT_EQ(result.err, "");

    const std::string text = Decoded(ReadBytes(file), c.byteOrderMark, CP_UTF8);
    EXPECT_EQ(text.find("older"), std::string::npos) << "replaced whole";
    std::vector<Row> rows;
    if (std::string(c.format) == "json") {
        if (c.shape == Shape::kWatch) {
            for (const std::string& line : Lines(text))
                rows.push_back(FromJson(Json::parse(line)));
        } else {
            rows = Parse(text, "json", c.shape);
        }
    } else if (std::string(c.format) == "csv") {
        rows = ParseCsv(text);
    } else {
        rows = ParseText(text, c.shape);
    }
    ASSERT_EQ(rows.size(), c.ports.size()) << text;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int port = c.ports[i];
        ExpectMatchesSwitch(rows[i], port, port == 3 ? kCameraName : port == 4 ? kOtherName : "");
    }
    // Nothing else is left beside it.
    std::vector<std::wstring> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        left.push_back(entry.path().filename().wstring());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"HCNetSDK.dll", L"Zentrova.ini", c.file, L"zentrova-cli.exe"}));
}

const FileCase kFileCases[] = {
    {"ScanCsv", "csv", Shape::kScan, {L"scan", L"--ports", L"4"}, L"ports.csv", true, {1, 2, 3, 4}},
    {"ScanJson", "json", Shape::kScan, {L"scan", L"--ports", L"4"}, L"ports.json", false, {1, 2, 3, 4}},
    {"StatusText", "text", Shape::kStatus, {L"status", L"3"}, L"port3.txt", true, {3}},
    {"WatchCsv",
     "csv",
     Shape::kWatch,
     {L"watch", L"4", L"--interval", L"0.2", L"--count", L"2"},
     L"w.csv",
     true,
     {4, 4}},
    {"WatchJsonQuiet",
     "json",
     Shape::kWatch,
     {L"-q", L"watch", L"3", L"--interval", L"0.2", L"--count", L"2"},
     L"w.jsonl",
     false,
     {3, 3}},
};

INSTANTIATE_TEST_SUITE_P(Formats, OutputFileTest, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

struct EncodingCase {
    const char* name;
    const char* format;
    const wchar_t* encoding;
    bool byteOrderMark;
    UINT codePage;
};

class EncodingOptionTest : public CliCaseTest<EncodingCase> {};

TEST_P(EncodingOptionTest, StandardOutputInTheEncodingAskedFor)
{
    const EncodingCase& c = GetParam();
    {
        settings::CIniSettings settings = Settings();
        NamePorts(settings);
        FlushSettings();
    }
    Outcome result = Run({L"--address", kStatus, L"--format", utf8::ToWide(c.format), L"--encoding", c.encoding,
                          L"scan", L"--ports", L"4"});
    ASSERT_EQ(result.code, kOk) << result.err;
    const bool json = std::string(c.format) == "json";
    if (c.codePage == 932) {
        EXPECT_NE(result.out.find(ToCodePage(kCameraName, 932)), std::string::npos) << "in code page 932 bytes";
        EXPECT_EQ(result.out.find(kCameraName), std::string::npos) << "not UTF-8";
    } else {
        EXPECT_NE(result.out.find(kCameraName), std::string::npos) << "UTF-8";
    }
    const std::string text = Decoded(result.out, c.byteOrderMark, c.codePage);
    std::vector<Row> rows = json ? Parse(text, "json", Shape::kScan)
                                 : (std::string(c.format) == "csv" ? ParseCsv(text) : ParseTextByPlace(text));
    ASSERT_EQ(rows.size(), 4u) << text;
    for (int port = 1; port <= 4; ++port)
        ExpectMatchesSwitch(rows[static_cast<size_t>(port - 1)], port,
                            port == 3   ? kCameraName
                            : port == 4 ? kOtherName
                                        : "");
}

const EncodingCase kEncodingCases[] = {
    {"CsvUtf8Bom", "csv", L"utf8-bom", true, CP_UTF8}, {"CsvCp932", "csv", L"CP932", false, 932},
    {"JsonCp932", "json", L"cp932", false, 932},       {"JsonUtf8Bom", "json", L"utf8-bom", true, CP_UTF8},
    {"TextUtf8", "text", L"utf8", false, CP_UTF8},     {"TextCp932", "text", L"cp932", false, 932},
};

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingOptionTest, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// A file that cannot be written ends with 6 and one line naming it, before
// anything is asked of the switch; a command that fails writes nothing and
// leaves an older file as it was.
struct FileFailureCase {
    const char* name;
    std::vector<std::wstring> args;
    const wchar_t* file;
    DWORD code;
    bool lineNamesTheFile;
};

class FileOutputFailureTest : public CliCaseTest<FileFailureCase> {};

TEST_P(FileOutputFailureTest, SaysItAndLeavesNoHalfFile)
{
    const FileFailureCase& c = GetParam();
    fs::create_directories(FileName(L"folder"));
    const std::string older = "an older file\r\n";
    {
        std::ofstream old(FileName(L"kept.csv"), std::ios::binary);
        old << older;
    }
    const size_t restartsBefore = LoggedRequests("held", "PUT");
    Outcome result = Run(Joined(c.args, {L"--output", c.file}));
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(result.out, "");
    if (c.lineNamesTheFile) {
        const std::string shown = utf8::FromWide(c.file);
        EXPECT_EQ(result.err, UserReadsJapanese() ? "zentrova-cli: 出力ファイルを書き込めません: " + shown + "\n"
                                                  : "zentrova-cli: cannot write the output file: " + shown + "\n");
    } else {
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
    EXPECT_EQ(LoggedRequests("held", "PUT"), restartsBefore) << "nothing restarted";
    EXPECT_FALSE(fs::exists(FileName(L"Zentrova.journal.jsonl")));
    EXPECT_EQ(ReadBytes(FileName(L"kept.csv")), older);
    for (const auto& entry : fs::directory_iterator(FileName(L"")))
        EXPECT_NE(entry.path().extension(), L".new") << entry.path().string();
}

const FileFailureCase kFileFailureCases[] = {
    {"FolderMissing", {L"--address", kHeld, L"restart", L"9", L"--yes"}, L"missing\\out.json", kOutputFailed, true},
    {"NameOfAFolder",
     {L"--address", kHeld, L"--format", L"csv", L"restart", L"9", L"--yes"},
     L"folder",
     kOutputFailed,
     true},
    {"CommandFails",
     {L"--address", kNobody, L"--format", L"csv", L"scan", L"--ports", L"4"},
     L"kept.csv",
     kUnreachable,
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileOutputFailureTest, testing::ValuesIn(kFileFailureCases),
                         [](const testing::TestParamInfo<FileFailureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// scan --columns: the text and CSV columns chosen, in the order given.

struct ColumnsCase {
    const char* name;
    const char* format;
    const wchar_t* columns;
    std::vector<std::string> header;
};

class ColumnsTest : public CliCaseTest<ColumnsCase> {};

TEST_P(ColumnsTest, ShowsTheChosenColumnsInTheirOrder)
{
    const ColumnsCase& c = GetParam();
    Outcome result = Run({L"--address", kSmall, L"--format", utf8::ToWide(c.format), L"scan", L"--ports", L"16",
                          L"--columns", c.columns});
    EXPECT_EQ(result.code, kFailed) << "ports 9-16 refused: " << result.err;
    const std::string text = std::string(c.format) == "csv" ? result.out : FromCodePage(result.out, ShellCodePage());
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 17u) << text;
    if (std::string(c.format) == "csv") {
        EXPECT_EQ(ReadCsv(text).front(), c.header);
    } else {
        EXPECT_EQ(Split(lines[0], ' '), c.header);
    }
    // Text: the cells of a port that answered may be blank (its error): by place.
    std::vector<Row> rows = std::string(c.format) == "csv" ? ParseCsv(text) : ParseTextByPlace(text);
    ASSERT_EQ(rows.size(), 16u);
    for (int port = 1; port <= 16; ++port) {
        SCOPED_TRACE("port " + std::to_string(port));
        const Row& row = rows[static_cast<size_t>(port - 1)];
        if (std::string(c.format) == "csv") {
            EXPECT_EQ(row.size(), c.header.size());
        }
        for (const std::string& column : c.header)
            EXPECT_EQ(row.count(column), 1u) << column;
        if (row.count("port")) {
            EXPECT_EQ(row.at("port"), std::to_string(port));
        }
        if (row.count("linkState") && port <= 8) {
            EXPECT_TRUE(row.at("linkState") == "up" || row.at("linkState") == "down") << row.at("linkState");
        }
        if (row.count("error") && port > 8) {
            EXPECT_EQ(row.at("error"), "スイッチが要求を拒否しました。(6)");
        }
    }
}

const ColumnsCase kColumnsCases[] = {
    {"TextChosen", "text", L"port,linkState,sendBytesSpeed,error", {"port", "linkState", "sendBytesSpeed", "error"}},
    // Any case, any order; the header spells them as the program does.
    {"CsvReordered", "csv", L"error,LINKSTATE,name,Port", {"error", "linkState", "name", "port"}},
};

INSTANTIATE_TEST_SUITE_P(Formats, ColumnsTest, testing::ValuesIn(kColumnsCases),
                         [](const testing::TestParamInfo<ColumnsCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The JSON of status and scan says when each port was read (ISO 8601 with
// the offset, within the run) and which switch it came from (the one given,
// or the one in the settings).

struct WhenWhereCase {
    const char* name;
    const wchar_t* savedAddress;  // in Zentrova.ini; nullptr: --address
    const wchar_t* address;
    std::vector<std::wstring> command;
    size_t objects;
};

class TimeAndAddressTest : public CliCaseTest<WhenWhereCase> {};

int64_t UtcSecondsNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000 - 11644473600ULL);
}

TEST_P(TimeAndAddressTest, EveryObjectSaysWhenAndWhere)
{
    const WhenWhereCase& c = GetParam();
    std::vector<std::wstring> args{L"--format", L"json"};
    if (c.savedAddress) {
        settings::CIniSettings settings = Settings();
        ASSERT_TRUE(settings.WriteString(L"PoE_HUB", L"IP_Address", c.savedAddress));
        FlushSettings();
    } else {
        args = Joined(args, {L"--address", c.address});
    }
    const int64_t before = UtcSecondsNow();
    Outcome result = Run(Joined(args, c.command));
    const int64_t after = UtcSecondsNow();
    EXPECT_TRUE(result.code == kOk || result.code == kFailed) << result.err;
    // In the order written: the first member is checked.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(result.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << result.out;
    std::vector<nlohmann::ordered_json> objects;
    if (document.is_array()) {
        objects.assign(document.begin(), document.end());
    } else {
        objects.push_back(document);
    }
    ASSERT_EQ(objects.size(), c.objects);
    std::string previous;
    for (const nlohmann::ordered_json& object : objects) {
        SCOPED_TRACE(object.dump());
        ASSERT_TRUE(object["time"].is_string());
        ASSERT_TRUE(object["address"].is_string());
        EXPECT_EQ(object["address"], utf8::FromWide(c.savedAddress ? c.savedAddress : c.address));
        std::optional<LocalTime> time = LocalTimeFromIso8601(object["time"].get<std::string>());
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(object["time"].get<std::string>().substr(19, 1).find_first_of("+-"), 0u) << "an offset, never Z";
        EXPECT_GE(UtcSeconds(*time), before);
        EXPECT_LE(UtcSeconds(*time), after);
        EXPECT_GE(object["time"].get<std::string>(), previous) << "ports read in order";
        previous = object["time"].get<std::string>();
        EXPECT_EQ(object.begin().key(), "time") << "first, as in watch";
    }
}

const WhenWhereCase kWhenWhereCases[] = {
    {"StatusGiven", nullptr, kStatus, {L"status", L"2"}, 1},
    {"ScanFromTheSettings", kStatus, nullptr, {L"scan", L"--ports", L"8"}, 8},
    // Ports 9-16 refused: their objects say it all the same.
    {"ScanWithFailedPorts", nullptr, kSmall, {L"scan", L"--ports", L"16"}, 16},
};

INSTANTIATE_TEST_SUITE_P(Commands, TimeAndAddressTest, testing::ValuesIn(kWhenWhereCases),
                         [](const testing::TestParamInfo<WhenWhereCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Byte rates: text in bits per second with a unit as the port monitor shows
// them, a value that is no number as it came; CSV and JSON as the switch sent
// them (127.0.0.68 answers fixed rates for ports 3 and 4).

struct RateCase {
    int port;
    const char* element;
    const char* sent;
    const char* shown;
};

const RateCase kRates[] = {
    {4, "sendBytesSpeed", "1562500", "12.5 Mbps"},
    {4, "recvBytesSpeed", "999", "8.0 kbps"},
    {3, "recvBytesSpeed", "n/a", "n/a"},
};

using BitRateTest = CliTest;

TEST_F(BitRateTest, TextShowsBitsPerSecondOthersTheSwitchsText)
{
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        Outcome result = Run({L"--address", kLongCounts, L"--format", utf8::ToWide(format), L"scan", L"--ports", L"4"});
        ASSERT_EQ(result.code, kOk) << result.err;
        std::vector<Row> rows = Parse(result.out, format, Shape::kScan);
        ASSERT_EQ(rows.size(), 4u) << result.out;
        for (const RateCase& c : kRates) {
            SCOPED_TRACE(std::to_string(c.port) + " " + c.element);
            const Row& row = rows[static_cast<size_t>(c.port - 1)];
            const bool number = std::string(c.sent) != "n/a";
            const std::string expected = std::string(format) == "text"              ? c.shown
                                         : std::string(format) == "json" && !number ? "null"
                                                                                    : c.sent;
            EXPECT_EQ(row.at(c.element), expected);
        }
    }
    Outcome status = Run({L"--address", kLongCounts, L"status", L"4"});
    ASSERT_EQ(status.code, kOk) << status.err;
    std::vector<Row> rows = Parse(status.out, "text", Shape::kStatus);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["sendBytesSpeed"], "12.5 Mbps");
}

}  // namespace
