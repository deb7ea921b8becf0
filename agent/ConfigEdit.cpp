#include "ConfigEdit.h"

#include <cstddef>
#include <vector>

#include "CodePage932.h"

namespace agent {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of the file: [begin, end) without its line end; next is where
// the following line begins.
struct Line {
    size_t begin;
    size_t end;
    size_t next;
};

std::vector<Line> SplitLines(const std::string& text, size_t start)
{
    std::vector<Line> lines;
    size_t begin = start;
    while (begin < text.size()) {
        size_t newline = text.find('\n', begin);
        size_t next = newline == std::string::npos ? text.size() : newline + 1;
        size_t end = newline == std::string::npos ? text.size() : newline;
        if (end > begin && text[end - 1] == '\r')
            --end;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

size_t SkipBlanks(const std::string& text, size_t at, size_t end)
{
    while (at < end && IsBlank(text[at]))
        ++at;
    return at;
}

// True when the rest of the line from `at` is blanks, or blanks and a comment.
bool OnlyCommentLeft(const std::string& text, size_t at, size_t end)
{
    at = SkipBlanks(text, at, end);
    return at == end || text[at] == ';';
}

// True when `word` is at `at` in any letter case of its ASCII letters; in
// code page 932 the second byte of a double-byte character is compared as it
// is (0x41-0x5A there are no letters).
bool StartsWithAt(const std::string& text, size_t at, size_t end, const std::string& word, ConfigEncoding encoding)
{
    if (end - at < word.size())
        return false;
    bool trail = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char a = text[at + i];
        const char b = word[i];
        if (trail ? a != b : Lower(a) != Lower(b))
            return false;
        trail = !trail && encoding == ConfigEncoding::Cp932 && cp932::IsLeadByte(static_cast<unsigned char>(b));
    }
    return true;
}

// Any section header: "[" after blanks. A byte-wise test is safe in code page
// 932 too: a line begins outside a double-byte character.
bool IsSectionHeader(const std::string& text, const Line& line)
{
    const size_t at = SkipBlanks(text, line.begin, line.end);
    return at < line.end && text[at] == '[';
}

// The name is compared as bytes right after "[Switch" and blanks, and must be
// followed by "]": no search for "]" inside the name, whose code page 932
// bytes may hold one.
bool IsSwitchHeader(const std::string& text, const Line& line, ConfigEncoding encoding, const std::string& name)
{
    size_t at = SkipBlanks(text, line.begin, line.end);
    if (at >= line.end || text[at] != '[')
        return false;
    at = SkipBlanks(text, at + 1, line.end);
    if (!StartsWithAt(text, at, line.end, "switch", ConfigEncoding::Utf8))
        return false;
    at += 6;
    const size_t nameAt = SkipBlanks(text, at, line.end);
    if (nameAt == at)
        return false;
    at = nameAt;
    if (name.empty() || !StartsWithAt(text, at, line.end, name, encoding))
        return false;
    at = SkipBlanks(text, at + name.size(), line.end);
    if (at >= line.end || text[at] != ']')
        return false;
    return OnlyCommentLeft(text, at + 1, line.end);
}

// Where the key's "=" is when the line sets `key`, else npos.
size_t KeyEquals(const std::string& text, const Line& line, const std::string& key)
{
    size_t at = SkipBlanks(text, line.begin, line.end);
    if (!StartsWithAt(text, at, line.end, key, ConfigEncoding::Utf8))
        return std::string::npos;
    at = SkipBlanks(text, at + key.size(), line.end);
    return at < line.end && text[at] == '=' ? at : std::string::npos;
}

// Any key line: something before an "=" and not a comment.
bool IsKeyLine(const std::string& text, const Line& line)
{
    const size_t at = SkipBlanks(text, line.begin, line.end);
    if (at == line.end || text[at] == ';' || text[at] == '[')
        return false;
    return text.find('=', at) < line.end;
}

// Where a trailing comment begins (the blanks before its ";"), or the line's end.
size_t TrailingComment(const std::string& text, size_t from, size_t end)
{
    for (size_t at = from; at < end; ++at) {
        if (text[at] == ';' && (at == from || IsBlank(text[at - 1]))) {
            size_t start = at;
            while (start > from && IsBlank(text[start - 1]))
                --start;
            return start;
        }
    }
    return end;
}

std::string LineEndOf(const std::string& text)
{
    const size_t newline = text.find('\n');
    return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

ConfigEditResult SetSwitchValue(std::string& text, ConfigEncoding encoding, const std::string& switchName,
                                const std::string& key, const std::string& value)
{
    const size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    const std::vector<Line> lines = SplitLines(text, start);

    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsSwitchHeader(text, lines[i], encoding, switchName))
            continue;
        if (header != lines.size())
            return ConfigEditResult::Duplicate;
        header = i;
    }
    if (header == lines.size())
        return ConfigEditResult::NoSection;

    size_t lastKeyLine = header;
    for (size_t i = header + 1; i < lines.size() && !IsSectionHeader(text, lines[i]); ++i) {
        const Line& line = lines[i];
        const size_t equals = KeyEquals(text, line, key);
        if (equals != std::string::npos) {
            const size_t valueAt = equals + 1;
            const size_t comment = TrailingComment(text, valueAt, line.end);
            text.replace(valueAt, comment - valueAt, value);
            return ConfigEditResult::Replaced;
        }
        if (IsKeyLine(text, line))
            lastKeyLine = i;
    }

    const Line& after = lines[lastKeyLine];
    const std::string lineEnd = LineEndOf(text);
    std::string added = key + "=" + value + lineEnd;
    if (after.next == after.end)  // the last line has no line end
        added = lineEnd + key + "=" + value;
    text.insert(after.next, added);
    return ConfigEditResult::Added;
}

}  // namespace agent
