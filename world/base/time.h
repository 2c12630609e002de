#pragma once
// The world clock: hours since the true new moon that began the current lunation, cut into
// seasons of 150 hours, watches of 10 hours, hours and thousandths of an hour.
#include <cstdint>
#include <string>

#include "world/base/moon.h"

namespace brennic {

struct Time {
    uint64_t season = 0;  // 0 to 5
    uint64_t watch = 0;   // 0 to 11
    uint64_t hour = 0;    // 0 to 9
    uint64_t milli = 0;   // 0 to 999

    // The world time now, from the system clock in UTC.
    static Time now();
    // The world time at a moment of UTC.
    static Time at(const UTCDateTime& dt);
    // The world time H hours after the new moon; a negative H reads as 0 in every field.
    static Time from_hours(double h);

    std::string to_string() const;  // "Time { season: 1, watch: 3, hour: 1, milli: 500 }"
    friend bool operator==(const Time&, const Time&) = default;
};

}  // namespace brennic
