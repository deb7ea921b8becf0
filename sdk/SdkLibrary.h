// Loads HCNetSDK.dll from the executable's own folder and resolves its six
// exports. When the file or an export is missing, every entry points to a
// stand-in that fails with a clear message, so callers need no special case.
#pragma once

#include <windows.h>

#include "HCNetSDK.h"
#include "ScopedHandle.h"

namespace sdk {

struct SdkApi {
    PFN_NET_DVR_Init Init;
    PFN_NET_DVR_Cleanup Cleanup;
    PFN_NET_DVR_Login_V40 Login;
    PFN_NET_DVR_STDXMLConfig StdXmlConfig;
    PFN_NET_DVR_GetLastError GetLastError;
    PFN_NET_DVR_GetErrorMsg GetErrorMsg;
};

class CSdkLibrary {
public:
    static constexpr const wchar_t* kFileName = L"HCNetSDK.dll";

    CSdkLibrary() = default;
    CSdkLibrary(const CSdkLibrary&) = delete;
    CSdkLibrary& operator=(const CSdkLibrary&) = delete;

    // Loads the library; false when the file or one of the exports is missing,
    // in which case FailureText() says what went wrong for the operator.
    bool Load();
    const SdkApi& Api() const { return m_api; }
    const wchar_t* FailureText() const { return m_failureText; }

    // For a library another thread may still be inside: the module is let go
    // without being freed, so it stays loaded until the process ends.
    void LeaveLoaded() { m_module.release(); }

    // Tests point the loader at another folder; nullptr restores the exe's folder.
    static void SetFolderForTesting(const wchar_t* folder);

private:
    void UseStandIns(DWORD windowsError);

    base::ScopedModule m_module;
    SdkApi m_api{};
    wchar_t m_failureText[1024] = {};
};

}  // namespace sdk
