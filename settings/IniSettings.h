// The connection settings store: single values of the INI file beside the
// executable (<exe base name>.ini), read and written through the platform's
// private profile service. The password key is kept in protected form.
#pragma once

#include <windows.h>

namespace settings {

class CIniSettings {
public:
    static constexpr int kPathSize = 260;      // m_modulePath and its four parts
    static constexpr int kValueSize = 512;     // m_value, and the default password
    static constexpr int kIniPathSize = 1024;  // m_iniPath

    // Computes the settings file's path from the running executable's path.
    CIniSettings();
    // Computes the path as if the executable were modulePath; nullptr, an empty
    // or relative path, or one of kPathSize units or more gives no path at all
    // (reads deliver their defaults, writes do nothing and return zero).
    explicit CIniSettings(const wchar_t* modulePath);
    ~CIniSettings();

    CIniSettings(const CIniSettings&) = delete;
    CIniSettings& operator=(const CIniSettings&) = delete;

    // Reads one value into m_value (at most kValueSize - 1 units; the caller's
    // default when the file, section or key is missing). The key "Login_Passwd"
    // (in any letter case) is unprotected; a protected value that cannot be
    // unprotected delivers the default. Returns the number of units in m_value.
    int ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue);

    // Sets one value in the file; "Login_Passwd" is written in protected form
    // only. Returns nonzero when written, zero when the write failed (the file
    // then keeps its content).
    BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    // Removes one key from the file (a missing one counts as removed).
    // Returns nonzero when the file holds no such key afterwards.
    BOOL DeleteKey(const wchar_t* section, const wchar_t* key);

    // The value that the last ReadString delivered; valid until the next ReadString.
    const wchar_t* Value() const { return m_value; }

    // The settings file's full path; empty when the executable's path is unknown.
    const wchar_t* IniPath() const { return m_iniPath; }

    // The installation's default password: "Login_Passwd" in section "PoE_HUB" of
    // <exe base name>.defaults.ini beside the executable, plain text; the empty
    // text without that file or key. Read afresh on every call; the result stays
    // valid until the next call of DefaultPassword.
    const wchar_t* DefaultPassword();

private:
    void BuildIniPath();
    void ComposeIniPath();

    wchar_t m_modulePath[kPathSize];
    wchar_t m_drive[kPathSize];
    wchar_t m_directory[kPathSize];
    wchar_t m_baseName[kPathSize];
    wchar_t m_extension[kPathSize];
    wchar_t m_value[kValueSize];
    wchar_t m_iniPath[kIniPathSize];
    wchar_t m_defaultPassword[kValueSize];
};

}  // namespace settings
