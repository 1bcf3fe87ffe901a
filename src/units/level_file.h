// The data file of one level (content/levels/level_NN.json): its waves, their intervals, the
// start delay, the active spawn lanes, and the battle's starting values and tutorial pages.
//
// Reading never throws: a broken file gives an error that names the file and the field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/result.h"

namespace units {

struct WaveSpec {
    std::string name_;
    std::string kind;  // name of the enemy template
    int32_t Iron_After_Die = 0;
    int32_t Health = 1;
    float speed = 1;
    int32_t PowerDamage = 1;
    int32_t Number_to_Create = 0;
};

// The values the battle manager starts a level with.
struct BattleSetup {
    int32_t getIrons_user = 0;
    int32_t Health_Castle = 0;
    bool Showtutorial = false;
    std::vector<std::string> Description;  // keys of the tutorial pages in the strings file
};

// What the player may use in a level: soldier types by their roster names ("arrowman") and
// power-ups by theirs ("fire", "arrow volley", "horse"). A level file without an offer offers
// everything.
struct LevelOffer {
    bool given = false;
    std::vector<std::string> soldiers;
    std::vector<std::string> power_ups;
};

// The level's optional challenge and what meeting it pays on a victory, once.
struct LevelChallenge {
    std::string rule;   // "no_power_ups", "max_soldiers" or "no_soldier_lost"; empty: none
    int32_t limit = 0;  // the most soldiers placed, for "max_soldiers"
    int32_t coins = 0;
    int32_t gems = 0;
};

// The war chest: iron bought with coins during the battle, at most once per price, each use at
// the next price. No prices: the level does not offer it.
struct LevelWarChest {
    int32_t iron = 0;             // iron each use gives
    std::vector<int32_t> prices;  // coins of the first use, the second, ...
};

struct LevelFile {
    int32_t level = 0;
    float Start_Fight_Time = 0;
    std::vector<float> wavs;
    int32_t SumSoldiers = 0;
    std::vector<std::string> active_lanes;  // spawn points in use, "1" to "5"
    BattleSetup battle;
    std::vector<WaveSpec> enemy;
    LevelOffer offer;
    LevelChallenge challenge;
    LevelWarChest war_chest;
};

// True when `rule` names one of the challenges a battle can check.
bool known_challenge(std::string_view rule);

// The level, or an error naming the file and field.
using LevelFileResult = platform::Result<LevelFile>;

LevelFileResult parse_level_file(std::string_view json_text, const std::string& source);
LevelFileResult load_level_file(const std::filesystem::path& file, const std::string& shown_name);
// "levels/level_07.json" for level 7.
std::string level_file_name(std::string_view folder, int32_t level);

}  // namespace units
