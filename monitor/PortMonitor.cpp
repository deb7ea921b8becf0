#include "PortMonitor.h"

#include "MonitorWindow.h"

#include <algorithm>

namespace monitor {

CPortMonitor::CPortMonitor() = default;

CPortMonitor::~CPortMonitor()
{
    Close();
    // A handler still in a modal loop here would return into freed memory:
    // such a window is left to the process's end instead.
    for (auto& window : m_closed)
        static_cast<void>(window.release());
}

HWND CPortMonitor::Window() const
{
    return m_window ? m_window->Handle() : nullptr;
}

bool CPortMonitor::BringForward() const
{
    HWND window = Window();
    if (!window)
        return false;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    return true;
}

bool CPortMonitor::Open(HWND owner, const sdk::SdkApi& api, const MonitorConnection& connection)
{
    Close();
    // Workers of earlier monitors that have ended need no more waiting.
    for (size_t i = m_workers.size(); i-- > 0;)
        if (m_workers[i]->Wait(0))
            m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(i));
    m_window = std::make_unique<CMonitorWindow>(api, connection);
    if (!m_window->Open(owner)) {
        m_window.reset();
        return false;
    }
    if (m_window->Worker())
        m_workers.push_back(m_window->Worker());
    return true;
}

void CPortMonitor::Close()
{
    if (m_window) {
        m_window->DestroyWindow();
        m_closed.push_back(std::move(m_window));
    }
    FreeClosedWindows();
}

void CPortMonitor::FreeClosedWindows()
{
    m_closed.erase(std::remove_if(m_closed.begin(), m_closed.end(),
                                  [](const std::unique_ptr<CMonitorWindow>& window) { return !window->InModalLoop(); }),
                   m_closed.end());
}

bool CPortMonitor::CloseAndWait(DWORD ms)
{
    Close();
    bool ended = WaitForWorkers(ms);
    // The answer is the owner's to act on; the workers are not waited for again.
    m_workers.clear();
    return ended;
}

bool CPortMonitor::WaitForWorkers(DWORD ms)
{
    ULONGLONG deadline = GetTickCount64() + ms;
    bool all = true;
    for (const auto& worker : m_workers) {
        ULONGLONG now = GetTickCount64();
        DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        all = worker->Wait(left) && all;
    }
    if (all)
        m_workers.clear();
    return all;
}

}  // namespace monitor
