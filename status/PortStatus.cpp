#include "PortStatus.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "TagValue.h"

#define PORT_FIELD(name) {#name, offsetof(PORT_STATUS, name), sizeof(PORT_STATUS::name) / sizeof(wchar_t)}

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
    return reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(&status) +
                                            kPortStatusFields[index].offset);
}

void ParsePortStatus(PORT_STATUS* status, const char* answer)
{
    for (size_t i = 0; i < kPortStatusFieldCount; ++i) {
        // Every value passes through the one value buffer: convert it before
        // the next element is extracted.
        const char* value = GetTagValue(answer, kPortStatusFields[i].element);
        ConvertToField(value, FieldOf(*status, i), kPortStatusFields[i].width);
    }
}

wchar_t* ConvertToField(const char* value, wchar_t* field, size_t width)
{
    setlocale(LC_ALL, "jpn");
    if (width == 0)
        return field;
    wmemset(field, L'\0', width);
    // Validate the whole value first: an invalid sequence beyond the cut
    // still makes the field empty.
    if (mbstowcs(nullptr, value, 0) == static_cast<size_t>(-1))
        return field;
    if (mbstowcs(field, value, width - 1) == static_cast<size_t>(-1))
        wmemset(field, L'\0', width);
    field[width - 1] = L'\0';
    return field;
}
