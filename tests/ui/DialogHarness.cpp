/*
 * Drives a modal dialog from timer callbacks, because the calling code is blocked until the dialog
 * ends. RunModal publishes the run in g_run and enters the modal loop, where StartScript waits for
 * the window, runs the script and closes the dialog if the script does not. WithPopup does the
 * same through g_search for a box that opens during its trigger. Each global holds one entry, so
 * neither call may be nested in itself.
 */
#include "DialogHarness.h"

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "resource.h"

namespace uitest {
namespace detail {

namespace {
Run* g_run = nullptr;
constexpr INT_PTR kEndedByHarness = 0x7E57;

VOID CALLBACK StartScript(HWND, UINT, UINT_PTR id, DWORD)
{
    Run* run = g_run;
    HWND dialog = run ? run->handle(run->dialog) : nullptr;
    // The modal loop shows the dialog once its queue is first empty; wait for it.
    if (!dialog || !IsWindowVisible(dialog))
        return;
    // Stopped before the script runs: a script that pumps messages would otherwise let the timer
    // start it again.
    KillTimer(nullptr, id);
    run->ran = true;
    run->script(dialog);
    if (!run->endsItself && IsWindow(dialog))
        EndDialog(dialog, kEndedByHarness);
}
}  // namespace

INT_PTR RunModal(Run& run, INT_PTR (*doModal)(void* dialog))
{
    g_run = &run;
    SetTimer(nullptr, 0, 10, &StartScript);
    INT_PTR result = doModal(run.dialog);
    g_run = nullptr;
    EXPECT_TRUE(run.ran) << "the dialog never came up (modal result " << result << ")";
    return result;
}

}  // namespace detail

void Pump(DWORD ms, const std::function<bool()>& done)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from FFFFFFF0 to 10 hex gives
    // 32 ms.
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done())
            return;
        Sleep(5);
    }
}

void Click(HWND dialog, int controlId)
{
    // Returns only after the click is handled, so a button that opens a modal box blocks here
    // until the box closes; WithPopup is for that.
    SendMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

void ChooseModel(HWND dialog, int item)
{
    HWND combo = GetDlgItem(dialog, IDC_PORT_MODEL);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORT_MODEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

namespace {
struct PopupSearch {
    const std::function<void(HWND)>* inspect;
    HWND except;
    DWORD deadline;
    bool found;
};
PopupSearch* g_search = nullptr;

BOOL CALLBACK FindPopup(HWND hwnd, LPARAM)
{
    wchar_t className[32] = {};
    GetClassNameW(hwnd, className, 32);
    if (hwnd != g_search->except && wcscmp(className, L"#32770") == 0 && IsWindowVisible(hwnd)) {
        // Set before inspect, which may pump messages: a tick arriving then sees it and does not
        // search again.
        g_search->found = true;
        (*g_search->inspect)(hwnd);
        return FALSE;
    }
    return TRUE;
}

VOID CALLBACK LookForPopup(HWND, UINT, UINT_PTR id, DWORD)
{
    // A null search means WithPopup has returned; the leftover timer ends itself here.
    if (!g_search || g_search->found) {
        KillTimer(nullptr, id);
        return;
    }
    EnumThreadWindows(GetCurrentThreadId(), &FindPopup, 0);
    if (g_search->found || GetTickCount() > g_search->deadline)
        KillTimer(nullptr, id);
}
}  // namespace

void WithPopup(const std::function<void()>& trigger, const std::function<void(HWND)>& inspect, HWND except, DWORD ms)
{
    PopupSearch search{&inspect, except, GetTickCount() + ms, false};
    g_search = &search;
    // The popup runs its own modal loop inside `trigger`; the timer fires there.
    SetTimer(nullptr, 0, 20, &LookForPopup);
    trigger();
    g_search = nullptr;
}

RECT ChildRect(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    // Maps the rectangle as two points. With the parent's client origin at (100,200) on the
    // screen, a left top of (140,270) becomes (40,70).
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring WindowText(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

std::wstring ExeSibling(const wchar_t* extension)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    *wcsrchr(path, L'.') = L'\0';
    // The text from the last dot on is replaced, so a.exe with "-96.bmp" gives a-96.bmp.
    return std::wstring(path) + extension;
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace uitest
