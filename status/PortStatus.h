// The decoded working state of one port: 21 fixed-width UTF-16 fields named
// after the switch's status elements, each with its terminating zero.
#pragma once

#include <cstddef>

namespace status {

struct PORT_STATUS {
    wchar_t id[8];
    wchar_t enabled[32];
    wchar_t linkState[32];
    wchar_t speed[32];
    wchar_t flowCtrlEnabled[32];
    wchar_t portMode[32];
    wchar_t portRunType[32];
    wchar_t sendBytes[32];
    wchar_t sendBytesSpeed[32];
    wchar_t sendPackets[32];
    wchar_t sendPacketsSpeed[32];
    wchar_t recvBytes[32];
    wchar_t recvBytesSpeed[32];
    wchar_t recvPackets[32];
    wchar_t recvPacketsSpeed[32];
    wchar_t sendSpeedUseRatio[32];
    wchar_t recvSpeedUseRatio[32];
    wchar_t sendSpeedCrest[32];
    wchar_t recvSpeedCrest[32];
    wchar_t poePower[32];
    wchar_t portFailure[32];
};

// One element of the record: its name in the answer, its caption in the
// list, and its field.
// What a field's text stands for: counts, rates, ratios, the port's number
// and its power are numbers, two flags are true/false, the rest is text.
enum class PortValueKind { kText, kNumber, kBoolean };

struct PortStatusField {
    const char* element;
    const wchar_t* caption;  // the element's name; the port's number "ID" in capitals
    size_t offset;           // byte offset of the field in PORT_STATUS
    size_t width;            // in UTF-16 units, terminator included
    PortValueKind kind;
};

constexpr size_t kPortStatusFieldCount = 21;

// The fields in record order (the order of the list's rows too): the one
// list of the 21 element names.
extern const PortStatusField kPortStatusFields[kPortStatusFieldCount];

// The field of `status` that entry `index` of kPortStatusFields describes.
wchar_t* FieldOf(PORT_STATUS& status, size_t index);
const wchar_t* FieldOf(const PORT_STATUS& status, size_t index);
// True when all 21 fields are empty: the answer was empty or held none of
// the elements, so it says nothing of the port.
bool HoldsNoValue(const PORT_STATUS& status);

// Fills all 21 fields from the status answer (code page 932 text). Leaves the
// process's locale alone and keeps no shared buffer: safe on any thread.
void ParsePortStatus(PORT_STATUS* status, const char* answer);
// The same over the answer's first `length` bytes, which may hold zero bytes:
// a value with a zero byte is empty, the values after it are read as usual.
void ParsePortStatus(PORT_STATUS* status, const char* answer, size_t length);

// What ends a field whose value did not fit it whole: U+2026 "…", after the
// value's first width - 2 characters. No number holds it, so a cut value is
// never taken for one (formats/DecimalText.h) by any program.
constexpr wchar_t kCutMark = L'\u2026';

// Fills all 21 fields with the values whole, for the programs that show,
// type or export them (the port monitor, the command-line program, the
// agent), where ParsePortStatus keeps the main dialog's 15-byte cut: a value
// of at most width - 1 characters arrives as it came, a longer one as its
// first width - 2 characters and kCutMark. Text not valid in code page 932
// (in the 62 bytes read, enough for any field) gives an empty field, as
// there. Same search, same answers with zero bytes.
void ParseWholePortStatus(PORT_STATUS* status, const char* answer, size_t length);

// Converts a code page 932 value into a field of `width` units; the value is
// cut to width - 1 characters, and text not valid in the code page gives an
// empty field. Returns the field.
wchar_t* ConvertToField(const char* value, wchar_t* field, size_t width);

}  // namespace status
