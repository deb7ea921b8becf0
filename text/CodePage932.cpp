#include "CodePage932.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace cp932 {
namespace {
constexpr UINT kCodePage = 932;
}  // namespace

bool FromWide(const wchar_t* text, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    if (!text || !*text)
        return true;
    // Best-fit characters (U+00A5 to 0x5C, U+301C to 0x8160 ...) go as Windows
    // sends them, as the tool always sent them: a password saved with one must
    // keep working. Only a character with no code page 932 form at all, which
    // would become the default character, is refused.
    BOOL usedDefault = FALSE;
    int needed = WideCharToMultiByte(kCodePage, 0, text, -1, nullptr, 0, nullptr, &usedDefault);
    if (needed <= 0 || usedDefault)
        return false;
    std::vector<char> all(static_cast<size_t>(needed));
    if (WideCharToMultiByte(kCodePage, 0, text, -1, all.data(), needed, nullptr, nullptr) != needed)
        return false;

    // Whole characters only: a lead byte whose trail byte would not fit stays out.
    size_t length = 0;
    size_t total = static_cast<size_t>(needed) - 1;
    while (length < total) {
        size_t step = IsLeadByte(static_cast<unsigned char>(all[length])) ? 2 : 1;
        if (length + step > capacity - 1)
            break;
        length += step;
    }
    memcpy(out, all.data(), length);
    out[length] = '\0';
    // The text may be a password: leave no copy behind.
    SecureZeroMemory(all.data(), all.size());
    return true;
}

bool ToWide(const char* text, wchar_t* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = L'\0';
    if (!text || !*text)
        return true;
    int needed = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (needed <= 0)
        return false;
    std::vector<wchar_t> all(static_cast<size_t>(needed));
    if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, text, -1, all.data(), needed) != needed)
        return false;
    size_t length = static_cast<size_t>(needed) - 1;
    if (length > capacity - 1)
        length = capacity - 1;
    wmemcpy(out, all.data(), length);
    out[length] = L'\0';
    SecureZeroMemory(all.data(), all.size() * sizeof(wchar_t));
    return true;
}

}  // namespace cp932
