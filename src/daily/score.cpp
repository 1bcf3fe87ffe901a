// The daily challenge's score of a run.
#include "daily/score.h"

#include <algorithm>

namespace daily {

// A defeat is capped at 999, below any victory's 10000. Won with castle 10, 200 seconds and iron
// 50: 10000 + 10000 + 2000 + 50 = 22050.
int32_t score_of(const BattleEnd& end) {
    const auto seconds = static_cast<int32_t>(std::clamp(end.game_seconds, 0.0, 3600.0));
    if (!end.won) return std::min(seconds, 999);
    const int32_t castle = std::clamp(end.castle_left, 0, 99);
    const int32_t iron = std::clamp(end.iron_left, 0, 999);
    const int32_t speed = std::max(0, 600 - seconds);
    return 10'000 + 1'000 * castle + 5 * speed + iron;
}

}  // namespace daily
