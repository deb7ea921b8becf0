#include "SdkLibrary.h"

#include <cwchar>

#include "CodePage932.h"
#include "ExeFolder.h"

namespace sdk {

namespace {

const wchar_t* g_testFolder = nullptr;

// What the stand-ins report: the Windows error of the failed load.
DWORD g_loadError = 0;
char g_standInMessage[256];

int HCNETSDK_CALL StandInInit()
{
    return 0;
}
// Nothing was started, so there is nothing to stop.
int HCNETSDK_CALL StandInCleanup()
{
    return 1;
}
int32_t HCNETSDK_CALL StandInLogin(void*, void*)
{
    // The same -1 that a failed login gives, so a caller's ordinary check for a failed login
    // covers this case.
    return -1;
}
int HCNETSDK_CALL StandInStdXmlConfig(int32_t, void*, void*)
{
    return 0;
}
uint32_t HCNETSDK_CALL StandInGetLastError()
{
    return g_loadError;
}

char* HCNETSDK_CALL StandInGetErrorMsg(int32_t*)
{
    // The library's messages are code page 932 text; so is this one.
    cp932::FromWide(L"HCNetSDK.dll を読み込めなかったため、実行できません。", g_standInMessage,
                    sizeof(g_standInMessage));
    return g_standInMessage;
}

// Fn is deduced from the SdkApi field passed as entry. The casts drop all type checking, so the
// name must be the export that this field's signature describes.
template <typename Fn> bool Resolve(HMODULE module, const char* name, Fn& entry)
{
    entry = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return entry != nullptr;
}

}  // namespace

// Only the pointer is kept, so the text must outlive every later Load. It must end with a
// backslash, because Load appends the file name directly.
void CSdkLibrary::SetFolderForTesting(const wchar_t* folder)
{
    g_testFolder = folder;
}

void CSdkLibrary::UseStandIns(DWORD windowsError)
{
    // Entries resolved before a missing export point into the module released here, so the whole
    // table is replaced, not just the missing entry.
    m_module.reset();
    g_loadError = windowsError;
    m_api =
        SdkApi{StandInInit, StandInCleanup, StandInLogin, StandInStdXmlConfig, StandInGetLastError, StandInGetErrorMsg};
}

bool CSdkLibrary::Load()
{
    wchar_t folder[MAX_PATH * 4] = {};
    if (g_testFolder) {
        _snwprintf(folder, MAX_PATH * 4 - 1, L"%ls", g_testFolder);
    } else if (!base::ExeFolder(folder, MAX_PATH * 4)) {
        DWORD error = GetLastError();
        UseStandIns(error ? error : ERROR_BUFFER_OVERFLOW);
        _snwprintf(m_failureText, 1023,
                   L"デバイスライブラリ %ls を探すフォルダーが分かりません。\n"
                   L"Windows のエラーコード: %lu",
                   kFileName, static_cast<unsigned long>(g_loadError));
        return false;
    }

    wchar_t path[MAX_PATH * 4 + 32] = {};
    _snwprintf(path, MAX_PATH * 4 + 31, L"%ls%ls", folder, kFileName);

    // A full path only: never the current directory or the search path. The
    // altered search path lets the library find its own DLLs beside it.
    m_module.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_module) {
        DWORD error = GetLastError();
        UseStandIns(error);
        _snwprintf(m_failureText, 1023,
                   L"デバイスライブラリ %ls を読み込めません。\n"
                   L"フォルダー: %ls\nWindows のエラーコード: %lu",
                   kFileName, folder, static_cast<unsigned long>(error));
        return false;
    }

    const wchar_t* missing = nullptr;
    if (!Resolve(m_module.get(), "NET_DVR_Init", m_api.Init))
        missing = L"NET_DVR_Init";
    else if (!Resolve(m_module.get(), "NET_DVR_Cleanup", m_api.Cleanup))
        missing = L"NET_DVR_Cleanup";
    else if (!Resolve(m_module.get(), "NET_DVR_Login_V40", m_api.Login))
        missing = L"NET_DVR_Login_V40";
    else if (!Resolve(m_module.get(), "NET_DVR_STDXMLConfig", m_api.StdXmlConfig))
        missing = L"NET_DVR_STDXMLConfig";
    else if (!Resolve(m_module.get(), "NET_DVR_GetLastError", m_api.GetLastError))
        missing = L"NET_DVR_GetLastError";
    else if (!Resolve(m_module.get(), "NET_DVR_GetErrorMsg", m_api.GetErrorMsg))
        missing = L"NET_DVR_GetErrorMsg";
    m_failureText[0] = L'\0';
    if (!missing)
        return true;

    DWORD error = GetLastError();
    UseStandIns(error ? error : ERROR_PROC_NOT_FOUND);
    _snwprintf(m_failureText, 1023,
               L"デバイスライブラリ %ls に関数 %ls がありません。\n"
               L"フォルダー: %ls\nWindows のエラーコード: %lu",
               kFileName, missing, folder, static_cast<unsigned long>(g_loadError));
    return false;
}

}  // namespace sdk
