// The system's "save as" dialog, from a common dialog library loaded at its
// first use: only the port monitor's CSV export asks for a file name, and
// importing the library (with the printing and shell libraries it pulls in)
// made every start of the program load them.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace dlg {

enum class SaveFileChoice {
    kChosen,       // the name the user chose is in dialog.lpstrFile
    kCancelled,    // closed without a name (or the dialog itself failed)
    kUnavailable,  // the common dialog library could not be loaded
};

// GetSaveFileNameW on `dialog`, loading comdlg32.dll from the system folder
// on the first call (it stays loaded).
SaveFileChoice ChooseSaveFile(OPENFILENAMEW& dialog);

}  // namespace dlg
