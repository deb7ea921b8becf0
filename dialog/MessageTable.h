// A dialog class's message table: a static array of entries, each mapping a
// message, or a control's notification, to one member handler. The handler's
// signature decides how the message's parameters reach it.
#pragma once

#include <windows.h>

#include <cstddef>

namespace dlg {

class CDialog;

struct MessageEntry {
    enum class Kind { Message, Command, CtlColor, Notify };
    Kind kind;
    UINT message;  // Message
    WORD code;     // Command: notification code
    WORD id;       // Command, Notify: control or command identifier
    LRESULT (*invoke)(CDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam);
    UINT notifyCode = 0;  // Notify: NMHDR code (they are wider than a command's)
};

struct MessageTable {
    const MessageEntry* entries;
    size_t count;
};

namespace detail {

template <typename F> struct ClassOf;
template <typename T, typename R, typename... A> struct ClassOf<R (T::*)(A...)> {
    using type = T;
};

// The handler signatures the tables use.
template <typename T> LRESULT Adapt(T* self, void (T::*f)(), UINT, WPARAM, LPARAM)
{
    (self->*f)();
    return 0;
}
template <typename T> LRESULT Adapt(T* self, void (T::*f)(UINT, LPARAM), UINT, WPARAM w, LPARAM l)
{
    (self->*f)(static_cast<UINT>(w), l);
    return 0;
}
template <typename T> LRESULT Adapt(T* self, HCURSOR (T::*f)(), UINT, WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>((self->*f)());
}
// WM_CTLCOLOR*: the device context, the control, and which kind of request.
template <typename T> LRESULT Adapt(T* self, HBRUSH (T::*f)(HDC, HWND, UINT), UINT m, WPARAM w, LPARAM l)
{
    return reinterpret_cast<LRESULT>((self->*f)(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l), m));
}

// Any message whose answer the handler computes from both parameters.
template <typename T> LRESULT Adapt(T* self, LRESULT (T::*f)(WPARAM, LPARAM), UINT, WPARAM w, LPARAM l)
{
    return (self->*f)(w, l);
}
// WM_NOTIFY: the notification's header; the handler's answer is the result.
template <typename T> LRESULT Adapt(T* self, LRESULT (T::*f)(NMHDR*), UINT, WPARAM, LPARAM l)
{
    return (self->*f)(reinterpret_cast<NMHDR*>(l));
}

template <auto F> LRESULT Thunk(CDialog* dialog, UINT m, WPARAM w, LPARAM l)
{
    using T = typename ClassOf<decltype(F)>::type;
    return Adapt<T>(static_cast<T*>(dialog), F, m, w, l);
}

}  // namespace detail

// A window message to a handler.
template <auto F> constexpr MessageEntry OnMessage(UINT message)
{
    return {MessageEntry::Kind::Message, message, 0, 0, &detail::Thunk<F>};
}

// A WM_COMMAND notification (code) from a control or command (id) to a handler.
template <auto F> constexpr MessageEntry OnCommand(WORD code, WORD id)
{
    return {MessageEntry::Kind::Command, WM_COMMAND, code, id, &detail::Thunk<F>};
}

// Every request of the WM_CTLCOLOR family to one handler.
template <auto F> constexpr MessageEntry OnCtlColor()
{
    return {MessageEntry::Kind::CtlColor, 0, 0, 0, &detail::Thunk<F>};
}

// A WM_NOTIFY notification (code) from a control (id) to a handler.
template <auto F> constexpr MessageEntry OnNotify(UINT code, WORD id)
{
    return {MessageEntry::Kind::Notify, WM_NOTIFY, 0, id, &detail::Thunk<F>, code};
}

template <size_t N> constexpr MessageTable MakeTable(const MessageEntry (&entries)[N])
{
    return {entries, N};
}

}  // namespace dlg
