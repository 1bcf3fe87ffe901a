// The level of the day: one battle made from the date by the campaign's difficulty model
// (docs/campaign.md), the same for every player on every platform. Nothing in it comes from a
// player's own progress: the store values the battle reads (soldier attack, castle, smith,
// power-up stocks) are fixed for the day too.
//
//     daily::Challenge c = daily::challenge_of(daily::today());
//     c.level;         // waves, lanes, starting iron, as a level file holds them
//     c.store_values;  // what the battle's store holds before the first frame
//
// The numbers are made with integer arithmetic and the four basic operations on doubles only
// (no library exp or pow, whose last bits differ between C libraries), so a phone, a desktop,
// a browser and the service build the same level.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "units/level_file.h"

namespace daily {

struct Challenge {
    int32_t day = 0;
    uint64_t seed = 0;        // the battle's random source starts from it
    int32_t model_level = 0;  // the campaign level whose curve the day follows
    units::LevelFile level;
    std::vector<std::pair<std::string, int32_t>> store_values;
};

Challenge challenge_of(int32_t day);

// The level as a level file's JSON text (content/levels/ format).
std::string level_json(const units::LevelFile& level);

// The first level whose victory opens the daily challenge.
inline constexpr int32_t kOpensAfterLevel = 10;

}  // namespace daily
