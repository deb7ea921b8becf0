#include "TagValue.h"

#include <cstdio>
#include <cstring>

namespace {
char g_value[kTagValueSize];
constexpr size_t kTagSize = 64;
}  // namespace

const char* GetTagValue(const char* answer, const char* name)
{
    memset(g_value, 0, sizeof(g_value));
    if (!answer || !name)
        return g_value;

    // "</" + name + ">" and its zero must fit the tag buffer whole; a cut tag
    // would match the wrong element.
    if (strlen(name) > kTagSize - 4)
        return g_value;
    char openTag[kTagSize];
    char closeTag[kTagSize];
    snprintf(openTag, sizeof(openTag), "<%s>", name);
    snprintf(closeTag, sizeof(closeTag), "</%s>", name);

    const char* open = strstr(answer, openTag);
    if (!open)
        return g_value;
    // Both searches start at the beginning: the first occurrence wins.
    const char* close = strstr(answer, closeTag);
    if (!close)
        return g_value;

    const char* start = open + strlen(openTag);
    // A closing tag before the opening one (the element first came with
    // attributes) gives no value rather than a negative length.
    if (close <= start)
        return g_value;
    size_t length = static_cast<size_t>(close - start);
    if (length > kTagValueSize - 1)
        length = kTagValueSize - 1;
    memcpy(g_value, start, length);
    return g_value;
}
