// Days of the daily challenge: a day is a UTC calendar date, numbered from 1970-01-01 (day 0),
// so every device and the service name the same day the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace daily {

// The day that holds `unix_seconds` (seconds since 1970-01-01 00:00 UTC).
int32_t day_of(int64_t unix_seconds);
// Today, from the system clock.
int32_t today();
// "2027-01-03" for the day of that date.
std::string day_text(int32_t day);
// The day of "YYYY-MM-DD"; nullopt for anything else (or a date that does not exist).
std::optional<int32_t> parse_day(std::string_view text);

}  // namespace daily
