/*
 * Turns a UTC moment into world time: now() feeds at(), which measures the hours since the new
 * moon, and from_hours() cuts them into fields.
 */
#include "world/base/time.h"

#include <cmath>

namespace brennic {

namespace {
// Truncation toward zero; negative values and NaN give 0.
uint64_t to_u64(double x) {
    if (!(x > 0)) return 0;
    // The bound is 2^64 exactly; converting a double that large to uint64_t would be undefined.
    if (x >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(x);
}
}  // namespace

Time Time::from_hours(double h) {
    Time t;
    t.milli = to_u64((h - std::trunc(h)) * 1000.0);
    const double whole = std::floor(h);
    t.hour = to_u64(std::fmod(whole, 10.0));
    const double w = std::floor(whole / 10.0);
    // Wraps separately from the season: at 151.5 hours w is 15, giving watch 3 and season 1.
    t.watch = to_u64(std::fmod(w, 12.0));
    t.season = to_u64(std::fmod(std::floor(w / 15.0), 6.0));
    return t;
}

Time Time::at(const UTCDateTime& dt) {
    const MoonCalendar cal = MoonCalendar::for_datetime(dt);
    return from_hours((cal.julian_day - cal.new_moon().julian_day) * 24.0);
}

Time Time::now() { return at(UTCDateTime::now()); }

std::string Time::to_string() const {
    return "Time { season: " + std::to_string(season) + ", watch: " + std::to_string(watch) +
           ", hour: " + std::to_string(hour) + ", milli: " + std::to_string(milli) + " }";
}

}  // namespace brennic
