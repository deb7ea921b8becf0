#include "PortTable.h"

namespace monitor {

namespace porttable {

namespace {

int Sign(bool less, bool greater)
{
    return less ? -1 : greater ? 1 : 0;
}

}  // namespace

int CompareRows(const SortKey& a, int portA, const SortKey& b, int portB, bool ascending)
{
    const bool aNumber = !std::isnan(a.number);
    const bool bNumber = !std::isnan(b.number);
    int order = 0;
    // Returned before `ascending` is looked at, which keeps texts below numbers in both
    // directions.
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (aNumber)
        order = Sign(a.number<b.number, a.number> b.number);
    else
        order = Sign(a.text<b.text, a.text> b.text);
    if (order != 0)
        return ascending ? order : -order;
    // Not reversed either: ports 3 and 7 with equal keys stay in that order when descending.
    return Sign(portA<portB, portA> portB);
}

Problem ProblemOf(const RowState& row)
{
    if (row.ownFailure)
        return Problem::kNotAnswering;
    if (row.stale)
        return Problem::kStale;
    if (!row.failure.empty() && row.failure != L"normal")
        return Problem::kFault;
    if (row.link == L"down" && row.everUp)
        return Problem::kLinkLost;
    return Problem::kNone;
}

int CompareProblemsFirst(Problem a, Problem b)
{
    return Sign(a<b, a> b);
}

std::wstring CopyCell(std::wstring_view cell)
{
    std::wstring text(cell);
    // Replaced one for one, so a CR LF inside a cell becomes two spaces.
    for (wchar_t& c : text)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            c = L' ';
    return text;
}

std::wstring CopyText(const std::vector<std::wstring>& titles, const std::vector<std::vector<std::wstring>>& rows)
{
    std::wstring text;
    auto appendLine = [&text](const std::vector<std::wstring>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += L'\t';
            text += CopyCell(cells[i]);
        }
        text += L"\r\n";
    };
    appendLine(titles);
    for (const auto& row : rows)
        appendLine(row);
    return text;
}

std::wstring PortLabelText(const PortLabel& label)
{
    std::wstring text = std::to_wstring(label.port) + L" 番ポート";
    if (!label.name.empty())
        text += L"（" + label.name + L"）";
    return text;
}

std::wstring RestartQuestionText(std::wstring_view address, const std::vector<PortLabel>& ports)
{
    std::wstring text(address);
    // An empty list takes the form for several ports, with no lines under it.
    if (ports.size() == 1)
        return text + L" の " + PortLabelText(ports[0]) + L"をリブートしますか？";
    text += L" の次のポートをリブートしますか？";
    for (const PortLabel& label : ports)
        text += L"\n" + PortLabelText(label);
    return text;
}

std::optional<int> ParseColumnWidth(std::wstring_view text)
{
    // Five digits at most: no overflow, and "000100" is not a width anyone wrote.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        // "120" goes 1, 12, 120. Leading zeros pass within five digits: "00100" is 100.
        value = value * 10 + (c - L'0');
    }
    if (value < 1 || value > kMaxColumnWidth)
        return std::nullopt;
    return value;
}

int SortedTitleWidth(int titleWidth, int lineHeight, int edge)
{
    return titleWidth + lineHeight + 3 * 3 * edge;
}

}  // namespace porttable

}  // namespace monitor
