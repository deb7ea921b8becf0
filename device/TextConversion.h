// UTF-16 <-> 8-bit text in code page 932, through the C run time's locale "jpn".
// Each direction writes one shared result buffer that its next call overwrites:
// copy a result away before converting again in the same direction.
#pragma once

#include <cstddef>

constexpr size_t kConversionBufferSize = 4096;

// Result: zero-terminated, at most 4095 bytes; empty when a character has no
// code page 932 form.
const char* WideToAnsi(const wchar_t* text);

// Result: zero-terminated, at most 4095 UTF-16 units; empty for text that is
// not valid code page 932.
const wchar_t* AnsiToWide(const char* text);
