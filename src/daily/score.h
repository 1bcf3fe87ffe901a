// The daily challenge's score (docs/daily.md): a victory always beats a defeat; among
// victories the castle's health left counts most, then speed, then the iron left; a defeat
// counts how long the castle held.
#pragma once

#include <cstdint>

namespace daily {

struct BattleEnd {
    bool won = false;
    int32_t castle_left = 0;
    double game_seconds = 0;  // game time from the battle's first frame to its end
    int32_t iron_left = 0;
};

int32_t score_of(const BattleEnd& end);

}  // namespace daily
