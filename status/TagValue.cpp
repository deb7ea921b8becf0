#include "TagValue.h"

#include <cstdio>
#include <cstring>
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
}  // namespace

const char* GetTagValue(const char* answer, const char* name)
{
    return GetTagValue(answer, answer ? strlen(answer) : 0, name);
}

const char* GetTagValue(const char* answer, size_t length, const char* name)
{
    memset(t_value, 0, sizeof(t_value));
    if (!answer || !name)
        return t_value;

    // "</" + name + ">" and its zero must fit the tag buffer whole; a cut tag
    // would match the wrong element.
    if (strlen(name) > kTagSize - 4)
        return t_value;
    char openTag[kTagSize];
    char closeTag[kTagSize];
    snprintf(openTag, sizeof(openTag), "<%s>", name);
    snprintf(closeTag, sizeof(closeTag), "</%s>", name);

    // Bytes with their length: a zero byte inside the answer ends nothing.
    const std::string_view text(answer, length);
    const size_t open = text.find(openTag);
    if (open == std::string_view::npos)
        return t_value;
    // Both searches start at the beginning: the first occurrence wins.
    const size_t close = text.find(closeTag);
    if (close == std::string_view::npos)
        return t_value;

    const size_t start = open + strlen(openTag);
    // A closing tag before the opening one (the element first came with
    // attributes) gives no value rather than a negative length.
    if (close <= start)
        return t_value;
    const std::string_view value = text.substr(start, close - start);
    // A zero byte would end the value early and pass for valid text.
    if (value.find('\0') != std::string_view::npos)
        return t_value;
    memcpy(t_value, value.data(), CutLength(value.data(), value.size(), kTagValueSize - 1));
    return t_value;
}

}  // namespace status
