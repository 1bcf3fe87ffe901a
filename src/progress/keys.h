// The catalogue of saved progress: every stored key, and the key families of each soldier type.
//
// The store holds named 32-bit integers; game code reads and writes them by these names, which
// are part of every player's saved file and must never change (misspellings included). The
// power-ups' stock keys are declared with the power-ups (progress/power_up_defs.h) and
// catalogued here from there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "progress/power_up_defs.h"

namespace progress {

// Soldier types by battle roster index, with the shop page (roster index + 1; 0 is the smith).
struct SoldierKeys {
    std::string_view type;    // our own name for the type
    std::string_view health;  // health of every newly placed soldier
    std::string_view attack;  // damage of one blow or arrow
    int32_t attack_first_value;
    std::string_view level;  // shop level, 1 to 5
};

inline constexpr std::array<SoldierKeys, 6> kSoldiers{{
    {"arrowman", "Health_Arrowman", "power_Arrowman", 1, "Level_ArraowMan"},
    {"swordman", "Health_swordman", "power_swordman", 1, "Level_Swordman"},
    {"spearman", "Health_spearman", "power_spearman", 3, "Level_spearman"},
    {"shieldman", "Health_shiealdman", "power_shiealdman", 3, "Level_shieldman"},
    {"heavyman", "Health_heavyman", "power_heavyman", 5, "Level_Mace"},
    {"darvenor", "Health_Darvenor", "power_Darvenor", 8, "Level_Darvenor"},
}};

inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kGem = "Gem";
inline constexpr std::string_view kLevel = "levelG";
inline constexpr std::string_view kCastleHealth = "castel";
inline constexpr std::string_view kCastleLevel = "levelcastel";
inline constexpr std::string_view kFireStock = kPowerUps[0].stock_key;
inline constexpr std::string_view kArrowStock = kPowerUps[1].stock_key;
inline constexpr std::string_view kHorseStock = kPowerUps[2].stock_key;
inline constexpr std::string_view kSmithDelivery = "LvL_Smith";
inline constexpr std::string_view kSmithLevel = "Level_BlackSmith";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kVoices = "dialog";
inline constexpr std::string_view kOneTimePackMarker = "foru";
inline constexpr std::string_view kDisplayNameMarker = "username";

// First stocks of the power-ups and the castle, stored when absent.
inline constexpr int32_t kFirstFireStock = kPowerUps[0].first_stock;
inline constexpr int32_t kFirstArrowStock = kPowerUps[1].first_stock;
inline constexpr int32_t kFirstHorseStock = kPowerUps[2].first_stock;
inline constexpr int32_t kFirstCastleHealth = 5;
// "levelG" never passes this level.
inline constexpr int32_t kLastLevelNumber = 200;

// The keys the game stores beside the power-ups' stocks.
inline constexpr std::array<std::string_view, 29> kStoredKeys{
    kCoin,
    kGem,
    kLevel,
    kCastleHealth,
    kCastleLevel,
    kSmithDelivery,
    kSmithLevel,
    "Health_Arrowman",
    "Health_swordman",
    "Health_spearman",
    "Health_shiealdman",
    "Health_heavyman",
    "Health_Darvenor",
    "power_Arrowman",
    "power_swordman",
    "power_spearman",
    "power_shiealdman",
    "power_heavyman",
    "power_Darvenor",
    "Level_ArraowMan",
    "Level_Swordman",
    "Level_spearman",
    "Level_shieldman",
    "Level_Mace",
    "Level_Darvenor",
    kMusic,
    kVoices,
    kOneTimePackMarker,
    kDisplayNameMarker,
};

// All keys the game stores (32 with the three power-ups): kStoredKeys, then each power-up's stock.
inline constexpr auto kAllKeys = [] {
    std::array<std::string_view, kStoredKeys.size() + kPowerUps.size()> all{};
    size_t at = 0;
    for (std::string_view key : kStoredKeys) all[at++] = key;
    for (const PowerUpDef& p : kPowerUps) all[at++] = p.stock_key;
    return all;
}();

// A stock key that repeats another stored key would share its value.
inline constexpr bool all_keys_differ() {
    for (size_t i = 0; i < kAllKeys.size(); ++i)
        for (size_t j = i + 1; j < kAllKeys.size(); ++j)
            if (kAllKeys[i] == kAllKeys[j]) return false;
    return true;
}
static_assert(all_keys_differ(), "two stored keys share one name");

// The backend's records of the special packs, one user-data key per pack.
inline constexpr std::array<std::string_view, 4> kPackRecords{"PackOff", "pack_Limited1",
                                                              "pack_Limited2", "for u"};

inline bool is_pack_record(std::string_view key) {
    for (std::string_view r : kPackRecords)
        if (r == key) return true;
    return false;
}

// Our own key, beside those above: 1 while the record `record` of a granted pack has not been
// acknowledged by the service, 0 once it has ("UnsentRecord_PackOff", "UnsentRecord_for_u").
inline std::string unsent_record_key(std::string_view record) {
    std::string key = "UnsentRecord_" + std::string(record);
    for (char& c : key)
        if (c == ' ') c = '_';
    return key;
}

// Rewards of the campaign, keys of our own beside those above (a save without them reads 0):
// "Challenge_7": 1 once the challenge of level 7 was met and paid (it pays once).
inline std::string challenge_key(int32_t level) {
    return "Challenge_" + std::to_string(level);
}

// "StarChest_2": 1 once the third chest of the map's star milestones was opened.
inline std::string star_chest_key(int32_t index) {
    return "StarChest_" + std::to_string(index);
}

// "PackEarned_3": the shop's currency pack 3 is shown once earned (1) and granted once (2).
inline constexpr int32_t kPackEarned = 1;
inline constexpr int32_t kPackGranted = 2;
inline std::string pack_key(int32_t pack) {
    return "PackEarned_" + std::to_string(pack);
}

// "BossMet_3": 1 once the third chapter's boss has stood on the field; the enemies' page shows
// its card from then on (a save without it shows the cards of the bosses already beaten).
inline std::string boss_met_key(int32_t boss) {
    return "BossMet_" + std::to_string(boss);
}

}  // namespace progress
