#include "CsvWriter.h"

#include "DecimalText.h"

namespace csv {

namespace {

// The characters that make a spreadsheet read a cell as a formula (a tab or
// CR is dropped by some before they look at the next character).
bool StartsLikeAFormula(std::string_view value)
{
    if (value.empty())
        return false;
    switch (value.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return !IsPlainDecimal(value);
    default:
        return false;
    }
}

}  // namespace

void AppendField(std::string& line, std::string_view value)
{
    const bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        line += '"';
    if (StartsLikeAFormula(value))
        line += '\'';
    for (char c : value) {
        if (c == '"')
            line += '"';
        line += c;
    }
    if (quoted)
        line += '"';
}

std::string Line(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        AppendField(line, fields[i]);
    }
    return line + "\r\n";
}

}  // namespace csv
