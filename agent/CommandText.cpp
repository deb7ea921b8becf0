/*
 * Writes the one-shot commands' messages to standard error and turns Windows error codes into text
 * for them.
 */
#include "CommandText.h"

#include <windows.h>

#include "Console.h"
#include "ScopedHandle.h"
#include "UserLanguage.h"
#include "Utf8.h"

namespace agent {

void Say(const std::string& utf8Line)
{
    base::Err().Write("zentrova-agent: " + utf8Line + "\n");
}

std::string ErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocated the buffer, so it must be released with LocalFree.
    const base::ScopedLocalMemory owner(text);
    std::wstring message = length ? std::wstring(text, length) : L"";
    // System texts end in a line break, which would split the one-line message. A code without a
    // text leaves just the bracketed number.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return utf8::FromWide(message) + base::InUserLanguage("（", " (") + std::to_string(code) +
           base::InUserLanguage("）", ")");
}

}  // namespace agent
