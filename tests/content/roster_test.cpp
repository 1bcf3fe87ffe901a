// The roster table (content/roster.json) and what must follow it: the level scene's enemy
// kinds, the unit templates, the stored keys' soldier catalogue and the power-up definitions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "progress/keys.h"
#include "progress/rules.h"

namespace {

using nlohmann::json;

json read(const std::string& file) {
    std::ifstream in(std::filesystem::path(GAME_SOURCE_ROOT) / "content" / file);
    return json::parse(in);
}

std::vector<std::string> names(const json& list, const char* key) {
    std::vector<std::string> out;
    for (const json& entry : list) out.push_back(entry.at(key).get<std::string>());
    return out;
}

// The templates each entry of the level scene's "enemy_kinds" names.
std::vector<std::string> level_scene_kinds() {
    const json scene = read("scenes/level.json");
    for (const json& o : scene.at("objects"))
        if (o.value("name", "") == "LevelManager")
            for (const json& b : o.at("behaviours"))
                if (b.value("type", "") == "LevelManager") {
                    std::vector<std::string> out;
                    for (const json& ref : b.at("fields").at("enemy_kinds"))
                        out.push_back(ref.at("template").get<std::string>());
                    return out;
                }
    return {};
}

}  // namespace

TEST(Roster, TheLevelSceneOffersExactlyTheKindsOfTheTable) {
    const std::vector<std::string> table = names(read("roster.json").at("enemy_kinds"), "kind");
    const std::vector<std::string> scene = level_scene_kinds();
    EXPECT_EQ(std::set<std::string>(scene.begin(), scene.end()),
              std::set<std::string>(table.begin(), table.end()));
    EXPECT_EQ(scene.size(), table.size()) << "a kind named twice";
}

TEST(Roster, EverySoldierAndEnemyHasAUnitTemplate) {
    const json roster = read("roster.json");
    std::vector<std::string> wanted = names(roster.at("soldiers"), "type");
    for (const std::string& kind : names(roster.at("enemy_kinds"), "kind")) wanted.push_back(kind);
    const json units = read("templates/units.json");
    const std::vector<std::string> templates = names(units.at("templates"), "name");
    const std::set<std::string> have(templates.begin(), templates.end());
    for (const std::string& name : wanted) EXPECT_TRUE(have.count(name)) << name;
}

TEST(Roster, TheCodesCataloguesFollowTheTable) {
    const json roster = read("roster.json");
    std::vector<std::string> soldiers;
    for (const progress::SoldierKeys& s : progress::kSoldiers) soldiers.emplace_back(s.type);
    EXPECT_EQ(soldiers, names(roster.at("soldiers"), "type"))
        << "progress/keys.h lists the soldier types in the table's order";
    std::vector<std::string> powers;
    for (const progress::PowerUpDef& p : progress::kPowerUps) powers.emplace_back(p.name);
    EXPECT_EQ(powers, names(roster.at("power_ups"), "name"))
        << "progress/rules.h defines the power-ups in the table's order";
}

// The shop's item of a power-up, its lock pop-up and its text are built from the table's level;
// the shop unlocks the item from its definition's.
TEST(Roster, ThePowerUpsShopLevelsAreTheDefinitions) {
    const json table = read("roster.json").at("power_ups");
    ASSERT_EQ(table.size(), progress::kPowerUps.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].at("shop").at("level").get<int>(), progress::kPowerUps[i].shop_level)
            << progress::kPowerUps[i].name;
}
