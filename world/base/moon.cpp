/*
 * Works out the moon's phases around a UTC moment. The moment becomes a Julian day, a search over
 * mean new moons finds the lunation that contains it, and periodic corrections turn the mean times
 * into true ones, which are converted back to calendar dates. MoonCalendar::for_datetime drives
 * these steps. Two calendars are in play: Julian day conversion switches from Julian to Gregorian
 * in October 1582, while timestamps use Gregorian rules throughout.
 */
#include "world/base/moon.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace brennic {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
// Mean length in days from one new moon to the next.
constexpr double kSynodicMonth = 29.53058868;

double dsin(double degrees) { return std::sin(degrees * kDegToRad); }
double dcos(double degrees) { return std::cos(degrees * kDegToRad); }

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t days_in_month(int64_t y, uint32_t m) {
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && is_leap(y)) return 29;
    // The month must be 1 to 12, as it indexes the table unchecked; is_valid tests it first.
    return kDays[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, uint32_t m, uint32_t d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted by 399 to round down and keep
    // yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (static_cast<int64_t>(m) + 9) % 12;
    // Day of the March-based year, from 0; (153 * mp + 2) / 5 gives the days before month mp, for
    // example 31 for April (mp 1) and 306 for January (mp 10).
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves the zero to 1970-01-01: that date has era 4
    // and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// Mean new moon of lunation k, with the secular terms taken at the reference date d.
double mean_phase(double k, double d) {
    // Julian centuries from day 2415020 to d. The slow terms depend on d rather than k, so callers
    // must pass a date near the lunation they ask about.
    const double t = (d - 2415020.0) / 36525.0;
    const double t2 = t * t;
    return 2415020.75933 + kSynodicMonth * k + 0.0001178 * t2 - 0.000000155 * t2 * t +
           0.00033 * dsin(166.56 + 132.87 * t - 0.009173 * t2);
}

uint32_t to_u32(double x) {
    // Written as a negation so that a value that is not a number also gives 0. Both clamps matter
    // because converting an out-of-range double to an integer is undefined.
    if (!(x > 0)) return 0;
    if (x >= 4294967295.0) return 0xffffffffu;
    return static_cast<uint32_t>(x);
}

}  // namespace

UTCDateTime UTCDateTime::now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0.
    return UTCDateTime{tm.tm_year + 1900,
                       static_cast<uint32_t>(tm.tm_mon + 1),
                       static_cast<uint32_t>(tm.tm_mday),
                       static_cast<uint32_t>(tm.tm_hour),
                       static_cast<uint32_t>(tm.tm_min),
                       static_cast<uint32_t>(tm.tm_sec)};
}

bool UTCDateTime::is_valid() const {
    if (month < 1 || month > 12) return false;
    // Relies on the month test above, since days_in_month indexes by month.
    if (day < 1 || day > days_in_month(year, month)) return false;
    return hour <= 23 && minute <= 59 && second <= 59;
}

std::optional<int64_t> UTCDateTime::timestamp() const {
    // An impossible date has no timestamp, though julian_day would still compute a number for it.
    if (!is_valid()) return std::nullopt;
    return days_from_civil(year, month, day) * 86400 + static_cast<int64_t>(hour) * 3600 +
           static_cast<int64_t>(minute) * 60 + second;
}

std::string UTCDateTime::to_string() const {
    char buf[64];
    // Prints the fields as they stand, without checking that they form a real date.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02uZ", year, month, day, hour, minute,
                  second);
    return buf;
}

double julian_day(const UTCDateTime& dt) {
    int64_t y = dt.year;
    int64_t m = dt.month;
    // January and February count as months 13 and 14 of the year before, so the leap day falls at
    // the end of the counted year.
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    double g = 0;
    const bool julian = dt.year < 1582 || (dt.year == 1582 && dt.month < 10) ||
                        (dt.year == 1582 && dt.month == 10 && dt.day < 5);
    // Gregorian correction for skipped leap days: the counted year 1999 gives 2 - 19 + 4 = -13. It
    // stays 0 for Julian dates.
    if (!julian) g = static_cast<double>(2 - y / 100 + y / 400);
    const double secs = 3600.0 * dt.hour + 60.0 * dt.minute + static_cast<double>(dt.second);
    // Noon on 1 January 2000 counts as month 13 of 1999: 2452653 + 428 + 1 - 13 - 1524.5 + 0.5 =
    // 2451545. The .5 in the constant is there because Julian days begin at noon.
    return std::trunc(365.25 * static_cast<double>(y + 4716)) +
           std::trunc(30.6001 * static_cast<double>(m + 1)) + static_cast<double>(dt.day) + g -
           1524.5 + secs / 86400.0;
}

UTCDateTime datetime_from_julian_day(double e) {
    // Adding half a day moves the day boundary from noon to midnight; j is then the whole day and
    // q the fraction elapsed since midnight.
    double j = std::floor(e + 0.5);
    const double q = e + 0.5 - j;
    // From the first Gregorian day on, the dropped leap days are added back so the rest can use
    // plain Julian arithmetic: 2451545 has alpha 15 and becomes 2451558.
    if (j >= 2299161.0) {
        const double alpha = std::floor((j - 1867216.25) / 36524.25);
        j = j + 1 + alpha - std::floor(alpha / 4);
    }
    const double b = j + 1524;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double ee = std::floor((b - d) / 30.6001);
    UTCDateTime out;
    out.day = to_u32(std::trunc(b - d - std::floor(30.6001 * ee) + q));
    // ee counts months with March as 4, so 14 and 15 are January and February, whose year is one
    // later than the March-based count. For day 2451545, ee is 14 and c is 6715, giving January
    // 2000.
    out.month = to_u32(ee < 14 ? ee - 1 : ee - 13);
    out.year = static_cast<int32_t>(out.month > 2 ? c - 4716 : c - 4715);
    // Rounds to the nearest second; plain truncation could show a second too few after
    // floating-point error.
    const uint64_t u = static_cast<uint64_t>(std::trunc(q * 86400 + 0.5));
    out.hour = static_cast<uint32_t>(u / 3600);
    out.minute = static_cast<uint32_t>((u / 60) % 60);
    out.second = static_cast<uint32_t>(u % 60);
    return out;
}

double truephase(double k, double phase) {
    // k is a whole lunation number on entry; adding the phase places it at that quarter of the
    // month.
    k = k + phase;
    // About 1236.85 lunations make a century, so t is again in centuries.
    const double t = k / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    double pt = 2415020.75933 + kSynodicMonth * k + 0.0001178 * t2 - 0.000000155 * t3 +
                0.00033 * dsin(166.56 + 132.87 * t - 0.009173 * t2);
    // Angles in degrees: the sun's mean anomaly, the moon's mean anomaly and the moon's argument
    // of latitude. They drive the corrections below.
    const double m = 359.2242 + 29.10535608 * k - 0.0000333 * t2 - 0.00000347 * t3;
    const double mprime = 306.0253 + 385.81691806 * k + 0.0107306 * t2 + 0.00001236 * t3;
    const double f = 21.2964 + 390.67050646 * k - 0.0016528 * t2 - 0.00000239 * t3;
    // New and full moon share one set of corrections and the two quarters another. The tolerance
    // avoids exact comparison of doubles; a phase near none of the four gets the mean time alone.
    if (phase < 0.01 || std::fabs(phase - 0.5) < 0.01) {
        pt += (0.1734 - 0.000393 * t) * dsin(m) + 0.0021 * dsin(2 * m) - 0.4068 * dsin(mprime) +
              0.0161 * dsin(2 * mprime) - 0.0004 * dsin(3 * mprime) + 0.0104 * dsin(2 * f) -
              0.0051 * dsin(m + mprime) - 0.0074 * dsin(m - mprime) + 0.0004 * dsin(2 * f + m) -
              0.0004 * dsin(2 * f - m) - 0.0006 * dsin(2 * f + mprime) + 0.0010 * dsin(2 * f - mprime) +
              0.0005 * dsin(m + 2 * mprime);
    } else if (std::fabs(phase - 0.25) < 0.01 || std::fabs(phase - 0.75) < 0.01) {
        pt += (0.1721 - 0.0004 * t) * dsin(m) + 0.0021 * dsin(2 * m) - 0.6280 * dsin(mprime) +
              0.0089 * dsin(2 * mprime) - 0.0004 * dsin(3 * mprime) + 0.0079 * dsin(2 * f) -
              0.0119 * dsin(m + mprime) - 0.0047 * dsin(m - mprime) + 0.0003 * dsin(2 * f + m) -
              0.0004 * dsin(2 * f - m) - 0.0006 * dsin(2 * f + mprime) + 0.0021 * dsin(2 * f - mprime) +
              0.0003 * dsin(m + 2 * mprime) + 0.0004 * dsin(m - 2 * mprime) -
              0.0003 * dsin(2 * m + mprime);
        const double quarter = 0.0028 - 0.0004 * dcos(m) + 0.0003 * dcos(mprime);
        // The extra term delays the first quarter and advances the last by the same amount when
        // positive.
        pt += phase < 0.5 ? quarter : -quarter;
    }
    return pt;
}

MoonCalendar MoonCalendar::for_datetime(const UTCDateTime& dt) {
    MoonCalendar cal;
    cal.datetime = dt;
    cal.julian_day = brennic::julian_day(dt);
    // Empty for an invalid date, while the phases are computed regardless.
    cal.timestamp = dt.timestamp();

    const double sdate = cal.julian_day + 0.5;
    // Starting 45 days early, more than one lunation, lets the search approach the date from
    // below.
    const double adate = sdate - 45;
    const UTCDateTime a = datetime_from_julian_day(adate);
    // About 12.3685 new moons fall in a year, so this estimates k from the year and month alone.
    // For noon on 1 January 2000 the early date is 18 November 1999, and 99.83 * 12.3685 rounds
    // down to 1234.
    double k = std::floor((static_cast<double>(a.year) + (static_cast<double>(a.month) - 1) / 12.0 - 1900) *
                          12.3685);
    // Walk forward by mean lunations until two consecutive mean new moons bracket the search date.
    // The estimate lies 45 days early; step back only if odd input ever puts it past the date.
    while (mean_phase(k, adate) > sdate) k -= 1;
    double m0 = mean_phase(k, adate);
    double ad = m0;
    for (;;) {
        ad += kSynodicMonth;
        const double m1 = mean_phase(k + 1, ad);
        // Holds once the date lies at or after mean new moon k and before k + 1; the step back
        // above ensures the first half at the start. In the example, k moves from 1234 to 1236,
        // whose successor near day 2451550.1 is past 2451545.5.
        if (m0 <= sdate && m1 > sdate) break;
        m0 = m1;
        k += 1;
    }
    static constexpr double kPhases[4] = {0.0, 0.25, 0.5, 0.75};
    for (int i = 0; i < 4; ++i) {
        const double jd = truephase(k, kPhases[i]);
        cal.phases[i] = MoonPhase{jd, datetime_from_julian_day(jd)};
    }
    // The fifth entry is the new moon that opens the next lunation, so the array covers the whole
    // month.
    const double next = truephase(k + 1, 0.0);
    cal.phases[4] = MoonPhase{next, datetime_from_julian_day(next)};
    // The seven added days keep the quotient clear of a whole number, so a true new moon some
    // hours off the mean cannot tip the floor. A new moon near day 2451520.4 gives 951.27, hence
    // lunation 952.
    cal.lunation =
        static_cast<int64_t>(std::floor((cal.phases[0].julian_day + 7 - 2423436) / kSynodicMonth)) + 1;
    return cal;
}

}  // namespace brennic
