/*
 * Checks Time::from_hours against fixed hour counts, then checks that Time::at agrees with the
 * same sum done by hand from MoonCalendar. The current time can't be predicted, so it is tested
 * only for field ranges.
 */
#include <gtest/gtest.h>

#include "world/base/time.h"

namespace brennic {
namespace {

TEST(TimeTest, HoursSinceTheNewMoon) {
    struct Case {
        double h;
        Time t;
    };
    // Fields run season, watch, hour, milli. For 709.0 there are 70 whole watches: 70 mod 12 is
    // watch 10, and 70 / 15 rounds down to season 4.
    const Case cases[] = {
        {0.0, {0, 0, 0, 0}},
        {151.5, {1, 3, 1, 500}},
        {709.0, {4, 10, 9, 0}},
        {9.9995, {0, 0, 9, 999}},
        {149.0, {0, 2, 9, 0}},
        {150.25, {1, 3, 0, 250}},
        {900.0, {0, 6, 0, 0}},
        {-5.5, {0, 0, 0, 0}},
        {-0.01, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Time::from_hours(c.h), c.t) << c.h << ": " << Time::from_hours(c.h).to_string();
}

TEST(TimeTest, FromTheMoonCalendar) {
    const UTCDateTime moment{2000, 1, 13, 3, 0, 0};
    const MoonCalendar cal = MoonCalendar::for_datetime(moment);
    const double h = (cal.julian_day - cal.new_moon().julian_day) * 24.0;
    EXPECT_EQ(Time::at(moment), Time::from_hours(h));
    EXPECT_EQ(Time::at(moment), Time::at(moment));
    EXPECT_EQ(Time::at(moment).season, 1u);  // about 150 hours after the new moon of 6 January
    const Time now = Time::now();
    EXPECT_LE(now.season, 5u);
    EXPECT_LE(now.watch, 11u);
    EXPECT_LE(now.hour, 9u);
    EXPECT_LE(now.milli, 999u);
    EXPECT_EQ(Time::from_hours(151.5).to_string(), "Time { season: 1, watch: 3, hour: 1, milli: 500 }");
}

}  // namespace
}  // namespace brennic
