// What the monitor keeps telling the operator until it is closed: each
// port's restart result, the last outage of the switch and each port's last
// fault that came and went. One line each, the newest first, so that several
// results are readable at once. No Windows headers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace monitor {

enum class NoticeKind { kRestart, kOutage, kFault };

struct Notice {
    NoticeKind kind = NoticeKind::kRestart;
    int port = 0;  // 0 for the switch itself
    std::wstring text;
};

class CNoticeBoard {
public:
    // A new line, first in the list; the line of the same kind and port goes.
    void Put(NoticeKind kind, int port, std::wstring text);
    // A new text for a line still shown, in its place; false when there is
    // no such line (never put, or closed) or its text stayed the same.
    bool Update(NoticeKind kind, int port, const std::wstring& text);
    // Closes a line; false when there was none.
    bool Remove(NoticeKind kind, int port);

    const std::vector<Notice>& Lines() const { return m_lines; }
    size_t Count(NoticeKind kind) const;

private:
    std::vector<Notice> m_lines;  // the newest first
};

}  // namespace monitor
