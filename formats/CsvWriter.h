// The one CSV writer of the monitor and the command-line program: fields are
// UTF-8 bytes, lines end in CRLF. No Windows headers.
//
// Quoting as RFC 4180: a field holding a comma, a quote, CR or LF is quoted,
// its quotes doubled. A field that a spreadsheet would run as a formula (its
// first character is '=', '+', '-', '@', tab or CR) gets a leading apostrophe,
// so it shows as the text the switch sent; a plain decimal number
// (DecimalText.h) such as "-12" or "-1.5" stays a number. docs/formats.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Appends one field, neutralised and quoted as needed, to `line`.
void AppendField(std::string& line, std::string_view value);

// The fields separated by commas, with CRLF.
std::string Line(const std::vector<std::string>& fields);

}  // namespace csv
