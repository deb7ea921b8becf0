#include "RestartWatch.h"

#include <algorithm>
#include <cwchar>

#include "MonitorHistory.h"

namespace monitor {

void CRestartWatch::Start(int port, WatchMoment now)
{
    m_state = State::kWaitDown;
    m_port = port;
    m_start = now;
    m_down = m_up = WatchMoment{};
    m_sawDown = false;
}

bool CRestartWatch::Observe(int port, const wchar_t* linkState, WatchMoment now)
{
    if (!Watching() || port != m_port)
        return Tick(now);
    // An "up" in this state is not a return, because the link may not have dropped yet; it only
    // lets time pass.
    if (m_state == State::kWaitDown && wcscmp(linkState, L"down") == 0) {
        m_state = State::kWaitUp;
        m_down = now;
        m_sawDown = true;
        return true;
    }
    // Tested before the time limit, so an "up" that comes after 120 s with no Tick in between
    // still counts as back.
    if (m_state == State::kWaitUp && wcscmp(linkState, L"up") == 0) {
        m_state = State::kBack;
        m_up = now;
        return true;
    }
    return Tick(now);
}

bool CRestartWatch::Tick(WatchMoment now)
{
    // The limit runs from the restart, not from the loss of the link: a link lost after 90 s has
    // 30 s left to return.
    if (!Watching() || now.steadyMs - m_start.steadyMs < static_cast<uint64_t>(kGiveUpSeconds) * 1000)
        return false;
    m_state = State::kNotBack;
    return true;
}

int64_t CRestartWatch::RoundedSeconds(const WatchMoment& from, const WatchMoment& to)
{
    // Adding 500 rounds to the nearest second: 12499 ms gives 12, 12500 ms gives 13. The test
    // before it keeps the unsigned difference from wrapping.
    return to.steadyMs < from.steadyMs ? 0 : static_cast<int64_t>((to.steadyMs - from.steadyMs + 500) / 1000);
}

std::wstring CRestartWatch::Text() const
{
    wchar_t text[160] = {};
    std::wstring down = ClockText(m_down.localSeconds);
    switch (m_state) {
    case State::kIdle:
        break;
    case State::kWaitDown:
        swprintf(text, 160, L"%d 番ポートをリブートしました。リンクの切断を待っています。", m_port);
        break;
    case State::kWaitUp:
        swprintf(text, 160, L"%d 番ポート: %ls にリンク切断。復帰を待っています。", m_port, down.c_str());
        break;
    case State::kBack:
        swprintf(text, 160, L"%d 番ポート: %ls にリンク切断、%d 秒後に復帰しました。", m_port, down.c_str(),
                 static_cast<int>(RoundedSeconds(m_down, m_up)));
        break;
    case State::kNotBack:
        // Both texts spell out the two minutes, so they must change together with kGiveUpSeconds.
        if (m_sawDown)
            swprintf(text, 160, L"%d 番ポート: %ls にリンク切断、2 分以内に復帰しませんでした。", m_port, down.c_str());
        else
            swprintf(text, 160, L"%d 番ポート: リンク切断を確認できないまま 2 分が過ぎました。", m_port);
        break;
    }
    return text;
}

void CRestartWatches::Start(int port, WatchMoment now)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [port](const Entry& entry) { return entry.watch.Port() == port; }),
                    m_entries.end());
    Entry entry;
    entry.watch.Start(port, now);
    m_entries.insert(m_entries.begin(), entry);
}

bool CRestartWatches::Observe(int port, const wchar_t* linkState, WatchMoment now)
{
    bool changed = false;
    // `|=` does not stop at the first change, so each watch gets its turn.
    for (Entry& entry : m_entries)
        changed |= entry.watch.Port() == port ? entry.watch.Observe(port, linkState, now) : entry.watch.Tick(now);
    return changed;
}

bool CRestartWatches::Tick(WatchMoment now)
{
    bool changed = false;
    for (Entry& entry : m_entries)
        changed |= entry.watch.Tick(now);
    return changed;
}

bool CRestartWatches::Watching(int port) const
{
    for (const Entry& entry : m_entries)
        if (entry.watch.Port() == port)
            return entry.watch.Watching();
    return false;
}

std::vector<CRestartWatch> CRestartWatches::TakeEnded()
{
    std::vector<CRestartWatch> ended;
    // New entries go in at the front, so walking backwards gives the oldest restart first.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->reported || entry->watch.Watching())
            continue;
        // Only marked, not removed, so that Text still shows the result; a new restart of the port
        // brings a fresh, unmarked entry.
        entry->reported = true;
        ended.push_back(entry->watch);
    }
    return ended;
}

std::vector<CRestartWatches::Line> CRestartWatches::Lines() const
{
    std::vector<Line> lines;
    for (const Entry& entry : m_entries)
        lines.push_back(Line{entry.watch.Port(), entry.watch.Text()});
    return lines;
}

size_t CRestartWatches::WatchingCount() const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.watch.Watching(); }));
}

}  // namespace monitor
