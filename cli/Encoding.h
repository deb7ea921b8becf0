// The bytes the command-line program writes its output in: which encodings
// --encoding names, and which one an output gets when none is named. No
// Windows headers.
#pragma once

#include <optional>
#include <string_view>

#include "Output.h"

namespace cli {

constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8

struct Encoding {
    unsigned codePage = kUtf8CodePage;
    bool byteOrderMark = false;  // UTF-8 only: the three bytes EF BB BF first
};

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// "utf8", "utf8-bom" or "cp932", in any case; none for another name.
std::optional<Encoding> EncodingNamed(std::string_view name);

// The encoding asked for; without one, a file (--output) gets CSV and text
// in UTF-8 with a byte-order mark (what spreadsheets and editors on Windows
// read as UTF-8) and JSON in UTF-8 without; standard output gets JSON and CSV
// in UTF-8 and text in the code page the shell decodes it with.
Encoding OutputEncoding(Format format, bool toFile, std::optional<Encoding> asked, unsigned shellCodePage);

}  // namespace cli
