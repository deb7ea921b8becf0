/*
 * Keeps one line per kind and port, newest first: putting a line replaces its predecessor and
 * moves to the front, while updating rewrites it in place.
 */
#include "Notices.h"

#include <algorithm>
#include <utility>

namespace monitor {

void CNoticeBoard::Put(NoticeKind kind, int port, std::wstring text)
{
    // Dropping the old line first keeps kind and port unique, so Update can stop at its first
    // match.
    Remove(kind, port);
    Notice notice;
    notice.kind = kind;
    notice.port = port;
    notice.text = std::move(text);
    m_lines.insert(m_lines.begin(), std::move(notice));
}

bool CNoticeBoard::Update(NoticeKind kind, int port, const std::wstring& text)
{
    for (Notice& line : m_lines) {
        if (line.kind != kind || line.port != port)
            continue;
        if (line.text == text)
            return false;
        line.text = text;
        return true;
    }
    return false;
}

bool CNoticeBoard::Remove(NoticeKind kind, int port)
{
    // remove_if keeps the order of the remaining lines, so they stay newest first.
    const auto end = std::remove_if(m_lines.begin(), m_lines.end(),
                                    [&](const Notice& line) { return line.kind == kind && line.port == port; });
    // Compared before the erase, which invalidates `end`.
    const bool removed = end != m_lines.end();
    m_lines.erase(end, m_lines.end());
    return removed;
}

size_t CNoticeBoard::Count(NoticeKind kind) const
{
    return static_cast<size_t>(
        std::count_if(m_lines.begin(), m_lines.end(), [kind](const Notice& line) { return line.kind == kind; }));
}

}  // namespace monitor
