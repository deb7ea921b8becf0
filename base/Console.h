// A console program's standard streams and its Ctrl+C (the command-line
// program and the agent). Text is kept as UTF-8 inside the program; a console
// gets it as UTF-16 (WriteConsoleW), so Japanese shows whatever the console's
// code page; a redirected stream gets the UTF-8 bytes, or, once told, the
// bytes of the console's output code page (for text that a shell decodes with
// that code page).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace base {

class OutputStream {
public:
    explicit OutputStream(DWORD which);
    // False when not all of it was written (a closed pipe, a full disk, a
    // console that refused it); nothing is retried.
    bool Write(const std::string& utf8) const;
    // Redirected, the bytes as they are (already in the encoding the reader
    // asked for); false as for Write.
    bool WriteBytes(std::string_view bytes) const;
    bool IsConsole() const { return m_console; }
    // Redirected, write in this code page from now on (characters it cannot
    // hold become "?"); CP_UTF8 (the default) writes the UTF-8 as it is.
    void SetRedirectedCodePage(UINT codePage) { m_codePage = codePage; }

private:
    HANDLE m_handle;
    bool m_console;
    UINT m_codePage = CP_UTF8;
};

// The code page a shell decodes a redirected program's output with: the
// console's output code page, or the OEM code page without a console.
UINT ShellCodePage();

// The console programs' rule for text meant for people (messages, help, a
// command's text): redirected, both standard streams write it in the shell's
// code page from now on. Output for programs (JSON) sets its stream back to
// CP_UTF8 or writes its bytes itself.
void WriteTextInShellCodePage();

OutputStream& Out();
OutputStream& Err();

// True when standard input is a console, where a person can answer.
bool InputIsConsole();

// Reads one line from standard input into `line` (units, zero-terminated),
// without its line break: from a console with echo off when `secret`, from a
// redirected stream as UTF-8 (the ANSI code page when it is not valid UTF-8).
// False at the end of the input or when the line does not fit. `units`, when
// given, receives the line's length in units: a NUL in the line ends the text
// early, and only the length shows it.
bool ReadInputLine(wchar_t* line, size_t size, bool secret, size_t* units = nullptr);

// Installs the Ctrl+C handler: Ctrl+C and Ctrl+Break only set the stop
// event, so that the running command finishes its current line.
void InstallInterruptHandler();
bool Interrupted();
// Waits up to `ms` milliseconds; false when Ctrl+C came first.
bool SleepUnlessInterrupted(DWORD ms);

}  // namespace base
