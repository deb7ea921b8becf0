/*
 * Finds, reads and operates windows of another process through window messages. Top-level windows
 * are found by enumeration with a filter, and Window then addresses a window's controls by ID,
 * with a timeout on each message it sends. Messages that carry a pointer Windows does not
 * translate between processes go through RemoteMemory: write the argument there, send its address,
 * read the answer back. Commands that may open a modal box are posted by Click, and Settle then
 * polls until the window is gone, a box is up, the posted marker has been handled or time runs
 * out.
 */
#include "WindowDriver.h"

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

namespace driver {

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr DWORD kPollMs = 50;
// Longest text read from a control; the tool's texts are far shorter.
constexpr size_t kMaxTextUnits = 4096;
// Room for one list cell's text, in UTF-16 units.
constexpr int kCellUnits = 512;

DWORD ProcessOf(HWND hwnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

bool IsClass(HWND hwnd, const wchar_t* name)
{
    wchar_t className[64] = {};
    return GetClassNameW(hwnd, className, 64) > 0 && std::wcscmp(className, name) == 0;
}

// GetWindowTextW takes another process's top-level caption from what the system has stored,
// without sending a message, so a busy target cannot hold up the search. The caption is cut at 255
// units.
std::wstring Caption(HWND hwnd)
{
    wchar_t text[256] = {};
    const int length = GetWindowTextW(hwnd, text, 256);
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

bool Matches(HWND hwnd, const WindowMatch& match)
{
    // The cheap tests first: this runs on every poll of a timed start.
    if (hwnd == match.except)
        return false;
    // A zero or null field in `match` switches its test off, here and in the tests below.
    if (match.pid && ProcessOf(hwnd) != match.pid)
        return false;
    if (match.shownOnly && !IsWindowVisible(hwnd))
        return false;
    if (match.owner && GetWindow(hwnd, GW_OWNER) != match.owner)
        return false;
    if (match.className && !IsClass(hwnd, match.className))
        return false;
    if (match.title) {
        const std::wstring caption = Caption(hwnd);
        const size_t length = std::wcslen(match.title);
        // A prefix test unless `wholeTitle` is set: title "AB" accepts the caption "ABC", but with
        // `wholeTitle` the sizes 3 and 2 differ and it is refused. A caption shorter than the
        // title fails the compare.
        if (caption.compare(0, length, match.title) != 0 || (match.wholeTitle && caption.size() != length))
            return false;
    }
    return true;
}

struct Search {
    const WindowMatch* match;
    HWND found;
};

BOOL CALLBACK FindMatch(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    if (!Matches(hwnd, *search->match))
        return TRUE;
    search->found = hwnd;
    // FALSE ends the enumeration, so the first match in EnumWindows order is the one returned.
    return FALSE;
}

BOOL CALLBACK CollectButton(HWND hwnd, LPARAM param)
{
    auto* buttons = reinterpret_cast<std::vector<int>*>(param);
    // Tests the button's own style bit, as IsWindowVisible would also say no for a visible button
    // whose box is still hidden.
    if (IsClass(hwnd, L"Button") && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE))
        buttons->push_back(GetDlgCtrlID(hwnd));
    return TRUE;
}

bool WaitUntil(DWORD timeoutMs, bool (*done)(HWND), HWND hwnd)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The condition is tested before the deadline, so even a timeout of 0 gets one look.
    while (!done(hwnd)) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// Memory lent in another process, for messages whose argument is a pointer.
class RemoteMemory {
public:
    // With a null process or a failed allocation the address stays null: Valid() is then false and
    // Write and Read refuse. The handle is borrowed and must stay open until the destructor has
    // run.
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
    // An address in the other process: it may be passed in a message but not dereferenced here. No
    // check is made on it.
    void* At(size_t offset) const { return static_cast<char*>(m_address) + offset; }

    bool Write(size_t offset, const void* data, size_t count)
    {
        // Written as a subtraction so that a huge `count` cannot wrap the sum. With a size of 4
        // and an offset of 4 nothing is left, and a count of 1 is refused. The first test on
        // `offset` keeps the subtraction from going below zero.
        if (!m_address || offset > m_size || count > m_size - offset)
            return false;
        SIZE_T written = 0;
        return WriteProcessMemory(m_process, At(offset), data, count, &written) && written == count;
    }
    bool Read(size_t offset, void* data, size_t count)
    {
        if (!m_address || offset > m_size || count > m_size - offset)
            return false;
        SIZE_T read = 0;
        return ReadProcessMemory(m_process, At(offset), data, count, &read) && read == count;
    }

private:
    HANDLE m_process;
    size_t m_size;
    void* m_address = nullptr;
};

// One list cell through lent memory: the item record, then room for its text.
bool ReadCell(RemoteMemory& memory, HWND list, int row, int column, std::wstring& text)
{
    text.clear();
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iSubItem = column;
    // The list view follows this pointer in its own process, so it must point into the lent block,
    // just behind the record. The record has this program's LVITEMW layout, so both processes need
    // the same pointer size.
    item.pszText = static_cast<wchar_t*>(memory.At(sizeof item));
    item.cchTextMax = kCellUnits;
    const wchar_t nothing = L'\0';
    // The text room is emptied for each cell because ReadListRows reuses the block: if the control
    // writes nothing, the cell reads as empty and not as the text of the cell before.
    if (!memory.Write(0, &item, sizeof item) || !memory.Write(sizeof item, &nothing, sizeof nothing))
        return false;
    DWORD_PTR units = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.At(0)),
                             SMTO_NORMAL, kSendMs, &units))
        return false;
    wchar_t buffer[kCellUnits];
    if (!memory.Read(sizeof item, buffer, sizeof buffer))
        return false;
    // Ends the text whatever was read back, so a cell gives at most 511 units.
    buffer[kCellUnits - 1] = L'\0';
    text = buffer;
    return true;
}

constexpr size_t kCellMemory = sizeof(LVITEMW) + kCellUnits * sizeof(wchar_t);

}  // namespace

HWND FindTopWindow(const WindowMatch& match)
{
    Search search{&match, nullptr};
    EnumWindows(FindMatch, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopWindow(const WindowMatch& match, DWORD timeoutMs, DWORD pollMs, HANDLE process)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The process is looked at on turns 0, 64, 128 and so on. With a poll of 50 ms that is about
    // every 3.2 s, so the end of the process can be noticed that much late; the deadline is tested
    // on every turn.
    for (unsigned polls = 0;; ++polls) {
        if (HWND found = FindTopWindow(match))
            return found;
        // The end check is one more server call: not on every turn of a tight loop.
        if (process && polls % 64 == 0 && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            return nullptr;
        if (GetTickCount64() >= deadline)
            return nullptr;
        if (pollMs)
            Sleep(pollMs);
    }
}

namespace {

struct BoxSearch {
    DWORD pid;
    // Borrowed from the caller of FindBox, which is enough because EnumWindows returns before the
    // list goes away.
    const std::vector<HWND>* except;
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindBoxExcept(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    for (HWND other : *search->except)
        if (hwnd == other)
            return TRUE;
    if (ProcessOf(hwnd) != search->pid || !IsClass(hwnd, kDialogClass))
        return TRUE;
    // A null owner accepts a dialog of any owner.
    if (search->owner && GetWindow(hwnd, GW_OWNER) != search->owner)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

HWND FindBox(DWORD pid, const std::vector<HWND>& except, HWND owner)
{
    BoxSearch search{pid, &except, owner, nullptr};
    EnumWindows(FindBoxExcept, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Window::FindOwnBox() const
{
    // Both ways leave out the window itself and keep to `m_boxOwner`; the list is built only when
    // there are further windows to leave out.
    if (m_notBoxes.empty())
        return FindBox(m_pid, m_hwnd, m_boxOwner);
    std::vector<HWND> except = m_notBoxes;
    except.push_back(m_hwnd);
    return FindBox(m_pid, except, m_boxOwner);
}

HWND FindBox(DWORD pid, HWND except, HWND owner)
{
    WindowMatch match;
    match.pid = pid;
    match.className = kDialogClass;
    match.owner = owner;
    match.except = except;
    // A box still being set up is hidden, and it has to be found already then; ReadBox does the
    // waiting until it is shown.
    match.shownOnly = false;
    return FindTopWindow(match);
}

// Sends WM_GETTEXT itself because GetWindowTextW cannot read a control's text in another process.
// The timeout holds for each of the two messages, so a call can take twice as long.
bool ReadWindowText(HWND hwnd, std::wstring& text, DWORD timeoutMs)
{
    text.clear();
    if (!hwnd)
        return false;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length))
        return false;
    // A reported length of 4096 or more becomes 4095, which with the terminator fills 4096 units;
    // the rest of the text is cut off.
    if (length >= kMaxTextUnits)
        length = kMaxTextUnits - 1;
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                             timeoutMs, &copied))
        return false;
    buffer.back() = L'\0';
    text.assign(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    return true;
}

bool ReadBox(HWND hwnd, Box& box)
{
    box = Box{};
    box.hwnd = hwnd;
    // The box gets its text while it is set up and is shown when its modal
    // loop first idles; Wine positions it before it sets the text.
    WaitUntil(
        3000, [](HWND h) { return !IsWindow(h) || IsWindowVisible(h) != FALSE; }, hwnd);
    // The wait also ends when the box is destroyed, hence this second test. A box still hidden
    // after 3 s is read all the same.
    if (!IsWindow(hwnd))
        return false;
    box.title = Caption(hwnd);
    HWND textControl = GetDlgItem(hwnd, kMessageBoxTextId);
    const ULONGLONG deadline = GetTickCount64() + 1000;
    // Empty text is retried for up to a second, as it may not have been set yet. A dialog without
    // this text control ends the loop at once, because ReadWindowText refuses a null handle; the
    // box then counts as read, with empty text.
    while (ReadWindowText(textControl, box.text) && box.text.empty() && GetTickCount64() < deadline)
        Sleep(20);
    EnumChildWindows(hwnd, CollectButton, reinterpret_cast<LPARAM>(&box.buttons));
    return true;
}

bool PressBoxButton(const Box& box, int buttonId, DWORD timeoutMs)
{
    HWND button = GetDlgItem(box.hwnd, buttonId);
    if (!button)
        return false;
    // Posted: the box's own modal loop takes it.
    PostMessageW(button, BM_CLICK, 0, 0);
    return WaitForWindowGone(box.hwnd, timeoutMs);
}

bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs)
{
    return WaitUntil(
        timeoutMs, [](HWND h) { return !IsWindow(h); }, hwnd);
}

Window::Window(HWND hwnd) : m_hwnd(hwnd), m_pid(ProcessOf(hwnd))
{
    // The VM rights serve RemoteMemory. If the process cannot be opened, the calls that need lent
    // memory fail, while those that only send or post messages still work.
    m_process.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                                FALSE, m_pid));
}

// True means only that the message was answered in time. Whether the control accepted it is in
// `result`, which callers must test themselves where it matters.
bool Window::Send(int id, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs)
{
    HWND control = Control(id);
    if (!control)
        return false;
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(control, message, wParam, lParam, SMTO_NORMAL, timeoutMs, result ? result : &ignored) !=
           0;
}

bool Window::SetText(int id, const std::wstring& text)
{
    DWORD_PTR result = 0;
    // Windows copies the text of WM_SETTEXT across processes itself, so a local pointer will do
    // here.
    return Send(id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &result) && result != 0;
}

bool Window::ReadText(int id, std::wstring& text)
{
    return ReadWindowText(Control(id), text);
}

bool Window::SetIpAddress(int id, const wchar_t* dotted)
{
    unsigned parts[4] = {};
    wchar_t rest = 0;
    if (std::swscanf(dotted, L"%u.%u.%u.%u%lc", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4)
        return false;
    for (unsigned part : parts)
        if (part > 255)
            return false;
    return Send(id, IPM_SETADDRESS, 0, MAKEIPADDRESS(parts[0], parts[1], parts[2], parts[3]));
}

bool Window::ReadIpAddress(int id, std::wstring& dotted)
{
    dotted.clear();
    RemoteMemory memory(m_process.get(), sizeof(DWORD));
    DWORD address = 0;
    if (!memory.Write(0, &address, sizeof address))
        return false;
    if (!Send(id, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(memory.At(0))))
        return false;
    if (!memory.Read(0, &address, sizeof address))
        return false;
    wchar_t text[16];
    std::swprintf(text, 16, L"%u.%u.%u.%u", FIRST_IPADDRESS(address), SECOND_IPADDRESS(address),
                  THIRD_IPADDRESS(address), FOURTH_IPADDRESS(address));
    dotted = text;
    return true;
}

bool Window::ChooseComboItem(int id, int item)
{
    DWORD_PTR selected = 0;
    // The combo box answers with the item it selected, or with CB_ERR (-1) when there is no such
    // item.
    if (!Send(id, CB_SETCURSEL, static_cast<WPARAM>(item), 0, &selected) || static_cast<int>(selected) != item)
        return false;
    DWORD_PTR ignored = 0;
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // sent by hand. Without it the list would show the item but the dialog would not react.
    return SendMessageTimeoutW(m_hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Control(id)),
                               SMTO_NORMAL, kSendMs, &ignored) != 0;
}

bool Window::IsChecked(int id)
{
    DWORD_PTR state = 0;
    return Send(id, BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

bool Window::ClickNow(int id, DWORD timeoutMs)
{
    // Returns once the click has been handled. For a button that opens a modal box use Click,
    // since this would wait out its timeout.
    return Send(id, BM_CLICK, 0, 0, nullptr, timeoutMs);
}

void Window::Click(int id)
{
    PostMessageW(Control(id), BM_CLICK, 0, 0);
}

Outcome Window::Settle(int markerList, DWORD timeoutMs)
{
    // The marker: a hover time posted to a list view after the click. The
    // window's thread takes posted messages in order, so once the list
    // reports it, the click has been handled, either to its end or up to a
    // box whose modal loop took the marker. The hover time changes nothing
    // that the operator sees.
    const DWORD token = PostMarker(markerList);

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    Outcome outcome;
    for (;;) {
        // Tested first, as a destroyed window can neither own a box nor answer for the marker.
        if (!IsWindow(m_hwnd)) {
            outcome.kind = Outcome::kGone;
            return outcome;
        }
        if (HWND box = FindOwnBox(); box && ReadBox(box, outcome.box)) {
            outcome.kind = Outcome::kBox;
            return outcome;
        }
        if (MarkerHandled(markerList, token)) {
            // A second look is needed: a box may open after the look above, and its modal loop
            // then handles the marker. Without it, that click would be reported as done with the
            // box still open.
            HWND box = FindOwnBox();
            outcome.kind = box && ReadBox(box, outcome.box) ? Outcome::kBox : Outcome::kDone;
            return outcome;
        }
        // Tested last, so a timeout of 0 still gets one full round of checks.
        if (GetTickCount64() >= deadline) {
            outcome.kind = Outcome::kTimedOut;
            return outcome;
        }
        Sleep(kPollMs);
    }
}

DWORD Window::PostMarker(int markerList)
{
    // Tokens run from 0x7E000 to 0x7EFFF and repeat after 4096 posts. Neighbouring ones differ, so
    // the hover time left by the previous marker is not taken for this one.
    const DWORD token = 0x7E000 + (++m_marker & 0xFFF);
    PostMessageW(Control(markerList), LVM_SETHOVERTIME, 0, token);
    return token;
}

bool Window::MarkerHandled(int markerList, DWORD token, DWORD timeoutMs)
{
    DWORD_PTR hoverTime = 0;
    // No answer in time counts as not handled yet, and Settle simply asks again.
    return Send(markerList, LVM_GETHOVERTIME, 0, 0, &hoverTime, timeoutMs) && hoverTime == token;
}

int Window::ListRowCount(int id)
{
    DWORD_PTR count = 0;
    // -1 marks a failure, as 0 is a valid count for an empty list.
    return Send(id, LVM_GETITEMCOUNT, 0, 0, &count) ? static_cast<int>(count) : -1;
}

int Window::ListColumnCount(int id)
{
    DWORD_PTR header = 0;
    if (!Send(id, LVM_GETHEADER, 0, 0, &header) || !header)
        return -1;
    DWORD_PTR count = 0;
    // The header is a window of its own, and its handle is valid in this process too, so it can be
    // asked directly.
    if (!SendMessageTimeoutW(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kSendMs, &count))
        return -1;
    return static_cast<int>(static_cast<LONG_PTR>(count));
}

bool Window::ReadListCell(int id, int row, int column, std::wstring& text)
{
    RemoteMemory memory(m_process.get(), kCellMemory);
    return ReadCell(memory, Control(id), row, column, text);
}

bool Window::ReadListRows(int id, std::vector<std::vector<std::wstring>>& rows)
{
    rows.clear();
    const int count = ListRowCount(id);
    const int columns = ListColumnCount(id);
    if (count < 0 || columns < 0)
        return false;
    // One block serves all cells, which spares an allocation in the other process for each of
    // them.
    RemoteMemory memory(m_process.get(), kCellMemory);
    if (!memory.Valid())
        return false;
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column)
            if (!ReadCell(memory, Control(id), row, column, cells[static_cast<size_t>(column)]))
                return false;
        // Only complete rows are added; if a later cell fails, `rows` keeps those before it.
        rows.push_back(std::move(cells));
    }
    return true;
}

bool Window::SelectListRow(int id, int row)
{
    RemoteMemory memory(m_process.get(), sizeof(LVITEMW));
    LVITEMW item{};
    // The mask names the bits to change and `state` is still 0, so this first message clears both.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Row -1 clears every row's selection first.
    if (!memory.Write(0, &item, sizeof item) ||
        !Send(id, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(memory.At(0))))
        return false;
    // The same mask now sets both bits, on one row only. The record must be written again, as the
    // list view reads the lent copy.
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    DWORD_PTR done = 0;
    return memory.Write(0, &item, sizeof item) &&
           Send(id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.At(0)), &done) &&
           done != 0;
}

bool Window::ReadStatusPart(int id, int part, std::wstring& text)
{
    text.clear();
    // SB_GETTEXT takes no size: the room is the longest text read here, and
    // a longer part is refused rather than let overrun the lent memory.
    DWORD_PTR length = 0;
    // The low word of the answer is the length; the high word tells how the part is drawn. At most
    // 4095 units pass, which with the terminator just fill the 4096 lent below.
    if (!Send(id, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0, &length) || LOWORD(length) >= kMaxTextUnits)
        return false;
    RemoteMemory memory(m_process.get(), kMaxTextUnits * sizeof(wchar_t));
    std::vector<wchar_t> buffer(kMaxTextUnits, L'\0');
    if (!memory.Write(0, buffer.data(), buffer.size() * sizeof(wchar_t)) ||
        !Send(id, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(memory.At(0))) ||
        !memory.Read(0, buffer.data(), buffer.size() * sizeof(wchar_t)))
        return false;
    buffer.back() = L'\0';
    text.assign(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    return true;
}

}  // namespace driver
