/*
 * Checks the moon calendar against known dates, calendar rules and the mean-phase formula. Several
 * tests go through MoonCalendar::for_datetime, which yields the Julian day, the optional timestamp
 * and the five phases together; the others call the conversions and truephase directly. The minute
 * of a new moon and the gaps between phases have tolerances, while date conversions must match.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "world/base/moon.h"

namespace brennic {
namespace {

TEST(MoonCalendarTest, NewMoonOfJanuary2000) {
    const MoonCalendar cal = MoonCalendar::for_datetime({2000, 1, 10, 12, 0, 0});
    const UTCDateTime nm = cal.new_moon().datetime;
    EXPECT_EQ(nm.year, 2000);
    EXPECT_EQ(nm.month, 1u);
    EXPECT_EQ(nm.day, 6u);
    EXPECT_EQ(nm.hour, 18u);
    EXPECT_NEAR(static_cast<double>(nm.minute), 14.0, 3.0);
    EXPECT_EQ(cal.full_moon().datetime.day, 21u);
    EXPECT_EQ(cal.next_new_moon().datetime.month, 2u);
    EXPECT_EQ(cal.next_new_moon().datetime.day, 5u);
    EXPECT_EQ(cal.first_quarter().datetime.day, 14u);
    EXPECT_EQ(cal.last_quarter().datetime.day, 28u);
    // The lunation number has its own zero. In the count of truephase this new moon is k = 1237,
    // since 2415020.76 + 29.5306 * 1237 is about 2451550.1, and 1237 - 953 = 284.
    EXPECT_EQ(cal.lunation, 953);
    ASSERT_TRUE(cal.timestamp);
    EXPECT_EQ(*cal.timestamp, 947505600);
    for (size_t i = 1; i < cal.phases.size(); ++i) EXPECT_LT(cal.phases[i - 1].julian_day, cal.phases[i].julian_day);
}

TEST(MoonCalendarTest, TheLunationBracketsTheMomentThroughAYear) {
    for (uint32_t month = 1; month <= 12; ++month)
        for (uint32_t day : {1u, 9u, 17u, 25u}) {
            const MoonCalendar cal = MoonCalendar::for_datetime({2026, month, day, 7, 30, 0});
            // The moment may fall a little outside its lunation: the bounds below allow 28 hours
            // before the new moon and 4 hours after the next one.
            const double j = cal.julian_day;
            // True new moons stray from the mean ones by less than 0.63 days.
            EXPECT_GT(j, cal.new_moon().julian_day - 28.0 / 24.0) << month << "/" << day;
            EXPECT_LT(j, cal.next_new_moon().julian_day + 4.0 / 24.0) << month << "/" << day;
            const double length = cal.next_new_moon().julian_day - cal.new_moon().julian_day;
            EXPECT_GT(length, 29.2);
            EXPECT_LT(length, 29.9);
        }
}

TEST(JulianDayTest, CalendarConversions) {
    // Julian days begin at noon, so noon gives a whole number and the midnights below end in .5.
    EXPECT_DOUBLE_EQ(julian_day({2000, 1, 1, 12, 0, 0}), 2451545.0);
    EXPECT_EQ(datetime_from_julian_day(2451545.0), (UTCDateTime{2000, 1, 1, 12, 0, 0}));
    EXPECT_EQ(datetime_from_julian_day(julian_day({1987, 6, 19, 23, 59, 30})), (UTCDateTime{1987, 6, 19, 23, 59, 30}));
    // The Gregorian term applies from 5 October 1582: the calendar skips ten days there.
    EXPECT_DOUBLE_EQ(julian_day({1582, 10, 4, 0, 0, 0}), 2299159.5);
    EXPECT_DOUBLE_EQ(julian_day({1582, 10, 15, 0, 0, 0}), 2299160.5);
    // 5 October gives 2299150.5, nine days before 4 October: dates in the gap are already counted
    // as Gregorian.
    EXPECT_DOUBLE_EQ(julian_day({1582, 10, 5, 0, 0, 0}) + 10, julian_day({1582, 10, 15, 0, 0, 0}));
}

TEST(MoonCalendarTest, InvalidDateTimesStillGiveACalendar) {
    const MoonCalendar feb30 = MoonCalendar::for_datetime({2001, 2, 30, 0, 0, 0});
    EXPECT_FALSE(feb30.timestamp);
    // The excess days carry over: 30 February 2001 lands two days after the 28th, on 2 March,
    // though it has no timestamp.
    EXPECT_DOUBLE_EQ(feb30.julian_day, julian_day({2001, 3, 2, 0, 0, 0}));
    const MoonCalendar hour24 = MoonCalendar::for_datetime({2001, 3, 1, 24, 0, 0});
    EXPECT_FALSE(hour24.timestamp);
    EXPECT_DOUBLE_EQ(hour24.julian_day, julian_day({2001, 3, 2, 0, 0, 0}));
    EXPECT_FALSE(MoonCalendar::for_datetime({2001, 13, 1, 0, 0, 0}).timestamp);
    EXPECT_FALSE(MoonCalendar::for_datetime({2001, 4, 31, 0, 0, 0}).timestamp);
    EXPECT_TRUE(MoonCalendar::for_datetime({2000, 2, 29, 23, 59, 59}).timestamp);
    EXPECT_FALSE(MoonCalendar::for_datetime({1900, 2, 29, 0, 0, 0}).timestamp);
    EXPECT_EQ(*MoonCalendar::for_datetime({1970, 1, 1, 0, 0, 0}).timestamp, 0);
}

TEST(TruephaseTest, QuartersFollowNewMoons) {
    const double k = 1236;
    const double nm = truephase(k, 0);
    const double fq = truephase(k, 0.25);
    const double fm = truephase(k, 0.5);
    const double lq = truephase(k, 0.75);
    EXPECT_NEAR(fq - nm, 7.4, 1.0);
    EXPECT_NEAR(fm - nm, 14.8, 1.2);
    EXPECT_NEAR(lq - nm, 22.1, 1.2);
    EXPECT_NEAR(truephase(k + 1, 0) - nm, 29.53, 0.4);
    // A fraction that is no phase gets no correction: the mean phase itself.
    const double t = (k + 0.1) / 1236.85;
    // t counts centuries, since 1236.85 lunations of 29.53058868 days make about 36525 days; the
    // last factor turns degrees into radians.
    const double mean = 2415020.75933 + 29.53058868 * (k + 0.1) + 0.0001178 * t * t - 0.000000155 * t * t * t +
                        0.00033 * std::sin((166.56 + 132.87 * t - 0.009173 * t * t) * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(truephase(k, 0.1), mean);
}

}  // namespace
}  // namespace brennic
