// Plays the battle of the current level scene to its end through a player's taps: soldier
// cards, lane tiles, iron pickups, power-ups, the tutorial's next-page button.
#pragma once

#include <cstdint>

#include "strategy.h"

namespace platform {
class Engine;
}

namespace bot {

struct BattleResult {
    Phase outcome = Phase::Gone;  // Won, Lost, or Gone when no outcome came in time
    double seconds = 0;           // game time from the level's first frame to its outcome
    int64_t frames = 0;
    int castle_left = 0;
    int placed = 0;
    int cards_used = 0;  // bit k: a soldier of roster index k was placed
    int power_ups = 0;
    int pickups = 0;
};

struct BattleLimits {
    double max_seconds = 1200;  // game time; a battle past it is given up
    int decision_frames = 6;    // the bot looks at the field this often
    bool trace = false;         // prints the field every five seconds and each action
};

// Runs fixed 60 Hz frames until the level shows its victory or defeat panel.
BattleResult play_battle(platform::Engine& engine, Planner& planner, BattleLimits limits = {});

}  // namespace bot
