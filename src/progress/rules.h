// The game's rule numbers in one place: the shop's price tables and the battle's payouts, beside
// the power-ups' definitions (progress/power_up_defs.h). The battle, the units and the shop read
// them from here.
// A change to a battle's numbers here changes what a battle does: raise daily::kRulesVersion.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "progress/keys.h"
#include "progress/power_up_defs.h"

namespace progress {

// Gems for the next castle upgrade by the current "levelcastel" 1 to 4; 5 is the last.
inline constexpr std::array<int32_t, 4> kCastlePrices{10, 50, 100, 200};
inline constexpr int32_t kLastCastleLevel = 5;

// Coins for the next upgrade of each fighting type (roster order) by its current level 1 to 4;
// 5 is the last.
inline constexpr std::array<std::array<int32_t, 4>, 6> kFighterPrices{{
    {250, 500, 1000, 2000},  // arrow man
    {50, 70, 100, 150},      // swordman
    {60, 80, 120, 200},      // spearman
    {80, 120, 180, 250},     // shield man
    {100, 150, 200, 250},    // heavy man
    {200, 400, 600, 800},    // Darvenor
}};
inline constexpr int32_t kLastFighterLevel = 5;

// The blacksmith's next upgrade by its current level 1 to 5; 6 is the last.
inline constexpr std::array<Price, 5> kSmithPrices{{{20, Currency::Coins},
                                                    {100, Currency::Gems},
                                                    {500, Currency::Coins},
                                                    {200, Currency::Gems},
                                                    {1000, Currency::Gems}}};
inline constexpr int32_t kLastSmithLevel = 6;

struct Payout {
    int32_t coins, gems;
};

// The shop's exchange, a sink for the coins of the late campaign: `gems` for `coins`, as often as
// the wallet allows.
struct Exchange {
    int32_t coins, gems;
};
inline constexpr Exchange kGemExchange{250, 10};

// A victory's payout by level number: each row covers levels `first` to `last`.
struct PayoutRow {
    int32_t first, last;
    Payout payout;
};
inline constexpr std::array<PayoutRow, 9> kVictoryPayouts{{
    {1, 9, {10, 1}},
    {10, 10, {100, 10}},
    {11, 19, {20, 2}},
    {20, 20, {200, 20}},
    {21, 29, {30, 3}},
    {30, 30, {300, 30}},
    {31, 39, {40, 4}},
    {40, 40, {400, 40}},
    {41, kLastLevelNumber, {50, 5}},
}};
inline constexpr Payout kDefeatPayout{5, 0};

// The victory payout of `level`; nothing for a level outside the table.
constexpr Payout victory_payout(int32_t level) {
    for (const PayoutRow& row : kVictoryPayouts)
        if (level >= row.first && level <= row.last) return row.payout;
    return {0, 0};
}

}  // namespace progress
