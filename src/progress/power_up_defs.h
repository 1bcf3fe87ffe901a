// The battle's power-ups declared once: what each does, costs and keeps in the store.
// The stock keys are stored keys like those of progress/keys.h, which catalogues them from here;
// they are part of every player's saved file and must never change.
// A change to a battle's numbers here changes what a battle does: raise daily::kRulesVersion.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
    std::string_view stock_key;  // its stock in the store, catalogued by progress/keys.h
    int32_t first_stock;         // stored when the key is absent
    Price price;                 // one more in the shop
    int32_t shop_level;  // the first level whose player may buy it: its shop item is locked before
    SmithLines lines;
};

inline constexpr std::array<PowerUpDef, 3> kPowerUps{{
    {.name = "fire",
     .hit_tag = "Fire",
     .lane = LaneOf::Particles,
     .damage = 30,
     .lifetime = 1,
     .stock_key = "PowerUp_Fire",
     .first_stock = 10,
     .price = {10, Currency::Coins},
     .shop_level = 8,
     .lines = SmithLines::Fire},
    {.name = "arrow volley",
     .hit_tag = "rainFire",
     .lane = LaneOf::Sprite,
     .damage = 10,
     .lifetime = 2,
     .stock_key = "PowerUp_Arrow",
     .first_stock = 5,
     .price = {5, Currency::Gems},
     .shop_level = 15,
     .lines = SmithLines::Fire},
    {.name = "horse",
     .hit_tag = "hours",
     .lane = LaneOf::Any,
     .damage = 50,
     .lifetime = 0,
     .stock_key = "PowerUp_horse",
     .first_stock = 3,
     .price = {20, Currency::Gems},
     .shop_level = 23,
     .lines = SmithLines::Horse},
}};

}  // namespace progress
