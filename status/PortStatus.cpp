#include "PortStatus.h"

#include <cstring>
#include <cwchar>

#include "CodePage932.h"
#include "TagValue.h"

namespace status {

namespace {
constexpr PortStatusField Field(const char* element, const wchar_t* caption, size_t offset, size_t bytes,
                                PortValueKind kind)
{
    return {element, caption, offset, bytes / sizeof(wchar_t), kind};
}
}  // namespace

// Name, caption and field all come from the member's name; only the port's
// number has a caption of its own.
#define PORT_FIELD_CAPTIONED(name, caption, kind)                                                                      \
    Field(#name, caption, offsetof(PORT_STATUS, name), sizeof(PORT_STATUS::name), PortValueKind::kind)
#define PORT_FIELD(name, kind) PORT_FIELD_CAPTIONED(name, L"" #name, kind)

const PortStatusField kPortStatusFields[kPortStatusFieldCount] = {
    PORT_FIELD_CAPTIONED(id, L"ID", kNumber),
    PORT_FIELD(enabled, kBoolean),
    PORT_FIELD(linkState, kText),
    PORT_FIELD(speed, kText),
    PORT_FIELD(flowCtrlEnabled, kBoolean),
    PORT_FIELD(portMode, kText),
    PORT_FIELD(portRunType, kText),
    PORT_FIELD(sendBytes, kNumber),
    PORT_FIELD(sendBytesSpeed, kNumber),
    PORT_FIELD(sendPackets, kNumber),
    PORT_FIELD(sendPacketsSpeed, kNumber),
    PORT_FIELD(recvBytes, kNumber),
    PORT_FIELD(recvBytesSpeed, kNumber),
    PORT_FIELD(recvPackets, kNumber),
    PORT_FIELD(recvPacketsSpeed, kNumber),
    PORT_FIELD(sendSpeedUseRatio, kNumber),
    PORT_FIELD(recvSpeedUseRatio, kNumber),
    PORT_FIELD(sendSpeedCrest, kNumber),
    PORT_FIELD(recvSpeedCrest, kNumber),
    PORT_FIELD(poePower, kNumber),
    PORT_FIELD(portFailure, kText),
};

#undef PORT_FIELD
#undef PORT_FIELD_CAPTIONED

wchar_t* FieldOf(PORT_STATUS& status, size_t index)
{
    // The index must be below kPortStatusFieldCount; it is not checked.
    return reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(&status) + kPortStatusFields[index].offset);
}

const wchar_t* FieldOf(const PORT_STATUS& status, size_t index)
{
    return reinterpret_cast<const wchar_t*>(reinterpret_cast<const char*>(&status) + kPortStatusFields[index].offset);
}

bool HoldsNoValue(const PORT_STATUS& status)
{
    for (size_t i = 0; i < kPortStatusFieldCount; ++i)
        if (FieldOf(status, i)[0] != L'\0')
            return false;
    return true;
}

void ParsePortStatus(PORT_STATUS* status, const char* answer)
{
    // A null answer goes on with length 0, and GetTagValue then returns an empty value for each
    // element.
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

namespace {
// The widest field (all but the id's 8 units); a wider one would still be
// safe, its long values only marked as cut too soon.
constexpr size_t kWidestField = sizeof(PORT_STATUS::enabled) / sizeof(wchar_t);
// Room for the widest field's characters all double-byte, and a zero: a value
// that does not fit this was longer than any field in any case.
constexpr size_t kWholeValueSize = 2 * (kWidestField - 1) + 1;

void ConvertWhole(const char* answer, size_t length, const PortStatusField& element, wchar_t* field)
{
    wmemset(field, L'\0', element.width);
    char value[kWholeValueSize];
    const bool whole = CopyTagValue(answer, length, element.element, value, sizeof(value));
    // At most one UTF-16 unit per byte: the conversion itself never cuts.
    wchar_t wide[kWholeValueSize];
    if (!cp932::ToWide(value, wide, kWholeValueSize))
        return;
    const size_t units = wcslen(wide);
    if (whole && units < element.width) {
        wmemcpy(field, wide, units);
        return;
    }
    const size_t kept = units < element.width - 2 ? units : element.width - 2;
    wmemcpy(field, wide, kept);
    field[kept] = kCutMark;
}
}  // namespace

void ParseWholePortStatus(PORT_STATUS* status, const char* answer, size_t length)
{
    for (size_t i = 0; i < kPortStatusFieldCount; ++i)
        ConvertWhole(answer, length, kPortStatusFields[i], FieldOf(*status, i));
}

wchar_t* ConvertToField(const char* value, wchar_t* field, size_t width)
{
    if (width == 0)
        return field;
    // Clears what an earlier, longer value left behind when the record is filled again.
    wmemset(field, L'\0', width);
    // The whole value is checked, so an invalid sequence beyond the cut
    // still makes the field empty.
    cp932::ToWide(value, field, width);
    return field;
}

}  // namespace status
