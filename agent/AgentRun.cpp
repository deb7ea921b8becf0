/*
 * Runs the whole agent inside one function: configuration and passwords first, then Winsock and
 * the device library, the journal, the workers and the HTTP pages, and after the stop the same
 * things in reverse. Events from the workers and from the agent itself pass through one sink,
 * which sends them to the event log, the console, a short list of recent events and the journal.
 * The pages pull in the other direction: each request asks the workers for snapshots. journalMutex
 * guards the journal and the recent events, textMutex the stored metrics text. What can fail is
 * tried before any worker is started.
 */
#include "AgentRun.h"

#include <winsock2.h>

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AgentClock.h"
#include "AgentConfigFile.h"
#include "ConsoleLine.h"
#include "EventLog.h"
#include "ExeFolder.h"
#include "SwitchLibrary.h"
#include "Journal.h"
#include "MetricsServer.h"
#include "MetricsText.h"
#include "ProtectedText.h"
#include "RestartHistory.h"
#include "StatusPage.h"
#include "StatusReport.h"
#include "ShownCommand.h"
#include "SwitchWorker.h"
#include "UserLanguage.h"
#include "Utf8.h"
#include "WatchdogEvents.h"
#include "WindowsTime.h"
#include "version.h"

namespace agent {

namespace {

// The switch's password for the login. A password protected for the machine
// is turned back here, and only here.
bool PlainPassword(const SwitchConfig& switchConfig, const ConfigWording& wording, std::wstring& password,
                   std::string& problem)
{
    // On failure `password` is left untouched and `problem` names the switch and the command that
    // stores the password again; nothing is said here, the caller does that.
    if (switchConfig.PasswordProtected()) {
        wchar_t plain[512];
        const bool ok = settings::UnprotectMachinePassword(utf8::ToWide(switchConfig.password).c_str(), plain, 512);
        if (ok)
            password = plain;
        // Wiped before the result is looked at, so the plain text leaves the stack buffer on both
        // paths. SecureZeroMemory is used because a plain memset of a buffer that is about to go
        // out of scope may be optimized away.
        SecureZeroMemory(plain, sizeof(plain));
        if (!ok) {
            problem = "[Switch " + switchConfig.name + "]: " +
                      (wording.japanese ? "保護されたパスワードをこのコンピューターで戻せません（壊れているか、別の"
                                          "コンピューターで保護されたもの）。次のコマンドで保存し直してください: "
                                        : "the protected password cannot be unprotected on this computer (damaged, or "
                                          "protected on another computer); store it again with: ") +
                      SetPasswordCommandLine(switchConfig.name, wording.config);
        }
        return ok;
    }
    password = utf8::ToWide(switchConfig.password);
    return true;
}

// The watchdog's outcomes also go to the event log (WatchdogEvents.h).
void ReportToEventLog(const CEventLog& log, const AgentConfig& config, const journal::Event& event)
{
    // Events for which WatchdogEventEntry gives no entry are left out of the event log; the sink
    // still journals them.
    if (const std::optional<EventEntry> entry = WatchdogEventEntry(config, event))
        log.Report(*entry);
}

// The agent's own start and stop in the journal, so that what follows a
// start (a restart remembered, a device found dead) has its cause in view.
journal::Event AgentEvent(journal::Kind kind, const AgentConfig& config)
{
    journal::Event event;
    event.time = LocalTimeNow();
    event.source = journal::Source::kAgent;
    event.kind = kind;
    event.message = std::string("version ") + ZENTROVA_VERSION_TEXT + ", " + std::to_string(config.switches.size()) +
                    (config.switches.size() == 1 ? " switch" : " switches");
    // The first switch is set off by a colon and later ones by commas: two switches named east and
    // west at H1 and H2 give "2 switches: east H1, west H2". With no switches neither separator is
    // written.
    const char* separator = ": ";
    for (const SwitchConfig& switchConfig : config.switches) {
        event.message += separator + switchConfig.name + " " + switchConfig.address;
        separator = ", ";
    }
    if (config.dryRun)
        event.message += " (dry run)";
    return event;
}

// Pairs WSAStartup with WSACleanup for the length of the run. WSACleanup may only follow a
// successful start, hence the flag, which the caller must also check before going on.
struct WinsockSession {
    bool started = false;
    WinsockSession()
    {
        WSADATA data{};
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession()
    {
        if (started)
            WSACleanup();
    }
};

}  // namespace

// The sink and the page handlers reach this function's locals by reference, so the order of the
// declarations matters: locals are destroyed in reverse, and whatever a handler uses has to be
// declared before the object that calls it.
int RunAgentUntil(const AgentOptions& options, const StopWait& stopWait, const Say& say)
{
    const ConfigWording wording = UserWording(options);
    const bool japanese = wording.japanese;
    const auto words = [japanese](const char* japaneseText, const char* englishText) {
        return std::string(japanese ? japaneseText : englishText);
    };
    std::wstring path = ConfigPathOf(options);
    ConfigReading reading = ReadAgentConfigFile(path, wording);
    if (reading.HasErrors()) {
        say(utf8::FromWide(path) +
            words(": 設定に問題があるため開始しません:", ": not started, the configuration has problems:"));
        for (const ConfigProblem& problem : reading.problems)
            say(ProblemLine(problem, japanese));
        return kAgentExitUsage;
    }
    // Only warnings can be left at this point, and the run goes on after saying them.
    for (const ConfigProblem& problem : reading.problems)
        say(ProblemLine(problem, japanese));
    const AgentConfig& config = reading.config;

    // One entry for each switch, in the configuration's order, because the workers are later
    // paired with their passwords by index. A single password that cannot be turned back ends the
    // run for all switches, before any device or socket is touched.
    std::vector<std::wstring> passwords;
    for (const SwitchConfig& switchConfig : config.switches) {
        std::wstring password;
        std::string problem;
        if (!PlainPassword(switchConfig, wording, password, problem)) {
            say(problem);
            return kAgentExitUsage;
        }
        passwords.push_back(std::move(password));
    }

    // Declared ahead of the library and the server so that its WSACleanup runs after both are
    // destroyed.
    WinsockSession winsock;
    if (!winsock.started) {
        say(words("Winsock を開始できません", "Winsock could not be started"));
        return kAgentExitFailed;
    }
    device::CSwitchLibrary library;
    device::SwitchError error;
    if (!library.Start(error)) {
        say(utf8::FromWide(error.Text()));
        library.Stop(error);
        return kAgentExitFailed;
    }

    // Relative to the executable's folder, as the other programs' journal.
    std::wstring journalPath = utf8::ToWide(config.journal);
    // A path counts as complete when its second character is a colon or its first is a slash of
    // either kind. "C:\logs\a.log" and "\\host\share\a.log" stay as they are, while "logs\a.log"
    // gets the executable's folder in front.
    if (journalPath.size() < 2 || (journalPath[1] != L':' && journalPath[0] != L'\\' && journalPath[0] != L'/'))
        journalPath = base::ExeFolder() + journalPath;
    const CEventLog eventLog;
    journal::CJournal journal(journalPath);
    std::mutex journalMutex;
    bool journalFailed = false;
    // The latest events, for the status page and JSON.
    std::deque<std::string> recentEvents;
    // Handed to every worker and also called directly below. The mutex keeps console lines, recent
    // events and journal lines in the same order. It is not recursive, so nothing that holds
    // journalMutex may call the sink.
    EventSink sink = [&](const journal::Event& event) {
        ReportToEventLog(eventLog, config, event);
        std::lock_guard<std::mutex> lock(journalMutex);
        if (!options.service)
            say(EventConsoleLine(event, config, japanese));
        recentEvents.push_back(journal::EventLine(event));
        if (recentEvents.size() > kStatusEvents)
            recentEvents.pop_front();
        bool written = journal.Append(event);
        // Said once for each unbroken series of failures: after write, fail, fail, write, fail the
        // message has appeared twice, not three times. The event stays in the recent events even
        // when the append fails.
        if (!written && !journalFailed)
            say(words("ジャーナルに書き込めません: ", "cannot append to the journal ") + utf8::FromWide(journalPath));
        journalFailed = !written;
    };

    // The watchdogs' memory: the restarts of the journal's last day, so that
    // a restart of the agent (or a crash) restarts no port sooner or more
    // often than one run would have.
    CRestartHistory history(static_cast<int64_t>(UnixSecondsNow()), MonotonicSeconds(), config.dryRun);
    uint32_t readError = 0;
    // Read before this run appends its own start event, and before the workers are created with
    // the history. Only kFailed counts as unreadable; other results leave the history with the
    // lines it was given.
    if (journal.ReadLines([&](const std::string& line) { history.Line(line); }, readError) ==
        journal::ReadResult::kFailed) {
        history.Unreadable();
        const std::string code = std::to_string(readError);
        say(japanese ? "ジャーナルを読めません: " + utf8::FromWide(journalPath) + "（Windows のエラー " + code +
                           "）。過去の再起動が分からないため、監視するポートは Cooldown の間は再起動しません"
                     : "cannot read the journal " + utf8::FromWide(journalPath) + " (Windows error " + code +
                           "): past restarts unknown, no watched port is restarted within its Cooldown");
    }

    sink(AgentEvent(journal::Kind::kAgentStarted, config));

    std::vector<std::unique_ptr<CSwitchWorker>> workers;
    // Each password is moved into its worker, so `passwords` holds nothing usable after this loop.
    // The workers are only created here; they start once the server is listening.
    for (size_t i = 0; i < config.switches.size(); ++i)
        workers.push_back(std::make_unique<CSwitchWorker>(library.Api(), config.switches[i], std::move(passwords[i]),
                                                          config.intervalSeconds, config.dryRun, history, sink));

    // The text is written again only after a worker's snapshot changed
    // (a scan or a watchdog round), not for every scrape.
    std::mutex textMutex;
    std::string text;
    // Empty until the first scrape, so that even a sum of 0 differs from it and the text gets
    // written.
    std::optional<uint64_t> textChanges;
    const Page metrics{"/metrics",
                       kMetricsContentType,
                       [&]() {
                           // The workers' counts are added up, so one worker's step is enough to
                           // change the sum: 3 and 5 give 8, and a scan by the second makes it 9.
                           uint64_t changes = 0;
                           for (const auto& worker : workers)
                               changes += worker->Changes();
                           std::lock_guard<std::mutex> lock(textMutex);
                           if (textChanges != changes) {
                               // A change after the count was taken is in the text already and
                               // makes the next scrape write it again: never a stale text.
                               std::vector<SwitchSnapshot> snapshots;
                               snapshots.reserve(workers.size());
                               for (const auto& worker : workers)
                                   snapshots.push_back(worker->Snapshot());
                               text = MetricsText(ZENTROVA_VERSION_TEXT, snapshots);
                               textChanges = changes;
                           }
                           // The copy is made while textMutex is still held, so a parallel scrape
                           // cannot rewrite the text during it.
                           return text;
                       },
                       {}};
    // The status page and JSON are written for each request: their times
    // and cooldowns move with the clock.
    const std::string started = Iso8601Text(LocalTimeNow());
    const auto status = [&]() {
        StatusInput input;
        input.version = ZENTROVA_VERSION_TEXT;
        input.started = started;
        input.listen = config.listenAddress + ":" + std::to_string(config.listenPort);
        input.intervalSeconds = config.intervalSeconds;
        input.nowUnixSeconds = UnixSecondsNow();
        input.now = Iso8601Text(LocalTimeNow());
        for (const auto& worker : workers)
            input.switches.push_back(worker->Snapshot());
        // Locked only after the snapshots are collected, so journalMutex is held just for copying
        // the events and not while the workers are being asked.
        std::lock_guard<std::mutex> lock(journalMutex);
        input.events.assign(recentEvents.begin(), recentEvents.end());
        return input;
    };
    // Each extra header carries its own CRLF, because the strings are simply joined.
    const std::string noStore = "Cache-Control: no-store\r\n";
    CMetricsServer server(
        {metrics,
         {"/status.json", kStatusJsonContentType, [&]() { return StatusJson(status()); }, noStore},
         {"/", kStatusPageContentType, [&]() { return StatusPage(status()); },
          noStore + "Content-Security-Policy: " + kStatusPagePolicy + "\r\n" + "X-Content-Type-Options: nosniff\r\n"}});
    const std::string listen = config.listenAddress + ":" + std::to_string(config.listenPort);
    // Listening comes before any worker starts, so a port already in use ends the run before
    // scanning begins. The start event is already in the journal, so a stop event is written to
    // match it.
    if (!server.Start(config.listenAddress, config.listenPort)) {
        say(words("待ち受けできません: ", "cannot listen on ") + listen);
        sink(AgentEvent(journal::Kind::kAgentStopped, config));
        library.Stop(error);
        return kAgentExitFailed;
    }
    for (auto& worker : workers) {
        // The callback is set before Start so that it is in place for the first scan. It takes
        // journalMutex to keep its line from mixing with those the sink says from other threads.
        if (!options.service)
            worker->OnFirstScan([&](const SwitchSnapshot& snapshot) {
                std::lock_guard<std::mutex> lock(journalMutex);
                say(FirstScanLine(snapshot, japanese));
            });
        worker->Start();
    }
    const std::string switches = std::to_string(workers.size());
    const std::string every = std::to_string(config.intervalSeconds);
    say(japanese ? listen + " で待ち受けています、スイッチ " + switches + " 台、" + every + " 秒ごと" +
                       (config.dryRun ? "、ドライラン（再起動は送りません）" : "")
                 : "listening on " + listen + ", " + switches + " switches, every " + every + " s" +
                       (config.dryRun ? ", dry run" : ""));

    // Nothing to do until the stop: one wait, no wake-ups.
    while (!stopWait(INFINITE)) {
    }

    // The server goes first because its handlers walk `workers`, which is emptied below. The
    // workers go before the stop event, which then follows their own events in the journal, and
    // before the library whose Api() they were given.
    server.Stop();
    for (auto& worker : workers)
        worker->Stop();
    workers.clear();
    sink(AgentEvent(journal::Kind::kAgentStopped, config));
    library.Stop(error);
    say(words("停止しました", "stopped"));
    return kAgentExitOk;
}

}  // namespace agent
