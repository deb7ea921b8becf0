// A count (a port's byte total) with the user's digit grouping, as the
// platform writes numbers for the user's locale ("1,234,567" in Japan). The
// Windows half of the table's figures; Figures.h holds the plain half.
#pragma once

#include <string>

namespace monitor {

// `text` grouped when it is a plain count (IsPlainCount); as it came otherwise,
// and when the platform cannot format it.
std::wstring GroupedCountText(const std::wstring& text);

}  // namespace monitor
