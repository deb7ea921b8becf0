#include "TagValue.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "CodePage932.h"

namespace status {

namespace {
// One value buffer per thread: the port monitor decodes on a worker while the
// dialog may decode on its own thread.
thread_local char t_value[kTagValueSize];
constexpr size_t kTagSize = 64;

// How many of the value's first `length` bytes to keep within `limit`: the
// cut never ends inside a double-byte character, so a lead byte whose trail
// byte falls beyond the limit is dropped. A lead byte followed by something
// that is no trail byte is kept, so the value stays invalid and its field
// empty, as the answer deserves.
size_t CutLength(const char* value, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t i = 0;
    while (i < limit) {
        if (!cp932::IsLeadByte(static_cast<unsigned char>(value[i]))) {
            ++i;
            continue;
        }
        if (i + 1 < limit) {
            i += 2;
            continue;
        }
        // The lead byte is the last byte that fits; its partner is value[limit].
        return cp932::IsTrailByte(static_cast<unsigned char>(value[limit])) ? i : limit;
    }
    return limit;
}

// The bytes between the first "<name>" and the first "</name>" of the
// answer's first `length` bytes; nothing when either is missing, they are in
// the wrong order, or the value holds a zero byte.
std::optional<std::string_view> FindValue(const char* answer, size_t length, const char* name)
{
    if (!answer || !name)
        return std::nullopt;

    // "</" + name + ">" and its zero must fit the tag buffer whole; a cut tag
    // would match the wrong element.
    if (strlen(name) > kTagSize - 4)
        return std::nullopt;
    char openTag[kTagSize];
    char closeTag[kTagSize];
    snprintf(openTag, sizeof(openTag), "<%s>", name);
    snprintf(closeTag, sizeof(closeTag), "</%s>", name);

    // Bytes with their length: a zero byte inside the answer ends nothing.
    const std::string_view text(answer, length);
    const size_t open = text.find(openTag);
    if (open == std::string_view::npos)
        return std::nullopt;
    // Both searches start at the beginning: the first occurrence wins.
    const size_t close = text.find(closeTag);
    if (close == std::string_view::npos)
        return std::nullopt;

    const size_t start = open + strlen(openTag);
    // A closing tag before the opening one (the element first came with
    // attributes) gives no value rather than a negative length.
    if (close <= start)
        return std::nullopt;
    const std::string_view value = text.substr(start, close - start);
    // A zero byte would end the value early and pass for valid text.
    if (value.find('\0') != std::string_view::npos)
        return std::nullopt;
    return value;
}
}  // namespace

const char* GetTagValue(const char* answer, const char* name)
{
    return GetTagValue(answer, answer ? strlen(answer) : 0, name);
}

const char* GetTagValue(const char* answer, size_t length, const char* name)
{
    CopyTagValue(answer, length, name, t_value, sizeof(t_value));
    return t_value;
}

bool CopyTagValue(const char* answer, size_t length, const char* name, char* out, size_t size)
{
    if (size == 0)
        return false;
    memset(out, 0, size);
    const std::optional<std::string_view> value = FindValue(answer, length, name);
    if (!value)
        return true;
    const size_t kept = CutLength(value->data(), value->size(), size - 1);
    memcpy(out, value->data(), kept);
    return kept == value->size();
}

}  // namespace status
