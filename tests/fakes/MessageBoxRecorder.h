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
    int answer = IDOK;  // the button every box is closed with

private:
    static MessageBoxRecorder*& Current() { static MessageBoxRecorder* current = nullptr; return current; }
    static int Handle(HWND owner, const wchar_t* text, const wchar_t* title, UINT type)
    {
        MessageBoxRecorder* self = Current();
        self->boxes.push_back({owner, text ? text : L"", title ? title : L"", type});
        return self->answer;
    }
    dlg::MessageBoxHandler m_previous;
};
