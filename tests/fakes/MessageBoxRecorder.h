// Records every message box the code under test shows, and answers it.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "MessageBox.h"
#include "Utf8.h"

struct RecordedBox {
    HWND owner;
    std::wstring text;
    std::wstring title;
    UINT type;
};

// One box as a test expects it: text, title and type; owners are checked
// apart, since window handles differ from run to run. Compared as a whole
// sequence, so that a mismatch prints both sides in full.
struct ExpectedBox {
    std::wstring text;
    std::wstring title;
    UINT type;
    bool operator==(const ExpectedBox& other) const
    {
        return text == other.text && title == other.title && type == other.type;
    }
};

inline void PrintTo(const ExpectedBox& box, std::ostream* os)
{
    *os << "{\"" << utf8::FromWide(box.text) << "\", \"" << utf8::FromWide(box.title) << "\", type 0x" << std::hex
        << box.type << std::dec << "}";
}

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        m_previous = dlg::SetMessageBoxHandler(&MessageBoxRecorder::Handle);
        Current() = this;
    }
    ~MessageBoxRecorder()
    {
        dlg::SetMessageBoxHandler(m_previous);
        Current() = nullptr;
    }

    std::vector<RecordedBox> boxes;
    // The boxes so far without their owners, to compare with a whole sequence.
    std::vector<ExpectedBox> Seen() const
    {
        std::vector<ExpectedBox> seen;
        for (const RecordedBox& box : boxes)
            seen.push_back({box.text, box.title, box.type});
        return seen;
    }
    // Buttons that close the boxes, in order; IDOK once they run out.
    std::vector<int> answers;

private:
    static MessageBoxRecorder*& Current()
    {
        static MessageBoxRecorder* current = nullptr;
        return current;
    }
    static int Handle(HWND owner, const wchar_t* text, const wchar_t* title, UINT type)
    {
        MessageBoxRecorder* self = Current();
        size_t index = self->boxes.size();
        self->boxes.push_back({owner, text ? text : L"", title ? title : L"", type});
        return index < self->answers.size() ? self->answers[index] : IDOK;
    }
    dlg::MessageBoxHandler m_previous;
};
