// Windows' clock and zone as a LocalTime.
#pragma once

#include <windows.h>

#include "LocalTime.h"

// The local time at the UTC moment `utc`, with the offset the zone had at
// that moment (daylight saving included). A moment Windows cannot convert
// is given as UTC with offset 0.
LocalTime LocalTimeOf(const FILETIME& utc);

// The local time now.
LocalTime LocalTimeNow();
