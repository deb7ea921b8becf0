#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CsvWriter.h"
#include "Figures.h"
#include "LocalTime.h"
#include "Utf8.h"
#include "Values.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kPortColumn[] = "port";
// JSON and CSV always carry the port's name ("" when none), so that scripts
// find it in one place; text shows it only when a port shown has one.
constexpr char kNameColumn[] = "name";
constexpr char kTimeColumn[] = "time";
constexpr char kAddressMember[] = "address";  // JSON only
// A scan's port that did not answer: "message(code)".
constexpr char kErrorColumn[] = "error";
// Where the text of a value that is not of its element's type goes.
constexpr char kRawMember[] = "raw";

std::vector<std::string> Columns(bool timed, bool named)
{
    std::vector<std::string> columns;
    if (timed)
        columns.push_back(kTimeColumn);
    columns.push_back(kPortColumn);
    if (named)
        columns.push_back(kNameColumn);
    for (const status::PortStatusField& field : status::kPortStatusFields)
        columns.push_back(field.element);
    return columns;
}

// The rates the switch gives in bytes per second, which the port monitor
// shows in bits per second.
bool IsByteRate(const char* element)
{
    return std::string(element) == "sendBytesSpeed" || std::string(element) == "recvBytesSpeed";
}

// A value as the switch sent it; for a person (`shown`) a byte rate as the
// monitor shows it ("12.5 Mbps"), or as it came when it is no number.
std::string ValueText(const Sample& sample, size_t field, bool shown)
{
    const wchar_t* value = status::FieldOf(sample.status, field);
    if (shown && IsByteRate(status::kPortStatusFields[field].element)) {
        const std::wstring rate = figures::BitRateText(value);
        if (!rate.empty())
            return utf8::FromWide(rate);
    }
    return utf8::FromWide(value);
}

std::vector<std::string> Values(const Sample& sample, bool timed, bool named, bool shown = false)
{
    std::vector<std::string> values;
    if (timed)
        values.push_back(sample.time);
    values.push_back(std::to_string(sample.port));
    if (named)
        values.push_back(sample.name);
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i)
        values.push_back(ValueText(sample, i, shown));
    return values;
}

// The value as its element's type: a number, a boolean or a string; null
// when the switch's text is not of that type (the text then goes to "raw").
Json Typed(status::PortValueKind kind, const std::string& text)
{
    switch (kind) {
    case status::PortValueKind::kNumber:
        if (std::optional<PlainNumber> number = ParsePlainNumber(text)) {
            if (!number->whole)
                return Json(number->value);
            return number->negative ? Json(number->signedInteger) : Json(number->integer);
        }
        return Json(nullptr);
    case status::PortValueKind::kBoolean:
        if (std::optional<bool> value = ParseBoolean(text))
            return Json(*value);
        return Json(nullptr);
    case status::PortValueKind::kText:
        break;
    }
    return Json(text);
}

// What every port's object starts with: when, which switch, which port.
Json PortObject(const Sample& sample)
{
    Json object;
    object[kTimeColumn] = sample.time;
    object[kAddressMember] = sample.address;
    object[kPortColumn] = sample.port;
    object[kNameColumn] = sample.name;
    return object;
}

Json ToJson(const Sample& sample)
{
    Json object = PortObject(sample);
    Json raw = Json::object();
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        const char* element = status::kPortStatusFields[i].element;
        const std::string text = utf8::FromWide(status::FieldOf(sample.status, i));
        Json value = Typed(status::kPortStatusFields[i].kind, text);
        if (value.is_null())
            raw[element] = text;
        object[element] = std::move(value);
    }
    if (!raw.empty())
        object[kRawMember] = std::move(raw);
    return object;
}

// The values as one line of text each: control characters escaped.
std::vector<std::string> TextValues(const Sample& sample, bool timed, bool named)
{
    std::vector<std::string> values = Values(sample, timed, named, true);
    for (std::string& value : values)
        value = EscapeForText(value);
    return values;
}

std::string Dump(const Json& json, int indent)
{
    // A value that is not valid UTF-8 cannot come from the decoding (it gives
    // UTF-16), but the replacement keeps a document whatever happens.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Display width in columns: a character outside ASCII counts two, which is
// right for the Japanese a console shows and harmless otherwise.
size_t Width(const std::string& utf8)
{
    size_t width = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80)
            continue;  // continuation byte
        width += c < 0x80 ? 1 : 2;
    }
    return width;
}

std::string Padded(const std::string& value, size_t width)
{
    size_t used = Width(value);
    return value + std::string(used < width ? width - used : 0, ' ');
}

std::string TextRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        bool last = i + 1 == cells.size();
        line += last ? cells[i] : Padded(cells[i], widths[i]) + "  ";
    }
    return line + "\r\n";
}

std::vector<size_t> WidthsOf(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));
    }
    return widths;
}

std::string Table(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths = WidthsOf(rows);
    std::string text;
    for (const auto& row : rows)
        text += TextRow(row, widths);
    return text;
}

// The rows with only the named columns (each in the header), in their order.
std::vector<std::vector<std::string>> Chosen(const std::vector<std::vector<std::string>>& rows,
                                             const std::vector<std::string>& columns)
{
    std::vector<size_t> places;
    for (const std::string& column : columns) {
        auto at = std::find(rows.front().begin(), rows.front().end(), column);
        if (at != rows.front().end())
            places.push_back(static_cast<size_t>(at - rows.front().begin()));
    }
    std::vector<std::vector<std::string>> chosen;
    for (const auto& row : rows) {
        chosen.emplace_back();
        for (size_t place : places)
            chosen.back().push_back(place < row.size() ? row[place] : std::string());
    }
    return chosen;
}

bool AnyNamed(const std::vector<Sample>& samples)
{
    for (const Sample& sample : samples)
        if (!sample.name.empty())
            return true;
    return false;
}

bool Failed(const Sample& sample)
{
    return sample.failure.kind != device::SwitchError::kNone;
}

bool AnyFailed(const std::vector<Sample>& samples)
{
    for (const Sample& sample : samples)
        if (Failed(sample))
            return true;
    return false;
}

std::string FailureText(const Sample& sample)
{
    return utf8::FromWide(sample.failure.Text());
}

}  // namespace

std::string FormatStatus(const Sample& sample, Format format)
{
    switch (format) {
    case Format::kJson:
        return Dump(ToJson(sample), 2);
    case Format::kCsv:
        return csv::Line(Columns(false, true)) + csv::Line(Values(sample, false, true));
    case Format::kText:
        break;
    }
    // A person reads one port best as name and value per line.
    const bool named = !sample.name.empty();
    std::vector<std::string> columns = Columns(false, named);
    std::vector<std::string> values = TextValues(sample, false, named);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < columns.size(); ++i)
        rows.push_back({columns[i], values[i]});
    return Table(rows);
}

std::vector<std::string> ScanColumns()
{
    std::vector<std::string> columns = Columns(false, true);
    columns.push_back(kErrorColumn);
    return columns;
}

std::string FormatScan(const std::vector<Sample>& samples, Format format, const std::vector<std::string>& columns)
{
    if (format == Format::kJson) {
        Json array = Json::array();
        for (const Sample& sample : samples) {
            if (!Failed(sample)) {
                array.push_back(ToJson(sample));
                continue;
            }
            Json object = PortObject(sample);
            object[kErrorColumn] = FailureText(sample);
            array.push_back(std::move(object));
        }
        return Dump(array, 2);
    }
    // Chosen columns are shown as chosen; else CSV keeps one header whatever
    // happened, and text shows a name or error column when needed.
    const bool chosen = !columns.empty();
    const bool named = chosen || format != Format::kText || AnyNamed(samples);
    const bool withErrors = chosen || format == Format::kCsv || AnyFailed(samples);
    std::vector<std::vector<std::string>> rows{Columns(false, named)};
    if (withErrors)
        rows.front().push_back(kErrorColumn);
    for (const Sample& sample : samples) {
        std::vector<std::string> row;
        if (Failed(sample)) {
            // The port and its name; the values it did not send stay empty.
            row = {std::to_string(sample.port)};
            if (named)
                row.push_back(sample.name);
            row.resize(rows.front().size() - 1);
            row.push_back(FailureText(sample));
        } else {
            row = Values(sample, false, named, format == Format::kText);
            if (withErrors)
                row.emplace_back();
        }
        if (format == Format::kText)
            for (std::string& value : row)
                value = EscapeForText(value);
        rows.push_back(std::move(row));
    }
    if (chosen)
        rows = Chosen(rows, columns);
    if (format == Format::kText)
        return Table(rows);
    std::string text;
    for (const auto& row : rows)
        text += csv::Line(row);
    return text;
}

std::string WatchFormatter::Header()
{
    std::vector<std::string> columns = Columns(true, m_named);
    switch (m_format) {
    case Format::kJson:
        return std::string();
    case Format::kCsv:
        return csv::Line(columns);
    case Format::kText:
        break;
    }
    // Each column as wide as its name or a full time stamp; values that are
    // wider push the rest of their line along.
    m_widths.clear();
    for (const std::string& column : columns)
        m_widths.push_back(Width(column));
    m_widths[0] = Width(Iso8601Text(LocalTime{}));
    return TextRow(columns, m_widths);
}

std::string WatchFormatter::Line(const Sample& sample)
{
    switch (m_format) {
    case Format::kJson:
        return Dump(ToJson(sample), -1);
    case Format::kCsv:
        return csv::Line(Values(sample, true, m_named));
    case Format::kText:
        break;
    }
    return TextRow(TextValues(sample, true, m_named), m_widths);
}

std::string FormatRestart(const std::string& address, int port, double waitSeconds, bool waited, Format format)
{
    char seconds[32] = "";
    if (waited && waitSeconds >= 0)
        std::snprintf(seconds, sizeof seconds, "%.1f", waitSeconds);
    switch (format) {
    case Format::kJson: {
        Json object;
        object["address"] = address;
        object["port"] = port;
        object["restarted"] = true;
        if (waited)
            object["waitSeconds"] = waitSeconds >= 0 ? Json(std::stod(seconds)) : Json(nullptr);
        return Dump(object, 2);
    }
    case Format::kCsv:
        return csv::Line({"address", "port", "restarted", "waitSeconds"}) +
               csv::Line({address, std::to_string(port), "true", seconds});
    case Format::kText:
        break;
    }
    std::string text = address + " の " + std::to_string(port) + " 番ポートをリブートしました。\r\n";
    if (waited && waitSeconds >= 0)
        text += std::to_string(port) + " 番ポートのリンクは " + seconds + " 秒で up に戻りました。\r\n";
    return text;
}

}  // namespace cli
