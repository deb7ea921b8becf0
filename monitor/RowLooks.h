// How a row of the port table looks, from the values a switch is known to
// send. The one table lives in RowLooks.cpp; extend it there. No Windows
// headers: colours are 0x00BBGGRR like the platform's COLORREF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PortStatus.h"

namespace monitor {

constexpr uint32_t kKeepColour = 0xFFFFFFFFu;

constexpr uint32_t RgbColour(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

struct RowColours {
    uint32_t text = kKeepColour;  // kKeepColour: the list's own colour
    uint32_t background = kKeepColour;
};

struct RowLookEntry {
    size_t field;          // index into status::kPortStatusFields
    const wchar_t* value;  // nullptr: any other non-empty value of that field
    RowColours colours;
};

extern const RowLookEntry kRowLooks[];
extern const size_t kRowLookCount;

// A row whose values did not come with the last scan (the port's query
// failed, or the switch did not answer): its own look whatever the values say,
// so that old values are never taken for live ones.
extern const RowColours kStaleLook;

// The colours of a row: for each field the first matching entry; later
// fields' colours win where both set one. Unknown values keep the list's own.
RowColours RowColoursOf(const status::PORT_STATUS& status);

}  // namespace monitor
