#include "Utf8.h"

#include <windows.h>

#include <climits>

namespace utf8 {

std::string FromWide(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    const int units = static_cast<int>(text.size());
    // Without WC_ERR_INVALID_CHARS a lone surrogate is written as U+FFFD.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, &out[0], bytes, nullptr, nullptr);
    out.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return out;
}

bool FromWide(std::wstring_view text, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    if (text.empty())
        return true;
    if (text.size() > static_cast<size_t>(INT_MAX) || capacity - 1 > static_cast<size_t>(INT_MAX))
        return false;
    // A text longer than `capacity - 1` bytes makes the call fail, not cut.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                          out, static_cast<int>(capacity - 1), nullptr, nullptr);
    if (bytes <= 0) {
        // A failed call may have written part of the text.
        SecureZeroMemory(out, capacity);
        return false;
    }
    out[bytes] = '\0';
    return true;
}

std::wstring ToWide(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int bytes = static_cast<int>(text.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(units), L'\0');
    units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, &out[0], units);
    out.resize(units > 0 ? static_cast<size_t>(units) : 0);
    return out;
}

bool ToWide(std::string_view text, wchar_t* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = L'\0';
    if (text.empty())
        return true;
    if (text.size() > static_cast<size_t>(INT_MAX) || capacity - 1 > static_cast<size_t>(INT_MAX))
        return false;
    // A text longer than `capacity - 1` units makes the call fail, not cut.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out,
                                    static_cast<int>(capacity - 1));
    if (units <= 0) {
        // A failed call may have written part of the text.
        SecureZeroMemory(out, capacity * sizeof(wchar_t));
        return false;
    }
    out[units] = L'\0';
    return true;
}

}  // namespace utf8
