#include "RowLooks.h"

#include <cwchar>

namespace monitor {

namespace {

constexpr size_t kLinkState = 2;
constexpr size_t kPortFailure = 20;

constexpr uint32_t kLightGreen = RgbColour(0xD8, 0xF5, 0xD0);
constexpr uint32_t kGreyText = RgbColour(0x80, 0x80, 0x80);
constexpr uint32_t kLightRed = RgbColour(0xFF, 0xD0, 0xD0);
constexpr uint32_t kPaleYellow = RgbColour(0xFF, 0xF6, 0xC8);

}  // namespace

// Keep the entries of one field together, with nullptr last: it matches any non-empty value, and
// the loop remembers only the last decided field.
const RowLookEntry kRowLooks[] = {
    {kLinkState, L"up", {kKeepColour, kLightGreen}},
    {kLinkState, L"down", {kGreyText, kKeepColour}},
    {kPortFailure, L"normal", {kKeepColour, kKeepColour}},
    {kPortFailure, nullptr, {kKeepColour, kLightRed}},
};
const size_t kRowLookCount = sizeof(kRowLooks) / sizeof(kRowLooks[0]);
// Grey text as a down link has, but on pale yellow: neither green nor red,
// which speak of the link now.
const RowColours kStaleLook = {kGreyText, kPaleYellow};

RowColours RowColoursOf(const status::PORT_STATUS& status)
{
    RowColours colours;
    size_t decided = status::kPortStatusFieldCount;  // the field whose first match was taken
    for (size_t i = 0; i < kRowLookCount; ++i) {
        const RowLookEntry& entry = kRowLooks[i];
        if (entry.field == decided)
            continue;
        const wchar_t* value = status::FieldOf(status, entry.field);
        bool match = entry.value ? wcscmp(value, entry.value) == 0 : value[0] != L'\0';
        if (!match)
            continue;
        decided = entry.field;
        if (entry.colours.text != kKeepColour)
            colours.text = entry.colours.text;
        if (entry.colours.background != kKeepColour)
            colours.background = entry.colours.background;
    }
    return colours;
}

}  // namespace monitor
