/*
 * Moves UTF-8 text out to the standard streams, reads single lines back in, and turns Ctrl+C into
 * an event that running code can poll. Whether a handle is a console picks the path: UTF-16
 * console calls, or a byte loop after an optional code page conversion. Out and Err keep the
 * redirected code page that WriteTextInShellCodePage sets. InstallInterruptHandler has to run
 * before Interrupted or SleepUnlessInterrupted can notice a key press.
 */
#include "Console.h"

#include <vector>

#include "CodePageText.h"
#include "Utf8.h"

namespace base {

namespace {

// Null until InstallInterruptHandler runs, which both waiting functions test for.
HANDLE g_stop = nullptr;

BOOL WINAPI OnControl(DWORD type)
{
    // FALSE hands other events, such as closing the console window, to the next handler.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    SetEvent(g_stop);
    return TRUE;
}

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, and that failure is the test.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

OutputStream::OutputStream(DWORD which) : m_handle(GetStdHandle(which)), m_console(IsConsoleHandle(m_handle)) {}

bool OutputStream::Write(const std::string& utf8) const
{
    // A process started without the stream (no handle at all) has nobody
    // to read it: that is not a failure to write.
    if (utf8.empty() || m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return true;
    if (m_console) {
        std::wstring wide = utf8::ToWide(utf8);
        DWORD written = 0;
        // The count is in UTF-16 units, so it is compared with the converted text, not with the
        // UTF-8 size.
        return WriteConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
               written == wide.size();
    }
    if (m_codePage == CP_UTF8)
        return WriteBytes(utf8);
    return WriteBytes(ToCodePage(utf8, m_codePage, Unheld::kQuestionMark));
}

bool OutputStream::WriteBytes(std::string_view bytes) const
{
    if (bytes.empty() || m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return true;
    const char* at = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
        DWORD written = 0;
        // A pipe may take part of the bytes, so the loop goes on from there; success with zero
        // bytes counts as failure, or the loop would never end.
        if (!WriteFile(m_handle, at, left, &written, nullptr) || written == 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

UINT ShellCodePage()
{
    UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetOEMCP();
}

void WriteTextInShellCodePage()
{
    Out().SetRedirectedCodePage(ShellCodePage());
    Err().SetRedirectedCodePage(ShellCodePage());
}

OutputStream& Out()
{
    // The handle is looked up once, on the first call; a later SetStdHandle does not reach this
    // stream.
    static OutputStream stream(STD_OUTPUT_HANDLE);
    return stream;
}

OutputStream& Err()
{
    static OutputStream stream(STD_ERROR_HANDLE);
    return stream;
}

bool InputIsConsole()
{
    return IsConsoleHandle(GetStdHandle(STD_INPUT_HANDLE));
}

bool ReadInputLine(wchar_t* line, size_t size, bool secret, size_t* units)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    line[0] = L'\0';
    if (IsConsoleHandle(input)) {
        DWORD mode = 0;
        GetConsoleMode(input, &mode);
        if (secret)
            SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
        DWORD read = 0;
        BOOL ok = ReadConsoleW(input, line, static_cast<DWORD>(size - 1), &read, nullptr);
        if (secret) {
            SetConsoleMode(input, mode);
            Err().Write("\n");  // the Enter that was not echoed
        }
        if (!ok || read == 0)
            return false;
        line[read] = L'\0';
        wchar_t* end = wcspbrk(line, L"\r\n");
        // A full buffer without a line break means a longer line. With size 8, seven units are
        // read: "abcdef" and its "\r" fit, "abcdefg" is refused.
        if (end == nullptr && read == size - 1)
            return false;
        if (end)
            *end = L'\0';
        if (units)
            *units = end ? static_cast<size_t>(end - line) : read;
        return true;
    }

    // Byte by byte, so that nothing after the line is taken from the stream.
    size_t length = 0;
    std::vector<char> bytes;
    bytes.reserve(size);
    bool ended = false;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, nullptr) && read == 1) {
        // Set before the newline test, so an empty line succeeds and only an input already at its
        // end gives false.
        ended = true;
        if (c == '\n')
            break;
        // Three UTF-8 bytes make at least one unit: with size 8, 24 bytes need 8 units or more,
        // and only 7 fit beside the zero.
        if (bytes.size() >= size * 3)
            break;
        bytes.push_back(c);
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    bool fits = ended;
    if (fits && !bytes.empty()) {
        fits = utf8::ToWide(std::string_view(bytes.data(), bytes.size()), line, size);
        if (fits) {
            // Measured by a second call because ToWide returns only success, and wcslen would stop
            // at a NUL inside the line.
            length = static_cast<size_t>(
                MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0));
        } else {
            int converted = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), line,
                                                static_cast<int>(size - 1));
            fits = converted > 0;
            line[fits ? converted : 0] = L'\0';
            length = fits ? static_cast<size_t>(converted) : 0;
        }
    }
    if (units)
        *units = fits ? length : 0;
    SecureZeroMemory(bytes.data(), bytes.capacity());
    return fits;
}

void InstallInterruptHandler()
{
    // Manual reset: a wait does not clear the event, so one Ctrl+C stays visible to each later
    // check. It is created before the handler that sets it is registered.
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A process started in a new process group ignores Ctrl+C until it asks
    // for it again; the handler below is meant to see it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Interrupted()
{
    return g_stop != nullptr && WaitForSingleObject(g_stop, 0) == WAIT_OBJECT_0;
}

bool SleepUnlessInterrupted(DWORD ms)
{
    if (g_stop == nullptr) {
        Sleep(ms);
        return true;
    }
    return WaitForSingleObject(g_stop, ms) != WAIT_OBJECT_0;
}

}  // namespace base
