/*
 * Copies a window's rectangle from the screen into a 24-bit bitmap in memory, then writes that
 * memory out as a BMP file. The pixels go to disk only if the copy succeeded. Whatever covers the
 * window on screen is in the picture too.
 */
#include "WindowPicture.h"

#include <cstdio>

#include "ScopedHandle.h"

bool SaveWindowBitmap(HWND window, const std::wstring& path)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    // Taken from the screen, so that it works for another process's window too.
    // Ends in reverse: the bitmap, the memory DC, then the screen's DC.
    base::CWindowDc screen(nullptr);
    if (!screen)
        return false;
    base::ScopedMemoryDc memoryDc(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height stores the rows bottom-up, as a BMP file does, so `bits` is written
    // unflipped.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    base::ScopedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool ok = false;
    if (memoryDc && bitmap && bits) {
        base::CGdiSelection selectedBitmap(memoryDc.get(), bitmap.get());
        ok = BitBlt(memoryDc.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY) != 0;
        // GDI may batch the copy; it must be finished before `bits` is read directly.
        GdiFlush();
    }
    if (ok) {
        // Rows are padded to a multiple of 4 bytes: width 5 gives 15, stored as 16.
        const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        const DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + imageSize;
        FILE* out = _wfopen(path.c_str(), L"wb");
        ok = out != nullptr;
        if (out) {
            ok = fwrite(&file, sizeof file, 1, out) == 1 &&
                 fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, out) == 1 && fwrite(bits, imageSize, 1, out) == 1;
            // fclose comes first so the file is closed even after a failed write; its own failure
            // counts too.
            ok = fclose(out) == 0 && ok;
        }
    }
    return ok;
}
