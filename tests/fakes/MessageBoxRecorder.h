// Records every message box the code under test shows, and answers it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "MessageBox.h"

struct RecordedBox {
    HWND owner;
    std::wstring text;
    std::wstring title;
    UINT type;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder() { m_previous = dlg::SetMessageBoxHandler(&MessageBoxRecorder::Handle); Current() = this; }
    ~MessageBoxRecorder() { dlg::SetMessageBoxHandler(m_previous); Current() = nullptr; }

    std::vector<RecordedBox> boxes;
    // Buttons that close the boxes, in order; IDOK once they run out.
    std::vector<int> answers;

private:
    static MessageBoxRecorder*& Current() { static MessageBoxRecorder* current = nullptr; return current; }
    static int Handle(HWND owner, const wchar_t* text, const wchar_t* title, UINT type)
    {
        MessageBoxRecorder* self = Current();
        size_t index = self->boxes.size();
        self->boxes.push_back({owner, text ? text : L"", title ? title : L"", type});
        return index < self->answers.size() ? self->answers[index] : IDOK;
    }
    dlg::MessageBoxHandler m_previous;
};
