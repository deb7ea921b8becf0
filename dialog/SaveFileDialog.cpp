#include "SaveFileDialog.h"

namespace dlg {

namespace {

using GetSaveFileNameProc = BOOL(WINAPI*)(LPOPENFILENAMEW);

GetSaveFileNameProc LoadGetSaveFileName()
{
    // The system folder only: a comdlg32.dll beside the program or in the
    // current folder is never the one loaded.
    HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        return nullptr;
    return reinterpret_cast<GetSaveFileNameProc>(reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")));
}

}  // namespace

SaveFileChoice ChooseSaveFile(OPENFILENAMEW& dialog)
{
    // Looked up once, on the window's thread; a library that did not load is
    // tried again next time (it may have been a passing lack of memory).
    static GetSaveFileNameProc getSaveFileName = nullptr;
    if (!getSaveFileName)
        getSaveFileName = LoadGetSaveFileName();
    if (!getSaveFileName)
        return SaveFileChoice::kUnavailable;
    return getSaveFileName(&dialog) ? SaveFileChoice::kChosen : SaveFileChoice::kCancelled;
}

}  // namespace dlg
