// UTF-8 as bytes, without Windows: whether a text is well formed, and the
// text made well formed. The agent's configuration, its metrics and the
// journal use it; the native tree tests it under the sanitizers.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

// Whether the bytes are well-formed UTF-8 (the empty text is): no overlong
// form, no encoded surrogate, nothing above U+10FFFF.
bool IsValid(std::string_view text);

// The text with each ill-formed sequence (its longest start that could have
// begun a character, or one byte) replaced by U+FFFD.
std::string Repaired(std::string_view text);

}  // namespace utf8
