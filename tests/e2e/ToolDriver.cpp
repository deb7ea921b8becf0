/*
 * Works a dialog of another process through window messages with time limits, and through small
 * blocks of memory allocated in that process where a message takes a pointer. A command follows
 * one path: Click posts the button click, Settle posts a marker behind it and polls until a box,
 * the marker or the end of the window shows up, and Press answers a box and waits for it to close.
 * Settle therefore has to follow its click directly, before anything else is asked of the tool.
 * The window and process handles are taken once, in the constructor, so a ToolWindow serves one
 * run of the tool.
 */
#include "ToolDriver.h"

#include "WindowPicture.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

namespace e2e {

const wchar_t kMainCaption[] = L"Velmora PoE HUB ツール";

namespace {

// The system's class for dialogs. The main window and message boxes share it, so a box is told
// apart by its process and by not being the main handle.
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr DWORD kPollMs = 50;
// Longest text read from a control; the tool's texts are far shorter.
constexpr size_t kMaxTextUnits = 4096;
// Room for one list item's text, in UTF-16 units.
constexpr int kItemTextUnits = 512;

// False also when the window has just gone, as GetClassNameW then returns 0. A class name cut to
// fit the buffer cannot equal the short names compared here.
bool IsClass(HWND hwnd, const wchar_t* name)
{
    wchar_t className[64] = {};
    return GetClassNameW(hwnd, className, 64) > 0 && std::wcscmp(className, name) == 0;
}

// For top-level windows: GetWindowTextW does not fetch the text of a control in another process,
// which is why controls go through ReadControlText. Texts beyond 255 units are cut.
std::wstring Caption(HWND hwnd)
{
    wchar_t text[256] = {};
    int length = GetWindowTextW(hwnd, text, 256);
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// Tests the window's own bits, all of which must be set. For WS_VISIBLE this differs from
// IsWindowVisible, which also wants visible parents: a button in a box that is still hidden counts
// here.
bool HasStyle(HWND hwnd, DWORD style)
{
    return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & style) == style;
}

// Memory lent in another process, for messages whose argument is a pointer:
// only window messages with texts are carried across processes.
class RemoteMemory {
public:
    // The process handle is borrowed and must outlive this object, since the destructor frees the
    // block through it. With a null handle or a failed allocation the object stays usable, but
    // Valid, Write and Read give false.
    RemoteMemory(HANDLE process, size_t size) : m_process(process), m_size(size)
    {
        if (process)
            m_address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteMemory()
    {
        if (m_address)
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool Valid() const { return m_address != nullptr; }
    // The result is an address in the other process: it may be passed in a message or to the copy
    // functions, but not dereferenced here.
    void* At(size_t offset) const { return static_cast<char*>(m_address) + offset; }

    bool Write(size_t offset, const void* data, size_t count)
    {
        // The offset is tested first so that the subtraction cannot wrap. With a size of 4 and an
        // offset of 4, a count of 1 is refused because 1 > 0.
        if (!m_address || offset > m_size || count > m_size - offset) return false;
        SIZE_T written = 0;
        return WriteProcessMemory(m_process, At(offset), data, count, &written) && written == count;
    }
    bool Read(size_t offset, void* data, size_t count)
    {
        if (!m_address || offset > m_size || count > m_size - offset) return false;
        SIZE_T read = 0;
        return ReadProcessMemory(m_process, At(offset), data, count, &read) && read == count;
    }

private:
    HANDLE m_process;
    size_t m_size;
    void* m_address = nullptr;
};

struct MainSearch {
    DWORD pid;
    HWND found;
};

// Returning FALSE ends the enumeration and makes EnumWindows itself return FALSE, so callers judge
// by `found` and not by that return value.
BOOL CALLBACK FindMain(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<MainSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if ((search->pid == 0 || pid == search->pid) && IsWindowVisible(hwnd) && IsClass(hwnd, kDialogClass) &&
        Caption(hwnd) == kMainCaption) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct BoxSearch {
    DWORD pid;
    HWND main;
    HWND found;
};

BOOL CALLBACK FindOtherDialog(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Hidden ones count: a box exists, and may already run its modal loop,
    // before it is first shown.
    if (pid == search->pid && hwnd != search->main && IsClass(hwnd, kDialogClass)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectButton(HWND hwnd, LPARAM param)
{
    auto* buttons = reinterpret_cast<std::vector<int>*>(param);
    if (IsClass(hwnd, L"Button") && HasStyle(hwnd, WS_VISIBLE))
        buttons->push_back(GetDlgCtrlID(hwnd));
    return TRUE;
}

}  // namespace

// Looks before it tests the deadline, so a timeout of 0 still makes one search.
HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MainSearch search{pid, nullptr};
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(kPollMs);
    }
}

// If the process cannot be opened, m_process stays null: clicks, texts and counts still work,
// while ReadAddress and ReadRows return false.
ToolWindow::ToolWindow(HWND main) : m_main(main), m_list(GetDlgItem(main, IDC_STATUS_LIST))
{
    GetWindowThreadProcessId(main, &m_pid);
    // VM_OPERATION is needed to allocate and free the lent block, VM_READ and VM_WRITE to copy out
    // of and into it.
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                            FALSE, m_pid);
}

ToolWindow::~ToolWindow()
{
    if (m_process)
        CloseHandle(m_process);
}

// Returns whether the message was answered in time, not whether the control did what was asked;
// that is in `*result`, which callers must check themselves where it matters.
bool ToolWindow::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs)
{
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, timeoutMs, result ? result : &ignored) != 0;
}

bool ToolWindow::SetAddress(const wchar_t* dotted)
{
    unsigned parts[4] = {};
    wchar_t rest = 0;
    if (std::swscanf(dotted, L"%u.%u.%u.%u%lc", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4)
        return false;
    for (unsigned part : parts)
        if (part > 255) return false;
    LPARAM address = MAKEIPADDRESS(parts[0], parts[1], parts[2], parts[3]);
    return Send(GetDlgItem(m_main, IDC_IP_ADDRESS), IPM_SETADDRESS, 0, address, nullptr);
}

bool ToolWindow::ReadAddress(std::wstring& dotted)
{
    dotted.clear();
    RemoteMemory memory(m_process, sizeof(DWORD));
    DWORD address = 0;
    // Also the check that the block was allocated: without it the control would be handed a null
    // address.
    if (!memory.Write(0, &address, sizeof address)) return false;
    // The message's own result, the number of fields filled in, is not looked at, so a partly
    // blank control still yields four numbers.
    if (!Send(GetDlgItem(m_main, IDC_IP_ADDRESS), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(memory.At(0)), nullptr))
        return false;
    if (!memory.Read(0, &address, sizeof address)) return false;
    wchar_t text[16];
    std::swprintf(text, 16, L"%u.%u.%u.%u", FIRST_IPADDRESS(address), SECOND_IPADDRESS(address),
                  THIRD_IPADDRESS(address), FOURTH_IPADDRESS(address));
    dotted = text;
    return true;
}

// Windows copies the string of WM_SETTEXT into the other process, so a local pointer will do. A
// zero result means the control refused the text.
bool ToolWindow::SetText(int controlId, const std::wstring& text)
{
    DWORD_PTR result = 0;
    return Send(GetDlgItem(m_main, controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &result) &&
           result != 0;
}

static bool ReadControlText(HWND control, std::wstring& text, DWORD timeoutMs)
{
    text.clear();
    if (!control) return false;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length)) return false;
    // Leaves room for the terminator: a length of 5000 becomes 4095, and the buffer 4096 units.
    if (length >= kMaxTextUnits) length = kMaxTextUnits - 1;
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_NORMAL, timeoutMs, &copied))
        return false;
    // The text may change between the two messages, so the end is taken from the buffer itself and
    // not from the length reported earlier.
    buffer.back() = L'\0';
    text.assign(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    return true;
}

bool ToolWindow::ReadText(int controlId, std::wstring& text)
{
    return ReadControlText(GetDlgItem(m_main, controlId), text, 2000);
}

bool ToolWindow::ChooseModel(int item)
{
    HWND combo = GetDlgItem(m_main, IDC_PORT_MODEL);
    DWORD_PTR selected = 0;
    // An index beyond the list is answered with CB_ERR, which does not match the item asked for.
    if (!Send(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0, &selected) ||
        static_cast<int>(selected) != item)
        return false;
    // A choice in the dropped-down list notifies the dialog; a selection
    // set by message does not, so the notification is sent as the list would.
    return Send(m_main, WM_COMMAND, MAKEWPARAM(IDC_PORT_MODEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo),
                nullptr);
}

// Relies on the port buttons having consecutive IDs: port 5 is IDC_PORT1 + 4. The state is read
// back, so a click that did not take effect gives false.
bool ToolWindow::ChoosePort(int port)
{
    if (port < 1 || port > 24) return false;
    // A radio button's click opens nothing, so it can be sent.
    return Send(GetDlgItem(m_main, IDC_PORT1 + port - 1), BM_CLICK, 0, 0, nullptr) && CheckedPort() == port;
}

// Gives 0 when no button is checked; a button that does not answer counts as unchecked.
int ToolWindow::CheckedPort()
{
    for (int port = 1; port <= 24; ++port) {
        DWORD_PTR state = 0;
        if (Send(GetDlgItem(m_main, IDC_PORT1 + port - 1), BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED)
            return port;
    }
    return 0;
}

void ToolWindow::Click(int controlId)
{
    PostMessageW(GetDlgItem(m_main, controlId), BM_CLICK, 0, 0);
}

// Leaves `box` untouched when there is none. Once a box is found the result is true, even if it
// closes or stays hidden during the wait below.
bool ToolWindow::FindBox(Box& box)
{
    BoxSearch search{m_pid, m_main, nullptr};
    EnumWindows(FindOtherDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;

    // CollectButton appends, so the buttons of an earlier box have to be dropped first.
    box = Box{};
    box.hwnd = search.found;
    // The box gets its text while it is set up and is shown when its modal
    // loop first idles: read it once it is shown.
    const ULONGLONG deadline = GetTickCount64() + 3000;
    while (IsWindow(box.hwnd) && !IsWindowVisible(box.hwnd) && GetTickCount64() < deadline)
        Sleep(20);
    box.title = Caption(box.hwnd);
    ReadControlText(GetDlgItem(box.hwnd, kMessageBoxTextId), box.text, 2000);
    EnumChildWindows(box.hwnd, CollectButton, reinterpret_cast<LPARAM>(&box.buttons));
    return true;
}

Outcome ToolWindow::Settle(DWORD timeoutMs)
{
    // The marker: a hover time posted to the list after the command's click.
    // The tool's thread takes posted messages in order, so once the list
    // reports it, the click has been handled, either to its end or up to a
    // box whose modal loop took the marker. The hover time changes nothing
    // that the operator sees.
    const DWORD token = 0x7E000 + (++m_marker & 0xFFF);
    PostMessageW(m_list, LVM_SETHOVERTIME, 0, token);

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    Outcome outcome;
    for (;;) {
        if (!IsWindow(m_main)) {
            outcome.kind = Outcome::kGone;
            return outcome;
        }
        // Comes before the marker test, because a box that is already up answers the question
        // without waiting for the list.
        if (FindBox(outcome.box)) {
            outcome.kind = Outcome::kBox;
            return outcome;
        }
        DWORD_PTR hoverTime = 0;
        // The short limit keeps a busy tool from holding up this loop, so the window, box and
        // deadline checks keep running.
        if (Send(m_list, LVM_GETHOVERTIME, 0, 0, &hoverTime, 200) && hoverTime == token) {
            // A box may have opened after the check above, and its modal loop may have handled the
            // marker. Without this second look such a command would be reported as done.
            outcome.kind = FindBox(outcome.box) ? Outcome::kBox : Outcome::kDone;
            return outcome;
        }
        if (GetTickCount64() >= deadline) {
            outcome.kind = Outcome::kTimedOut;
            return outcome;
        }
        Sleep(kPollMs);
    }
}

Outcome ToolWindow::ClickAndSettle(int controlId, DWORD timeoutMs)
{
    Click(controlId);
    return Settle(timeoutMs);
}

// False when the box has no such button or is still there at the deadline. It does not wait for
// the command behind the box; call Settle for that.
bool ToolWindow::Press(const Box& box, int buttonId, DWORD timeoutMs)
{
    HWND button = GetDlgItem(box.hwnd, buttonId);
    if (!button) return false;
    PostMessageW(button, BM_CLICK, 0, 0);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (IsWindow(box.hwnd)) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
    return true;
}

// Gives -1 when the list does not answer, to keep that apart from an empty list.
int ToolWindow::RowCount()
{
    DWORD_PTR count = 0;
    if (!Send(m_list, LVM_GETITEMCOUNT, 0, 0, &count)) return -1;
    return static_cast<int>(count);
}

// The lent block holds an LVITEMW followed by the text buffer. The structure is written in this
// build's layout, so both processes must have the same bitness. On a failure midway `rows` keeps
// the rows completed so far.
bool ToolWindow::ReadRows(std::vector<Row>& rows)
{
    rows.clear();
    const int count = RowCount();
    if (count < 0) return false;
    RemoteMemory memory(m_process, sizeof(LVITEMW) + kItemTextUnits * sizeof(wchar_t));
    if (!memory.Valid()) return false;
    wchar_t* remoteText = static_cast<wchar_t*>(memory.At(sizeof(LVITEMW)));

    for (int row = 0; row < count; ++row) {
        std::wstring columns[3];
        for (int column = 0; column < 3; ++column) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iSubItem = column;
            // Must be the address in the tool's process, since the list writes there.
            item.pszText = remoteText;
            item.cchTextMax = kItemTextUnits;
            // Empties the text buffer before each request, so that a cell for which the list
            // writes nothing does not show the previous cell's text.
            const wchar_t nothing = L'\0';
            if (!memory.Write(0, &item, sizeof item) || !memory.Write(sizeof item, &nothing, sizeof nothing))
                return false;
            if (!Send(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.At(0)),
                      nullptr))
                return false;
            wchar_t text[kItemTextUnits];
            if (!memory.Read(sizeof item, text, sizeof text)) return false;
            text[kItemTextUnits - 1] = L'\0';
            columns[column] = text;
        }
        rows.push_back(Row{columns[0], columns[1], columns[2]});
    }
    return true;
}

bool ToolWindow::SaveBitmap(const std::wstring& path)
{
    return SaveWindowBitmap(m_main, path);
}

// The click, the closing of the question and the end of the window are given `timeoutMs`
// separately, so the whole may take about three times as long. `problem` is empty on success.
bool ToolWindow::Exit(DWORD timeoutMs, std::wstring& problem)
{
    problem.clear();
    Outcome question = ClickAndSettle(IDCANCEL, timeoutMs);
    if (question.kind != Outcome::kBox) {
        problem = L"no exit question appeared";
        return false;
    }
    // OK is pressed only on exactly this question; another box, such as an error message, is left
    // open and reported.
    if (question.box.title != L"確 認" || question.box.text != L"アプリケーションを終了しますか？") {
        problem = L"unexpected box: [" + question.box.title + L"] " + question.box.text;
        return false;
    }
    if (!Press(question.box, IDOK, timeoutMs)) {
        problem = L"the exit question did not close";
        return false;
    }
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (IsWindow(m_main)) {
        if (GetTickCount64() >= deadline) {
            problem = L"the main window stayed after the exit question";
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

}  // namespace e2e
