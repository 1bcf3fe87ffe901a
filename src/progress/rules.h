// The game's rule numbers in one place: what each power-up does and costs, the shop's price
// tables and the battle's payouts. The battle, the units and the shop read them from here.
// A change to a battle's numbers here changes what a battle does: raise daily::kRulesVersion.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "progress/keys.h"

namespace progress {

enum class Currency { Coins, Gems };

struct Price {
    int32_t amount;
    Currency currency;
};

// Where the lane of a power-up's clone is read when it touches an enemy.
enum class LaneOf {
    Particles,  // the particle renderer of a part (the fire)
    Sprite,     // its own sprite renderer (the volley)
    Any,        // every lane it crosses (the horse)
};

// Which of the blacksmith's lines greets a power-up when it is chosen.
enum class SmithLines {
    Fire,   // `FireSelected`: the fire and the arrow volley
    Horse,  // `hourseSelected`
};

// One battle power-up, by its battle index. How its clone is put on the field follows `lane`:
// a particle effect or a volley of sprites lands on the tapped tile and draws on its lane (a
// volley's arrows fly in); a charge across every lane starts at the battle's horse point.
struct PowerUpDef {
    std::string_view name;     // our own name
    std::string_view hit_tag;  // the tag of the clone it puts on the field
    LaneOf lane;
    int32_t damage;  // to an enemy of its lane, once per touch
    float lifetime;  // seconds before the clone is removed; 0: left to the contact zones
    std::string_view stock_key;
    int32_t first_stock;
    Price price;         // one more in the shop
    int32_t shop_level;  // the first level whose player may buy it: its shop item is locked before
    SmithLines lines;
};

inline constexpr std::array<PowerUpDef, 3> kPowerUps{{
    {.name = "fire",
     .hit_tag = "Fire",
     .lane = LaneOf::Particles,
     .damage = 30,
     .lifetime = 1,
     .stock_key = kFireStock,
     .first_stock = kFirstFireStock,
     .price = {10, Currency::Coins},
     .shop_level = 8,
     .lines = SmithLines::Fire},
    {.name = "arrow volley",
     .hit_tag = "rainFire",
     .lane = LaneOf::Sprite,
     .damage = 10,
     .lifetime = 2,
     .stock_key = kArrowStock,
     .first_stock = kFirstArrowStock,
     .price = {5, Currency::Gems},
     .shop_level = 15,
     .lines = SmithLines::Fire},
    {.name = "horse",
     .hit_tag = "hours",
     .lane = LaneOf::Any,
     .damage = 50,
     .lifetime = 0,
     .stock_key = kHorseStock,
     .first_stock = kFirstHorseStock,
     .price = {20, Currency::Gems},
     .shop_level = 23,
     .lines = SmithLines::Horse},
}};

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
