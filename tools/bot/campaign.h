// The campaign runner: a fresh game (its own temporary data folder), levels played in order
// with one strategy, the shop visited between battles, a lost level retried as a player would.
// Everything that carries over (coins, gems, upgrades, stocks) lives in the game's own store.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle_bot.h"
#include "shop_policy.h"
#include "strategy.h"

namespace bot {

struct CampaignOptions {
    Strategy strategy = Strategy::Strong;
    uint64_t seed = 1;
    int first_level = 1;
    int last_level = 0;    // 0: the last level file there is
    int max_attempts = 3;  // a level still lost after these is a wall
    // At a wall: go on with the next level (loaded as a tester would), or end the campaign.
    bool skip_walls = true;
    BattleLimits battle;
    std::filesystem::path content_dir;  // empty: the source tree's content/
};

// One attempt at one level.
struct AttemptRow {
    std::string strategy;
    int seed = 1;  // the campaign's seed: the battles' random draws and the bot's own
    int level = 0;
    int attempt = 0;
    bool won = false;
    bool finished = false;  // an outcome came within the battle's time limit
    double seconds = 0;     // game time of the battle
    int64_t frames = 0;
    int castle_left = 0;
    int castle_start = 0;
    int stars = 0;                // what the victory panel showed; 0 for a loss
    std::array<int, 3> stocks{};  // fire, volley, horse at the battle's start
    int placed = 0;
    int cards_used = 0;  // bit k: a soldier of roster index k was placed
    int power_ups = 0;
    int pickups = 0;
    // What the level's challenge paid at this victory (it pays once, at its first keeping).
    bool challenge_paid = false;
    int challenge_coins = 0;
    int challenge_gems = 0;
    // The war chest's uses in the battle and the coins they took.
    int war_chest_uses = 0;
    int war_chest_coins = 0;
    // The wallet at the battle's start, after the battle's payout, and what the shop visit after
    // it did.
    int coins_start = 0;
    int gems_start = 0;
    int coins = 0;
    int gems = 0;
    int bought = 0;
    int coins_spent = 0;
    int gems_spent = 0;
    int coins_gained = 0;  // packs, chests and the exchange, during the shop visit
    int gems_gained = 0;
    int gems_exchanged = 0;   // of gems_gained, bought with coins at the exchange
    int coins_left = 0;       // after the shop visit
    int next_coin_price = 0;  // cheapest wanted item left unbought
    int next_gem_price = 0;
    int64_t all_frames = 0;   // the battle's, the menu's and the shop's frames
    double wall_seconds = 0;  // wall time this attempt took, shop visit included
};

struct CampaignResult {
    std::vector<AttemptRow> rows;
    int levels_won = 0;
    int walls = 0;  // levels lost max_attempts times
    int64_t frames = 0;
    double wall_seconds = 0;
};

// Plays the campaign; `progress` (may be empty) hears of every row as it is made.
CampaignResult run_campaign(const CampaignOptions& options,
                            const std::function<void(const AttemptRow&)>& progress = {});

}  // namespace bot
