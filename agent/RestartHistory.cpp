#include "RestartHistory.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "JsonMembers.h"
#include "LocalTime.h"
#include "SdkErrors.h"

namespace agent {

namespace {

}  // namespace

CRestartHistory::CRestartHistory(int64_t nowUtc, double nowMonotonic, bool dryRun)
    : m_nowUtc(nowUtc), m_nowMonotonic(nowMonotonic), m_dryRun(dryRun)
{
}

void CRestartHistory::Line(const std::string& line)
{
    const char* requested = journal::KindName(journal::Kind::kRestartRequested);
    const char* would = journal::KindName(journal::Kind::kWouldRestart);
    const char* failed = journal::KindName(journal::Kind::kRestartFailed);
    // Most lines are scans' and checks' events: only the lines that name a
    // counted event are parsed (the writer spells names plainly).
    const bool mayCount = line.find(requested) != std::string::npos || line.find(failed) != std::string::npos ||
                          (m_dryRun && line.find(would) != std::string::npos);
    if (!mayCount)
        return;
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object())
        return;  // not JSON (a line cut short, say): passed over
    const std::string kind = StringMember(event, "event");
    if (StringMember(event, "source") != "agent" ||
        (kind != requested && kind != failed && !(m_dryRun && kind == would)))
        return;
    const auto port = event.find("port");
    if (port == event.end() || !port->is_number_integer() || port->get<int64_t>() < 1 || port->get<int64_t>() > 65535)
        return;
    const std::pair<std::string, int> key{StringMember(event, "switch"), static_cast<int>(port->get<int64_t>())};
    if (kind == failed) {
        // A request that did not reach the switch (connect failure, time-out)
        // is taken back: it follows its request, the latest one of the port.
        const auto code = event.find("code");
        const bool notReached = code != event.end() && code->is_number_integer() &&
                                (code->get<int64_t>() == sdk::kErrConnect || code->get<int64_t>() == sdk::kErrTimeout);
        auto requests = m_requests.find(key);
        if (notReached && requests != m_requests.end() && !requests->second.empty())
            requests->second.pop_back();
        return;
    }
    const std::optional<LocalTime> time = LocalTimeFromIso8601(StringMember(event, "time"));
    if (!time)
        return;
    const int64_t utc = UtcSeconds(*time);
    if (m_nowUtc - utc >= CWatchdog::kDaySeconds)
        return;  // out of the day that MaxPerDay counts
    m_requests[key].push_back(utc);
}

void CRestartHistory::Unreadable()
{
    m_known = false;
}

void CRestartHistory::Recall(const std::string& switchName, CWatchdog& watchdog) const
{
    // The lines read before a failure still count: safe rather than fast.
    if (!m_known)
        watchdog.HistoryUnknown(m_nowMonotonic);
    for (const auto& [key, times] : m_requests) {
        if (key.first != switchName)
            continue;
        std::vector<double> requests;
        for (int64_t utc : times)
            requests.push_back(m_nowMonotonic - static_cast<double>(std::max<int64_t>(0, m_nowUtc - utc)));
        watchdog.Remember(key.second, requests);
    }
}

}  // namespace agent
