// Text onto the clipboard, as the system's own copy commands put it there.
#pragma once

#include <windows.h>

#include <string>

namespace dlg {

// Replaces the clipboard's content with `text` as CF_UNICODETEXT; false when
// the clipboard could not be opened (another program holds it) or no memory.
bool CopyTextToClipboard(HWND owner, const std::wstring& text);

}  // namespace dlg
