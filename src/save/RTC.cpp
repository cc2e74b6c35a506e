/*
 * Reads the local clock into a calendar record and orders two such records by their most
 * significant differing field.
 */
#include "save/RTC.h"

#include <ctime>

namespace rinto {

int RTC::Compare(const RTC& other) const {
    // Only the sign orders the times; the size is no duration. 31 December 2024 against 1 January
    // 2025 gives −1, from the year alone.
    if (year != other.year) return int(year) - int(other.year);
    if (month != other.month) return int(month) - int(other.month);
    if (day != other.day) return int(day) - int(other.day);
    if (hour != other.hour) return int(hour) - int(other.hour);
    if (minute != other.minute) return int(minute) - int(other.minute);
    return int(second) - int(other.second);
}

RTC GetRTC() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    RTC rtc;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    rtc.year = u16(local.tm_year + 1900);
    rtc.month = u8(local.tm_mon + 1);
    rtc.day = u8(local.tm_mday);
    rtc.hour = u8(local.tm_hour);
    rtc.minute = u8(local.tm_min);
    // A leap second reads as 60; the record keeps it.
    rtc.second = u8(local.tm_sec);
    return rtc;
}

}  // namespace rinto
