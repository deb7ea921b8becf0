#include "PortStatus.h"

#include <cstring>
#include <cwchar>

#include "CodePage932.h"
#include "TagValue.h"

namespace {
constexpr PortStatusField Field(const char* element, size_t offset, size_t bytes)
{
    return {element, offset, bytes / sizeof(wchar_t)};
}
}  // namespace

#define PORT_FIELD(name) Field(#name, offsetof(PORT_STATUS, name), sizeof(PORT_STATUS::name))

const PortStatusField kPortStatusFields[kPortStatusFieldCount] = {
    PORT_FIELD(id),
    PORT_FIELD(enabled),
    PORT_FIELD(linkState),
    PORT_FIELD(speed),
    PORT_FIELD(flowCtrlEnabled),
    PORT_FIELD(portMode),
    PORT_FIELD(portRunType),
    PORT_FIELD(sendBytes),
    PORT_FIELD(sendBytesSpeed),
    PORT_FIELD(sendPackets),
    PORT_FIELD(sendPacketsSpeed),
    PORT_FIELD(recvBytes),
    PORT_FIELD(recvBytesSpeed),
    PORT_FIELD(recvPackets),
    PORT_FIELD(recvPacketsSpeed),
    PORT_FIELD(sendSpeedUseRatio),
    PORT_FIELD(recvSpeedUseRatio),
    PORT_FIELD(sendSpeedCrest),
    PORT_FIELD(recvSpeedCrest),
    PORT_FIELD(poePower),
    PORT_FIELD(portFailure),
};

#undef PORT_FIELD

wchar_t* FieldOf(PORT_STATUS& status, size_t index)
{
    return reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(&status) + kPortStatusFields[index].offset);
}

const wchar_t* FieldOf(const PORT_STATUS& status, size_t index)
{
    return reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(&status) + kPortStatusFields[index].offset);
}

void ParsePortStatus(PORT_STATUS* status, const char* answer)
{
    ParsePortStatus(status, answer, answer ? strlen(answer) : 0);
}

void ParsePortStatus(PORT_STATUS* status, const char* answer, size_t length)
{
    // Every value passes through the thread's value buffer: convert it before
    // the next element is extracted.
    for (size_t i = 0; i < kPortStatusFieldCount; ++i)
        ConvertToField(GetTagValue(answer, length, kPortStatusFields[i].element), FieldOf(*status, i),
                       kPortStatusFields[i].width);
}

wchar_t* ConvertToField(const char* value, wchar_t* field, size_t width)
{
    if (width == 0)
        return field;
    wmemset(field, L'\0', width);
    // The whole value is checked, so an invalid sequence beyond the cut
    // still makes the field empty.
    cp932::ToWide(value, field, width);
    return field;
}
