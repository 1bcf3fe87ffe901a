// What a player sees of a battle: the iron counter, the soldier and power-up cards, the enemies
// and pickups on the field, free tiles, the castle label and the end panels. Read from the
// scene's objects each time it is asked; nothing here acts on the game.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "progress/keys.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace bot {

inline constexpr int kLanes = 5;
inline constexpr int kColumns = 9;  // column 1 by the castle, 9 nearest the enemies' gates
// The soldier types in battle order, as the stored keys' catalogue lists them from the roster.
inline constexpr int kRoster = static_cast<int>(progress::kSoldiers.size());
inline constexpr auto kSoldierNames = [] {
    std::array<const char*, progress::kSoldiers.size()> names{};
    for (size_t k = 0; k < names.size(); ++k) names[k] = progress::kSoldiers[k].type.data();
    return names;
}();
inline constexpr int kArcher = 0;

enum class PowerUp { Fire = 0, Volley = 1, Horse = 2 };
inline constexpr std::array<const char*, 3> kPowerUpButtons{"PowerUp_FireBtn", "PowerUp_ArrowBtn",
                                                            "PowerUp_HorseBtn"};

struct SoldierCard {
    bool shown = false;       // the card is on the bar and takes presses
    int cost = 0;             // the card's cost label
    bool affordable = false;  // the shortage marker is hidden
    bool ready = false;       // the cool-down bar has run out
};

struct PowerUpCard {
    bool shown = false;
    int stock = 0;
    bool ready = false;
};

// The war chest's button, in a level that offers it: iron for coins.
inline constexpr const char* kWarChestButton = "WarChest";
struct WarChestCard {
    bool shown = false;
    bool ready = false;  // it takes presses: the battle runs and the wallet pays the next price
    int price = 0;       // the next use's; 0 once the battle's uses are spent
    int wallet = 0;      // the coins held, as the button shows them
};

struct EnemySeen {
    int lane = 0;  // 1 to 5
    float x = 0;   // world position along the lane
    bool archer = false;
    int health = 0;
};

struct LaneView {
    bool active = false;                    // its gate is open
    std::vector<EnemySeen> enemies;         // nearest the castle first
    int soldiers = 0;                       // friendly soldiers standing on its tiles
    int archers = 0;                        // of them, friendly archers
    std::array<bool, kColumns + 1> free{};  // free[c]: tile c is empty (index 0 unused)
    float rear_melee_x = 1e9f;              // the melee soldier nearest the castle; 1e9 when none
};

enum class Phase { Tutorial, Fighting, Won, Lost, Gone };

struct FieldView {
    Phase phase = Phase::Gone;
    int iron = 0;
    int castle = 0;
    int enemies_left = 0;
    std::array<SoldierCard, kRoster> cards{};
    std::array<PowerUpCard, 3> powers{};
    WarChestCard chest;
    std::array<LaneView, kLanes + 1> lanes{};  // index 1..5
    std::vector<platform::Vec2> pickups;       // iron pickups not yet pressed
};

// Reads the battle as it stands; Phase::Gone when the scene is not a battle.
FieldView look(platform::Engine& engine);

// The world position of a lane tile, if the scene shows it.
std::optional<platform::Vec2> tile_position(platform::Engine& engine, int lane, int column);

// A label's number; `fallback` when the label is missing or not a number.
int label_number(platform::Engine& engine, const std::string& name, int fallback = 0);

}  // namespace bot
