#pragma once
// Moon-phase calendar: mean and true phases of the moon after Meeus's Astronomical Formulae for
// Calculators, and the lunation that a moment of UTC lies in. Pure arithmetic in double precision.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace brennic {

// A calendar date and time of day in UTC, in whole seconds.
struct UTCDateTime {
    int32_t year = 1970;
    uint32_t month = 1;
    uint32_t day = 1;
    uint32_t hour = 0;
    uint32_t minute = 0;
    uint32_t second = 0;

    // The current time of the platform clock in UTC; fractions of a second are dropped.
    static UTCDateTime now();
    // Whether the fields name a real calendar date and a time of day.
    bool is_valid() const;
    // Seconds since 1970-01-01T00:00:00Z; none when the date-time is not valid.
    std::optional<int64_t> timestamp() const;
    std::string to_string() const;

    friend bool operator==(const UTCDateTime&, const UTCDateTime&) = default;
};

// One phase of the moon: its Julian day and its date-time.
struct MoonPhase {
    double julian_day = 0;
    UTCDateTime datetime;
};

// The lunation around one moment, with its five phase events.
struct MoonCalendar {
    std::optional<int64_t> timestamp;  // none when the date-time is not valid
    double julian_day = 0;             // the Julian day of the moment
    UTCDateTime datetime;
    int64_t lunation = 0;
    // The new moon that begins the lunation, first quarter, full moon, last quarter and the new
    // moon that ends it.
    std::array<MoonPhase, 5> phases{};

    const MoonPhase& new_moon() const { return phases[0]; }
    const MoonPhase& first_quarter() const { return phases[1]; }
    const MoonPhase& full_moon() const { return phases[2]; }
    const MoonPhase& last_quarter() const { return phases[3]; }
    const MoonPhase& next_new_moon() const { return phases[4]; }

    static MoonCalendar for_datetime(const UTCDateTime& dt);
};

// The Julian day of a date-time (Gregorian calendar from 15 October 1582, Julian before).
double julian_day(const UTCDateTime& dt);
// The date-time of a Julian day, rounded to the nearest second.
UTCDateTime datetime_from_julian_day(double jd);
// The Julian day of a phase (0 new, 0.25 first quarter, 0.5 full, 0.75 last quarter) of lunation k,
// counted from k = 0 at the mean new moon of Julian day 2415020.75933.
double truephase(double k, double phase);

}  // namespace brennic
