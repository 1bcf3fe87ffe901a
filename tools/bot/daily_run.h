// The bot plays a day's challenge through taps on an engine that holds the battle alone, as
// the proof worker replays it, and gives back the record: a run made by one build for another
// build's replay to prove (tools/daily/cross_build.sh, tools/web/test.sh).
#pragma once

#include <cstdint>
#include <optional>

#include "daily/daily_battle.h"
#include "platform/math.h"

namespace bot {

struct DailyPlay {
    int32_t day = 0;
    uint64_t seed = 1;  // the bot's own choices
    // The shown part of the canvas, as a window or phone of another shape shows it
    // (Engine::set_screen); none for the canvas itself.
    std::optional<platform::Rect> screen;
    // The screen the phone is turned to after the first taps, mid-battle.
    std::optional<platform::Rect> turned_to;
};

// Null when the battle never ended.
std::optional<daily::DailyResult> play_daily(const DailyPlay& play);

}  // namespace bot
