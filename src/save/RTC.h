// A calendar time as the save slots show it.
#pragma once

#include "base/Types.h"

namespace rinto {

struct RTC {
    u16 year = 0;
    u8 month = 0;  // 1 ... 12
    u8 day = 0;
    u8 hour = 0;
    u8 minute = 0;
    u8 second = 0;
    u8 unused = 0;

    // this − other of the first of year, month, day, hour, minute, second that differs; 0 when
    // all are equal.
    int Compare(const RTC& other) const;
};
static_assert(sizeof(RTC) == 8, "RTC is an 8-byte record");

// The local time now. Thread-safe.
RTC GetRTC();

}  // namespace rinto
