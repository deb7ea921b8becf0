/*
 * Turns an encoding's name into a code page and byte-order-mark flag, and picks an output's
 * encoding from its format and destination when none was named.
 */
#include "Encoding.h"

#include <string>

#include "Values.h"

namespace cli {

std::optional<Encoding> EncodingNamed(std::string_view name)
{
    const std::string lower = AsciiLowered(name);
    if (lower == "utf8")
        return Encoding{kUtf8CodePage, false};
    if (lower == "utf8-bom")
        return Encoding{kUtf8CodePage, true};
    if (lower == "cp932")
        return Encoding{932, false};
    return std::nullopt;
}

Encoding OutputEncoding(Format format, bool toFile, std::optional<Encoding> asked, unsigned shellCodePage)
{
    if (asked)
        return *asked;
    // Tested before the format, so text sent to a file does not depend on the shell.
    if (toFile)
        return Encoding{kUtf8CodePage, format != Format::kJson};
    if (format == Format::kText)
        return Encoding{shellCodePage, false};
    return Encoding{};
}

}  // namespace cli
