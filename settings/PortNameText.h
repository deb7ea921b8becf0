// A port's name as an operator gives it ("入口カメラ") and as it is read back
// from the settings file, which may have been edited by hand. No Windows
// headers, so that the cleaning is tested natively.
#pragma once

#include <string>
#include <string_view>

namespace settings {

// A name is at most this many characters (code points): enough for
// "2階 会議室 天井カメラ 北側", short enough for the table's column.
constexpr size_t kMaxPortNameLength = 32;

// Why a typed name is refused, or nullptr when it is fine: control
// characters (tab, line breaks and the like) or more than
// kMaxPortNameLength characters. An empty name is fine: it removes the name.
const wchar_t* PortNameProblem(std::wstring_view typed);

// A name read from the file, never trusted: control characters and broken
// surrogate halves become spaces, blanks at both ends go, and it is cut to
// kMaxPortNameLength characters (never inside a surrogate pair).
std::wstring CleanPortName(std::wstring_view stored);

}  // namespace settings
