// The day and the level of the day: the same date gives the same level, byte for byte, and the
// level is one the level reader takes.
#include "daily/daily_level.h"

#include <gtest/gtest.h>

#include "daily/day.h"

namespace daily {
namespace {

// The cases include the epoch itself as day 0 and two leap days' surroundings: 2028-02-29 exists,
// and 2000-03-01 follows a February of 29 days.
TEST(Day, DatesAndDayNumbersGoBothWays) {
    struct Case {
        const char* text;
        int32_t day;
    } cases[] = {
        {"1970-01-01", 0}, {"2027-01-03", 20821}, {"2028-02-29", 21243}, {"2000-03-01", 11017}};
    for (const Case& c : cases) {
        EXPECT_EQ(parse_day(c.text), c.day) << c.text;
        EXPECT_EQ(day_text(c.day), c.text);
    }
    // Refused in turn: no leap day in 2027, month 13, an unpadded day, no dashes, empty text, a
    // date before day 0, a trailing letter.
    for (const char* bad :
         {"2027-02-29", "2027-13-01", "2027-1-03", "20270103", "", "1969-12-31", "2027-01-0x"})
        EXPECT_FALSE(parse_day(bad).has_value()) << bad;
    // A day runs from midnight to midnight, UTC.
    EXPECT_EQ(day_of(20821LL * 86400), 20821);
    // One second before midnight still belongs to the day before, so 20821 * 86400 - 1 gives
    // 20820.
    EXPECT_EQ(day_of(20821LL * 86400 - 1), 20820);
    EXPECT_EQ(day_of(20822LL * 86400 - 1), 20821);
}

TEST(LevelOfTheDay, TheSameDayGivesTheSameLevelAndDaysDiffer) {
    const Challenge a = challenge_of(20821);
    const Challenge b = challenge_of(20821);
    EXPECT_EQ(level_json(a.level), level_json(b.level));
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.store_values, b.store_values);
    // Eight days, 20822 to 20829, are each compared with day 20821 only; one may coincide with it.
    int differing = 0;
    for (int32_t day = 20822; day < 20830; ++day)
        differing += level_json(challenge_of(day).level) != level_json(a.level);
    EXPECT_GE(differing, 7);
}

TEST(LevelOfTheDay, EveryDayOfAYearIsAPlayableLevelFile) {
    for (int32_t day = 20821; day < 20821 + 366; ++day) {
        const Challenge c = challenge_of(day);
        SCOPED_TRACE(day_text(day));
        // The level goes through its text form, so the writer and the reader are checked together.
        const units::LevelFileResult read = units::parse_level_file(level_json(c.level), "daily");
        // Stops the whole test at the first unreadable level, before its value is used.
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_GT(c.model_level, kOpensAfterLevel);
        EXPECT_EQ(read.value.enemy.size(), read.value.wavs.size());
        EXPECT_EQ(read.value.enemy.back().kind, "enemy_captain");
        int32_t enemies = 0;
        // Sums the units over the waves: 6 to 199 a level.
        for (const units::WaveSpec& w : read.value.enemy) enemies += w.Number_to_Create;
        EXPECT_GE(enemies, 6);
        EXPECT_LT(enemies, 200);
        EXPECT_EQ(read.value.active_lanes.size(), 5u);
    }
}

}  // namespace
}  // namespace daily
