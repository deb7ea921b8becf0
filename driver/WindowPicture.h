// Pictures of windows for people to look at (never compared pixel by pixel).
#pragma once

#include <windows.h>

#include <string>

// Saves what the screen shows of `window` (its own or another process's) as
// a 24-bit BMP file.
bool SaveWindowBitmap(HWND window, const std::wstring& path);
