// Days of the daily challenge: UTC dates numbered from 1970-01-01.
#include "daily/day.h"

#include <chrono>
#include <cstdio>

namespace daily {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The division rounds down for negative years too, so yoe
    // stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0, 31,
    // 61 and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

Civil civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing, so the era's last day, 146096, gives year 399 and
    // not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year they were taken from.
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

}  // namespace

int32_t day_of(int64_t unix_seconds) {
    // Rounds down before 1970 as well: second -1 gives day -1, where plain division would give 0.
    const int64_t day = unix_seconds >= 0 ? unix_seconds / 86400 : (unix_seconds - 86399) / 86400;
    return static_cast<int32_t>(day);
}

int32_t today() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return day_of(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string day_text(int32_t day) {
    const Civil c = civil_from_days(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                  c.day);
    return text;
}

std::optional<int32_t> parse_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // A character that is not a digit gives -1, which the range check below refuses before the
    // casts to unsigned.
    auto number = [&](size_t from, size_t length) -> int {
        int n = 0;
        for (size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const int y = number(0, 4);
    const int m = number(5, 2);
    const int d = number(8, 2);
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const int64_t day = days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    // 31 February comes back as another date: it does not exist.
    if (day_text(static_cast<int32_t>(day)) != text) return std::nullopt;
    return static_cast<int32_t>(day);
}

}  // namespace daily
