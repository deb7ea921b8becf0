// The port table's habits that need no window: the order of rows sorted by a
// column, the text that Ctrl+C copies, the restart question for one or
// several ports and the column widths read back from the settings file.
// No Windows headers, so that they are tested natively.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

namespace porttable {

// What a row is sorted by in one column: the value as the switch sent it
// parsed as a plain number, or NaN and the text.
struct SortKey {
    double number = std::numeric_limits<double>::quiet_NaN();
    std::wstring text;
};

// Negative when the row of `portA` goes above the row of `portB`, positive
// when below, zero only for the same port. Numbers come before texts and
// compare by value; texts compare by code unit. Descending reverses both
// groups, while texts stay below numbers and equal keys stay by port, so
// that empty cells never move to the top and the order never flickers.
int CompareRows(const SortKey& a, int portA, const SortKey& b, int portB, bool ascending);

// What is wrong with a port's row, most urgent first, for the view that puts
// problems first: its own query failed while the switch answered, a 障害
// value other than "normal", its link down where this monitor saw it up,
// its values old because the switch did not answer; kNone for a fine row.
enum class Problem { kNotAnswering, kFault, kLinkLost, kStale, kNone };

struct RowState {
    bool ownFailure = false;  // the port's last query failed, the switch answering
    bool stale = false;       // its values did not come with the last scan
    bool everUp = false;      // its link was seen up since the monitor opened
    std::wstring_view link;
    std::wstring_view failure;
};
Problem ProblemOf(const RowState& row);

// Two rows' problems in the view that puts them first: negative when the
// row of `a` goes above; zero when alike, and then the chosen column (or the
// port) decides.
int CompareProblemsFirst(Problem a, Problem b);

// A cell as it goes to the clipboard: a tab, a line break or any other
// control character becomes a space, so that a cell never starts a column
// or a row of its own.
std::wstring CopyCell(std::wstring_view cell);
// The copied table: the column titles, then one line per row, cells
// separated by tabs, every line ending in CRLF.
std::wstring CopyText(const std::vector<std::wstring>& titles, const std::vector<std::vector<std::wstring>>& rows);

// One port of the restart question; `name` empty when it has none.
struct PortLabel {
    int port = 0;
    std::wstring name;
};
// "5 番ポート（入口カメラ）", or "5 番ポート" without a name.
std::wstring PortLabelText(const PortLabel& label);
// One port: "<address> の 5 番ポート（入口カメラ）をリブートしますか？"; several:
// "<address> の次のポートをリブートしますか？" and one line per port.
std::wstring RestartQuestionText(std::wstring_view address, const std::vector<PortLabel>& ports);

// A column width kept in the settings file: only digits, from 1 to
// kMaxColumnWidth pixels; anything else (empty, negative, huge, text) is
// no width, and the column keeps its default.
constexpr int kMaxColumnWidth = 2000;
std::optional<int> ParseColumnWidth(std::wstring_view text);

// The width a column needs so that its title shows whole beside the sort
// arrow: the title, the arrow's room (as wide as a line of the header's text
// is high) and the header's margins (three edges on each side of the text
// and of the arrow).
int SortedTitleWidth(int titleWidth, int lineHeight, int edge);

}  // namespace porttable

}  // namespace monitor
