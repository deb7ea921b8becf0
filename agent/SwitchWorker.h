// One switch's worker thread: keeps one login (logging in again after a lost
// one), scans all the model's ports every interval, keeps the latest
// completed scan for the metrics, records link and reachability changes,
// and runs the watchdog of the switch's watched ports. A silent switch holds
// up only its own worker.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "AgentConfig.h"
#include "Journal.h"
#include "MetricsText.h"
#include "RestartHistory.h"
#include "ScopedHandle.h"
#include "SdkLibrary.h"

namespace agent {

// Receives the worker's events; called on the worker's thread.
using EventSink = std::function<void(const journal::Event&)>;

class CSwitchWorker {
public:
    // `api` belongs to a started library that outlives the worker; `password`
    // is the plain password (wiped when the worker is destroyed); `history`
    // (the journal's past restarts) outlives the worker too.
    CSwitchWorker(const sdk::SdkApi& api, SwitchConfig config, std::wstring password, int intervalSeconds, bool dryRun,
                  const CRestartHistory& history, EventSink sink);
    ~CSwitchWorker();
    CSwitchWorker(const CSwitchWorker&) = delete;
    CSwitchWorker& operator=(const CSwitchWorker&) = delete;

    // Called once, on the worker's thread, after the first scan ended (before
    // Start).
    void OnFirstScan(std::function<void(const SwitchSnapshot&)> notice) { m_firstScan = std::move(notice); }

    void Start();
    // Asks the thread to end and waits for it (at most its current library
    // call, 10 s with the project's library).
    void Stop();

    // A copy of the latest completed scan and the watchdog's state.
    SwitchSnapshot Snapshot() const;
    // Grows whenever the snapshot changes: an unchanged count means an
    // unchanged snapshot.
    uint64_t Changes() const { return m_changes; }

private:
    void Run();
    // Hands one event to the sink, stamped with the time and the switch.
    void Emit(journal::Kind kind, int port, std::string message = std::string(),
              std::optional<double> seconds = std::nullopt, std::optional<int32_t> code = std::nullopt) const;

    const sdk::SdkApi& m_api;
    const SwitchConfig m_config;
    std::wstring m_password;
    const int m_intervalSeconds;
    const bool m_dryRun;
    const CRestartHistory& m_history;
    EventSink m_sink;
    std::function<void(const SwitchSnapshot&)> m_firstScan;
    base::ScopedHandle m_stop;  // wakes the waits between scans
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    SwitchSnapshot m_snapshot;
    std::atomic<uint64_t> m_changes{0};
};

}  // namespace agent
