// One daily battle played by the bot through taps at the raised speed and recorded, shared by
// the tests of the proof and of the service: playing it is the slow part.
#pragma once

#include "daily/daily_battle.h"

namespace daily::testing {

inline constexpr int32_t kDay = 20821;  // 2027-01-03

const DailyResult& recorded_battle();

}  // namespace daily::testing
