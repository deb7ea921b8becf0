// Owners of one handle each, so that no return path can leak a handle, a GDI
// object, a menu, a module or system-allocated memory. Header-only, in the
// base layer (target zentrova_base): every layer uses it, none through the
// dialog layer.
#pragma once

#include <windows.h>

namespace base {

// Move-only owner of one value of Traits::Type; closes it with Traits::Close
// unless it is Traits::Invalid() (or otherwise not Traits::IsValid).
template <typename Traits> class CScopedHandle {
public:
    using Type = typename Traits::Type;

    CScopedHandle() = default;
    explicit CScopedHandle(Type value) : m_value(value) {}
    ~CScopedHandle() { reset(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    CScopedHandle(CScopedHandle&& other) noexcept : m_value(other.release()) {}
    CScopedHandle& operator=(CScopedHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Type get() const { return m_value; }
    explicit operator bool() const { return Traits::IsValid(m_value); }

    // Gives the value up without closing it; the caller owns it now.
    Type release()
    {
        Type value = m_value;
        m_value = Traits::Invalid();
        return value;
    }

    // Closes what is held and takes `value`. Taking the value already held
    // keeps it open.
    void reset(Type value = Traits::Invalid())
    {
        if (value == m_value)
            return;
        Type old = m_value;
        m_value = value;
        if (Traits::IsValid(old))
            Traits::Close(old);
    }

    // Closes now, for callers that must know: a file whose close fails may
    // have lost its last writes. True when nothing was held.
    bool close()
    {
        Type old = release();
        return !Traits::IsValid(old) || Traits::Close(old);
    }

private:
    Type m_value = Traits::Invalid();
};

// Handles whose "none" is null.
template <typename T> struct NullIsInvalid {
    using Type = T;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type value) { return value != nullptr; }
};

struct KernelHandleTraits : NullIsInvalid<HANDLE> {
    static bool Close(HANDLE handle) { return CloseHandle(handle) != FALSE; }
};

// CreateFile fails with INVALID_HANDLE_VALUE, not null; both mean none.
struct FileHandleTraits : KernelHandleTraits {
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
};

template <typename T> struct GdiObjectTraits : NullIsInvalid<T> {
    static bool Close(T object) { return DeleteObject(object) != FALSE; }
};

struct MenuTraits : NullIsInvalid<HMENU> {
    static bool Close(HMENU menu) { return DestroyMenu(menu) != FALSE; }
};

// A DC made with CreateCompatibleDC; a window's DC is CWindowDc.
struct MemoryDcTraits : NullIsInvalid<HDC> {
    static bool Close(HDC dc) { return DeleteDC(dc) != FALSE; }
};

struct ModuleTraits : NullIsInvalid<HMODULE> {
    static bool Close(HMODULE module) { return FreeLibrary(module) != FALSE; }
};

// Memory that a system call allocated for its caller with LocalAlloc.
struct LocalMemoryTraits : NullIsInvalid<HLOCAL> {
    static bool Close(HLOCAL memory) { return LocalFree(memory) == nullptr; }
};

// advapi32: registry keys, event sources (RegisterEventSource) and the service
// manager's handles (OpenSCManager, OpenService, CreateService).
struct RegistryKeyTraits : NullIsInvalid<HKEY> {
    static bool Close(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};

struct EventSourceTraits : NullIsInvalid<HANDLE> {
    static bool Close(HANDLE source) { return DeregisterEventSource(source) != FALSE; }
};

struct ServiceHandleTraits : NullIsInvalid<SC_HANDLE> {
    static bool Close(SC_HANDLE service) { return CloseServiceHandle(service) != FALSE; }
};

using ScopedHandle = CScopedHandle<KernelHandleTraits>;
using ScopedFileHandle = CScopedHandle<FileHandleTraits>;
using ScopedBrush = CScopedHandle<GdiObjectTraits<HBRUSH>>;
using ScopedPen = CScopedHandle<GdiObjectTraits<HPEN>>;
using ScopedFont = CScopedHandle<GdiObjectTraits<HFONT>>;
using ScopedBitmap = CScopedHandle<GdiObjectTraits<HBITMAP>>;
using ScopedMenu = CScopedHandle<MenuTraits>;
using ScopedMemoryDc = CScopedHandle<MemoryDcTraits>;
using ScopedModule = CScopedHandle<ModuleTraits>;
using ScopedLocalMemory = CScopedHandle<LocalMemoryTraits>;
using ScopedRegistryKey = CScopedHandle<RegistryKeyTraits>;
using ScopedEventSource = CScopedHandle<EventSourceTraits>;
using ScopedServiceHandle = CScopedHandle<ServiceHandleTraits>;

// A window's DC (GetDC; null window: the screen), released with that window.
class CWindowDc {
public:
    explicit CWindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~CWindowDc()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    CWindowDc(const CWindowDc&) = delete;
    CWindowDc& operator=(const CWindowDc&) = delete;

    HDC get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// Selects a pen, brush, font or bitmap into a DC and puts the previous one
// back when it goes out of scope. Declared after the object it selects, it
// ends first, so the object is never deleted while still selected. A null
// object selects nothing. Not for regions: their selection returns no object.
class CGdiSelection {
public:
    CGdiSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? SelectObject(dc, object) : nullptr) {}
    ~CGdiSelection()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    CGdiSelection(const CGdiSelection&) = delete;
    CGdiSelection& operator=(const CGdiSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace base
