#include "IniSettings.h"

#include "ProtectedText.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace settings {

namespace {

constexpr wchar_t kPasswordKey[] = L"Login_Passwd";
constexpr wchar_t kSection[] = L"PoE_HUB";
constexpr wchar_t kIniExtension[] = L".ini";
constexpr wchar_t kDefaultsExtension[] = L".defaults.ini";
constexpr size_t kIniExtensionLength = sizeof(kIniExtension) / sizeof(wchar_t) - 1;
constexpr size_t kDefaultsExtensionLength = sizeof(kDefaultsExtension) / sizeof(wchar_t) - 1;

// The profile service skips these around section and key names (^Z is a
// DOS end-of-file mark that it treats as a blank too).
bool IsProfileBlank(wchar_t c)
{
    return std::iswspace(c) || c == 0x1A;
}

// The profile service matches key names without regard to letter case and
// ignores blanks around them, so " login_passwd" names the password key too.
bool IsPasswordKey(const wchar_t* key)
{
    constexpr int kMaxKeyLength = 256;
    const int length = static_cast<int>(wcsnlen(key, kMaxKeyLength));
    int first = 0;
    int last = length;
    while (first < last && IsProfileBlank(key[first]))
        ++first;
    while (last > first && IsProfileBlank(key[last - 1]))
        --last;
    return CompareStringOrdinal(key + first, last - first, kPasswordKey, -1, TRUE) == CSTR_EQUAL;
}

// A line break in a name or a plain value would start a new line of the file.
bool HasLineBreak(const wchar_t* text)
{
    return std::wcspbrk(text, L"\r\n") != nullptr;
}

// Copies at most size - 1 units of source (nullptr: the empty text) and a zero.
void CopyCut(wchar_t* target, size_t size, const wchar_t* source)
{
    size_t units = 0;
    if (source != nullptr) {
        units = wcsnlen(source, size - 1);
        std::wmemcpy(target, source, units);
    }
    target[units] = L'\0';
}

}  // namespace

CIniSettings::CIniSettings()
    : m_modulePath{}, m_drive{}, m_directory{}, m_baseName{}, m_extension{}, m_value{}, m_iniPath{}, m_defaultPassword{}
{
    BuildIniPath();
}

CIniSettings::CIniSettings(const wchar_t* modulePath)
    : m_modulePath{}, m_drive{}, m_directory{}, m_baseName{}, m_extension{}, m_value{}, m_iniPath{}, m_defaultPassword{}
{
    if (modulePath == nullptr || wcsnlen(modulePath, kPathSize) >= static_cast<size_t>(kPathSize))
        return;
    CopyCut(m_modulePath, kPathSize, modulePath);
    ComposeIniPath();
}

CIniSettings::~CIniSettings()
{
    SecureZeroMemory(m_value, sizeof(m_value));
    SecureZeroMemory(m_defaultPassword, sizeof(m_defaultPassword));
}

void CIniSettings::BuildIniPath()
{
    // A path that fills the whole buffer has been cut short: it names no file.
    const DWORD length = GetModuleFileNameW(nullptr, m_modulePath, kPathSize);
    if (length == 0 || length >= static_cast<DWORD>(kPathSize)) {
        m_modulePath[0] = L'\0';
        return;
    }
    ComposeIniPath();
}

void CIniSettings::ComposeIniPath()
{
    m_iniPath[0] = L'\0';
    if (_wsplitpath_s(m_modulePath, m_drive, kPathSize, m_directory, kPathSize, m_baseName, kPathSize, m_extension,
                      kPathSize) != 0) {
        return;
    }
    // Only a full path names a place of its own: the profile service would look
    // for a bare file name in the Windows folder.
    if ((m_directory[0] != L'\\' && m_directory[0] != L'/') || m_baseName[0] == L'\0')
        return;
    if (wcscat_s(m_drive, kPathSize, m_directory) != 0)
        return;
    // At most 259 + 259 + 4 units: far below the 1024 of m_iniPath and of wsprintfW.
    wsprintfW(m_iniPath, L"%s%s.ini", m_drive, m_baseName);
}

int CIniSettings::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue)
{
    // The default may point into m_value (or hold a password): keep a copy of
    // it before m_value is cleared, and wipe the copy afterwards.
    wchar_t fallback[kValueSize];
    CopyCut(fallback, kValueSize, defaultValue);
    SecureZeroMemory(m_value, sizeof(m_value));

    if (m_iniPath[0] == L'\0' || section == nullptr || key == nullptr) {
        CopyCut(m_value, kValueSize, fallback);
    } else if (!IsPasswordKey(key)) {
        GetPrivateProfileStringW(section, key, fallback, m_value, kValueSize, m_iniPath);
    } else {
        // The protected form is longer than the password: read it whole first.
        wchar_t stored[settings::kProtectedTextSize];
        GetPrivateProfileStringW(section, key, fallback, stored, settings::kProtectedTextSize, m_iniPath);
        if (!settings::HasProtectedMarker(stored)) {
            CopyCut(m_value, kValueSize, stored);  // a plain password from an older file
        } else if (!settings::UnprotectPassword(stored, m_value, kValueSize)) {
            CopyCut(m_value, kValueSize, fallback);  // another user's, or damaged
        }
        SecureZeroMemory(stored, sizeof(stored));
    }
    SecureZeroMemory(fallback, sizeof(fallback));
    m_value[kValueSize - 1] = L'\0';
    return static_cast<int>(std::wcslen(m_value));
}

BOOL CIniSettings::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    if (m_iniPath[0] == L'\0' || section == nullptr || key == nullptr || value == nullptr)
        return FALSE;
    if (HasLineBreak(section) || HasLineBreak(key))
        return FALSE;

    if (!IsPasswordKey(key)) {
        if (HasLineBreak(value))
            return FALSE;
        return WritePrivateProfileStringW(section, key, value, m_iniPath);
    }

    // Never write the password as typed: without its protected form, write nothing.
    // A read delivers at most kValueSize - 1 units, so no more are kept.
    wchar_t sealed[settings::kProtectedTextSize];
    BOOL written = FALSE;
    if (settings::ProtectPassword(value, kValueSize - 1, sealed, settings::kProtectedTextSize)) {
        written = WritePrivateProfileStringW(section, key, sealed, m_iniPath);
    }
    SecureZeroMemory(sealed, sizeof(sealed));
    return written;
}

BOOL CIniSettings::DeleteKey(const wchar_t* section, const wchar_t* key)
{
    if (m_iniPath[0] == L'\0' || section == nullptr || key == nullptr)
        return FALSE;
    if (HasLineBreak(section) || HasLineBreak(key))
        return FALSE;
    return WritePrivateProfileStringW(section, key, nullptr, m_iniPath);
}

const wchar_t* CIniSettings::DefaultPassword()
{
    SecureZeroMemory(m_defaultPassword, sizeof(m_defaultPassword));

    // <exe base name>.defaults.ini: the settings file's path with another ending.
    const size_t length = wcsnlen(m_iniPath, kIniPathSize);
    if (length <= kIniExtensionLength)
        return m_defaultPassword;
    const size_t stem = length - kIniExtensionLength;
    if (stem + kDefaultsExtensionLength >= static_cast<size_t>(kIniPathSize))
        return m_defaultPassword;

    wchar_t path[kIniPathSize];
    std::wmemcpy(path, m_iniPath, stem);
    std::wmemcpy(path + stem, kDefaultsExtension, kDefaultsExtensionLength + 1);
    GetPrivateProfileStringW(kSection, kPasswordKey, L"", m_defaultPassword, kValueSize, path);
    m_defaultPassword[kValueSize - 1] = L'\0';
    return m_defaultPassword;
}

}  // namespace settings
