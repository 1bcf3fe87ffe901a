// Level files: every level of the game reads, names known enemy kinds and follows its curve; broken
// files are refused with the file and the field, and a broken level returns to the menu.
#include "units/level_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "battlefield.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"

using namespace units;
using namespace units::testing;

namespace {

// The trailing slash matters, since paths such as "templates/units.json" are appended without one
// of their own.
const std::string kContent = std::string(GAME_SOURCE_ROOT) + "/content/";
// kLevels has to stay a multiple of kChapterLength: the captain checks step 20, 40 and so on up to
// 200, and the boss check expects 200 / 20 = 10 boss kinds.
constexpr int kLevels = 200;
constexpr int kChapterLength = 20;

// Reads the kinds straight from the template file, so the level files are checked against the
// game's own data and not a list kept here. A template without a tag reads as "" and is passed
// over; a file that cannot be parsed throws and fails the test.
std::set<std::string> enemy_kinds_in_templates() {
    std::ifstream in(kContent + "templates/units.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::set<std::string> kinds;
    for (const auto& t : doc["templates"])
        if (t.value("tag", "") == "enemy") kinds.insert(t["name"].get<std::string>());
    return kinds;
}

// The kinds whose template carries a boss's behaviour.
std::set<std::string> boss_kinds_in_templates() {
    std::ifstream in(kContent + "templates/units.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::set<std::string> bosses;
    // The empty array as default lets a template without behaviours pass, and the set counts a
    // kind once even if it carries several enemy_boss entries.
    for (const auto& t : doc["templates"])
        for (const auto& b : t.value("behaviours", nlohmann::json::array()))
            if (b.value("type", "") == "enemy_boss") bosses.insert(t["name"].get<std::string>());
    return bosses;
}

// Measures a level as the total health it sends: waves of 3 enemies with 4 health and 2 with 10
// give 12 + 20 = 32. Speed and damage do not count, and a negative count adds nothing.
int strength(const LevelFile& level) {
    int total = 0;
    for (const WaveSpec& w : level.enemy) total += std::max(0, w.Number_to_Create) * w.Health;
    return total;
}

}  // namespace

// One pass over the levels in order gathers strengths and first meetings; the curve and the
// one-at-a-time rule are checked afterwards, because they compare levels with each other.
TEST(LevelFiles, EveryLevelReadsNamesKnownKindsAndFollowsTheCurve) {
    const std::set<std::string> kinds = enemy_kinds_in_templates();
    // Stops early when the template file yields too few kinds, since each name check below would
    // then fail for the wrong reason.
    ASSERT_GE(kinds.size(), 8u);
    std::set<std::string> met;
    std::vector<std::string> introduced;
    // The leading 0 stands for a level 0 that does not exist, so strengths[n] belongs to level n.
    std::vector<int> strengths{0};
    std::set<int> debuts;
    for (int n = 1; n <= kLevels; ++n) {
        const std::string name = level_file_name("levels", n);
        LevelFileResult r = load_level_file(kContent + name, name);
        // An ASSERT rather than an EXPECT: going on after an unreadable level would measure a
        // level that was never read.
        ASSERT_TRUE(r.ok()) << r.error;
        const LevelFile& level = r.value;
        EXPECT_EQ(level.level, n);
        for (const WaveSpec& w : level.enemy) {
            EXPECT_TRUE(kinds.count(w.kind)) << name << ": " << w.kind;
            // insert reports true only the first time a kind is seen, so each kind is recorded
            // once, as its name, "@" and the level number.
            if (met.insert(w.kind).second) {
                introduced.push_back(w.kind + "@" + std::to_string(n));
                debuts.insert(n);
            }
        }
        strengths.push_back(strength(level));
    }
    // A plain level is never much lighter than the one before it; only a chapter's first level
    // and the level after a new kind are breathers. A chapter's captain level closes it as its
    // hardest, and each captain level is harder than the one before.
    for (int n = 2; n <= kLevels; ++n) {
        // For n = 21, (21 - 1) % 20 is 0, so the level that follows captain level 20 may drop
        // freely.
        const bool breather = (n - 1) % kChapterLength == 0 || debuts.count(n - 1);
        // The level where a kind debuts is left out too, so a new kind may arrive in a lighter
        // level.
        if (breather || debuts.count(n)) continue;
        // Whole numbers keep the 80 percent limit exact: after a level of 100, a level of 80
        // passes (800 against 800) and one of 79 fails.
        EXPECT_GE(strengths[n] * 10, strengths[n - 1] * 8) << "level " << n << " dips";
    }
    for (int last = kChapterLength; last <= kLevels; last += kChapterLength) {
        // For last = 40 this compares level 40 with levels 21 to 39, and a tie fails.
        for (int n = last - kChapterLength + 1; n < last; ++n)
            EXPECT_GT(strengths[last], strengths[n]) << "captain level " << last << " vs " << n;
        // The first chapter has no earlier captain level to compare with.
        if (last > kChapterLength) {
            EXPECT_GT(strengths[last], strengths[last - kChapterLength]);
        }
    }
    // Equality also demands the reverse of the name check above: an enemy template that no level
    // uses fails here.
    EXPECT_EQ(met, kinds);
    // One new kind at a time: no two kinds first met on the same level, but for the chapter's
    // boss, which closes the level that first shows its captains.
    const std::set<std::string> bosses = boss_kinds_in_templates();
    EXPECT_EQ(bosses.size(), static_cast<size_t>(kLevels / kChapterLength));
    std::set<std::string> first_levels;
    size_t fighters = 0;
    for (const std::string& k : introduced) {
        // The part before "@" is the kind. Bosses are dropped here because they may share a debut
        // level with another kind.
        if (bosses.count(k.substr(0, k.find('@')))) continue;
        first_levels.insert(k.substr(k.find('@')));
        ++fighters;
    }
    // Equal sizes mean no shared debut: "a@5" and "b@5" would leave one entry in the set against
    // two fighters.
    EXPECT_EQ(first_levels.size(), fighters);
    const LevelFileResult first = load_level_file(kContent + "levels/level_01.json", "level_01");
    EXPECT_TRUE(first.value.battle.Showtutorial);
    EXPECT_GE(first.value.battle.Description.size(), 3u);
}

// Each case makes a single edit to a document known to be good, so the error can only come from
// that edit.
TEST(LevelFiles, BrokenFilesNameTheFileAndTheField) {
    // The cases search this text literally, spaces included, so a change of its layout must be
    // carried into their "from" strings.
    const std::string good =
        R"({"Start_Fight_Time": 5, "wavs": [2], "active_lanes": ["1"], "enemy": [
        {"kind": "enemy_sword", "Iron_After_Die": 5, "Health": 3, "speed": 1, "PowerDamage": 1, "Number_to_Create": 2}]})";
    ASSERT_TRUE(parse_level_file(good, "x.json").ok());
    // The first occurrence of from is replaced by to, and message is the start of the error
    // expected.
    struct Case {
        std::string from;
        std::string to;
        std::string message;
    };
    // Numbers are refused at different stages. 1e400 is too large for a double and fails as JSON;
    // 2e39 parses but exceeds a float's 3.4e38 or so, hence "out of range"; 4294967296 fits a
    // float and meets the declared limit of 600 seconds instead. For the whole-number Health, that
    // same 2^32 is already out of range.
    const Case cases[] = {
        {"\"Start_Fight_Time\": 5,", "", "x.json: Start_Fight_Time: missing"},
        {"\"wavs\": [2]", "\"wavs\": []", "x.json: wavs: needs at least one interval"},
        {"\"wavs\": [2]", "\"wavs\": [\"two\"]", "x.json: wavs[0]: expected a number of seconds"},
        {"[\"1\"]", "[\"6\"]", "x.json: active_lanes[0]: expected a lane \"1\" to \"5\""},
        {"\"Health\": 3", "\"Health\": \"3\"", "x.json: enemy[0].Health: expected a whole number"},
        {"\"Health\": 3", "\"Health\": 0", "x.json: enemy[0].Health: must be at least 1"},
        {"\"kind\": \"enemy_sword\",", "", "x.json: enemy[0].kind: missing"},
        {"\"speed\": 1", "\"speed\": -1", "x.json: enemy[0].speed: must not be negative"},
        {"\"Number_to_Create\": 2", "\"Number_to_Create\": 2.5",
         "x.json: enemy[0].Number_to_Create: expected a whole number"},
        {"{\"Start", "[{\"Start", "x.json: not valid JSON"},
        {"\"Start_Fight_Time\"", "\"Start_Fight_Tmie\": 1, \"Start_Fight_Time\"",
         "x.json: Start_Fight_Tmie: unknown key"},
        {"\"speed\": 1", "\"sped\": 1, \"speed\": 1", "x.json: enemy[0].sped: unknown key"},
        // Inputs that once crashed the game or won a level at once.
        {"\"Health\": 3", "\"Health\": 1e400", "x.json: not valid JSON"},
        {"\"speed\": 1", "\"speed\": 1e300", "x.json: enemy[0].speed: out of range"},
        {"\"wavs\": [2]", "\"wavs\": [2e39]", "x.json: wavs[0]: out of range"},
        {"\"Health\": 3", "\"Health\": 4294967296", "x.json: enemy[0].Health: out of range"},
        {"\"Health\": 3", "\"Health\": 18446744073709551615",
         "x.json: enemy[0].Health: out of range"},
        {"\"Number_to_Create\": 2}",
         "\"Number_to_Create\": 2147483647}, " +
             std::string(
                 R"({"kind": "k", "Iron_After_Die": 1, "Health": 1, "speed": 1, "PowerDamage": 1, "Number_to_Create": 2147483647})"),
         "x.json: enemy[0].Number_to_Create: out of its range 0 to 10000"},
        // Past the declared ranges: enemies that never arrive, waves a lifetime apart.
        {"\"speed\": 1", "\"speed\": 1e-22", "x.json: enemy[0].speed: out of its range 0.05 to 20"},
        {"\"speed\": 1", "\"speed\": 65536", "x.json: enemy[0].speed: out of its range 0.05 to 20"},
        {"\"wavs\": [2]", "\"wavs\": [4294967296]", "x.json: wavs[0]: out of its range 0 to 600"},
        {"\"wavs\": [2]", "\"wavs\": " + std::string(100000, '[') + std::string(100000, ']'),
         "x.json: nested deeper than 64 levels"},
        // What the level offers and its challenge.
        {"\"wavs\"", "\"offer\": {\"soldiers\": \"arrowman\", \"power_ups\": []}, \"wavs\"",
         "x.json: offer.soldiers: expected a list"},
        {"\"wavs\"", "\"offer\": {\"soldiers\": []}, \"wavs\"", "x.json: offer.power_ups: missing"},
        {"\"wavs\"", "\"challenge\": {\"rule\": \"no_castle\"}, \"wavs\"",
         "x.json: challenge.rule: expected \"no_power_ups\""},
        {"\"wavs\"", "\"challenge\": {\"rule\": \"max_soldiers\"}, \"wavs\"",
         "x.json: challenge.limit: must be at least 1"},
        {"\"wavs\"", "\"challenge\": {\"rule\": \"no_power_ups\", \"gems\": -3}, \"wavs\"",
         "x.json: challenge.gems: out of its range"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        // If from is not in the text, find gives npos and replace throws, so an outdated case
        // fails instead of testing the unedited document.
        text.replace(text.find(c.from), c.from.size(), c.to);
        const LevelFileResult r = parse_level_file(text, "x.json");
        EXPECT_FALSE(r.ok()) << c.message;
        // Only the beginning is compared, which lets messages end in details that the cases leave
        // out, such as the bounds for challenge.gems.
        EXPECT_EQ(r.error.substr(0, c.message.size()), c.message);
    }
    // The error carries the second argument, not the path that was opened, so messages can show a
    // short name.
    EXPECT_EQ(
        load_level_file(kContent + "levels/level_999.json", "content/levels/level_999.json").error,
        "content/levels/level_999.json: the file is missing or cannot be read");
}

// Loads the same file twice, once through the game and once directly, and compares the two, so the
// numbers in level 3 can be retuned without touching this test.
TEST(LevelFiles, LevelManagerTakesItsWavesFromTheLevelFile) {
    BattlefieldSetup s;
    s.level = {{"level_file", "levels/level_03.json"}};
    Battlefield field(s);
    auto* waves = field.scene().find_object_of_type<LevelManager>();
    field.engine().run_frames(2);
    const LevelFileResult file = load_level_file(kContent + "levels/level_03.json", "level_03");
    int total = 0;
    // SumSoldiers counts enemies over all waves: counts of 4 and 6 make 10.
    for (const WaveSpec& w : file.value.enemy) total += std::max(0, w.Number_to_Create);
    EXPECT_EQ(waves->SumSoldiers, total);
    // The sizes must agree before the first entries are compared.
    ASSERT_EQ(waves->enemy.size(), file.value.enemy.size());
    EXPECT_EQ(waves->enemy[0].Prefabs_enemy->name(), file.value.enemy[0].kind);
    EXPECT_FLOAT_EQ(waves->Start_Fight_Time, file.value.Start_Fight_Time);
    // Only the level's lanes are used by the spawner.
    field.run(file.value.Start_Fight_Time + 20);
    for (charecter_enemy* e : field.scene().find_objects_of_type<charecter_enemy>()) {
        // The renderer's sorting layer holds the lane's name, in the same form as the strings in
        // active_lanes.
        const std::string lane = e->object().get_component<platform::MeshRenderer>()->sorting_layer;
        EXPECT_NE(std::find(file.value.active_lanes.begin(), file.value.active_lanes.end(), lane),
                  file.value.active_lanes.end());
    }
}

TEST(LevelFiles, ABrokenLevelTellsThePlayerAndGoesBackToTheMenu) {
    // Left open after the last key, so that each case supplies the count and the closing brace.
    const std::string wave =
        R"({"kind": "enemy_sword", "Iron_After_Die": 5, "Health": 3, "speed": 1, "PowerDamage": 1, "Number_to_Create": )";
    // waves goes inside the file's enemy list, and expected is what follows the file path in the
    // notice. The two counts in the second case add up to 4294967294, which is -2 in a signed
    // 32-bit integer.
    struct Case {
        std::string waves;
        std::string expected;
    };
    // Two waves of 2^31-1 enemies once wrapped the count of enemies still to fall below 0,
    // which won the level after a second and paid for it.
    const Case cases[] = {
        {R"({"kind": "dragon", "Iron_After_Die": 5, "Health": 3, "speed": 1, "PowerDamage": 1, "Number_to_Create": 2})",
         ": enemy[0].kind: no enemy kind named \"dragon\""},
        {wave + "2147483647}, " + wave + "2147483647}",
         ": enemy[0].Number_to_Create: out of its range 0 to 10000"},
        {wave + "1e400}", ": not valid JSON"},
    };
    // Every case overwrites this one file, so a single removal at the end is enough.
    const std::string broken =
        (std::filesystem::temp_directory_path() / "units_test_broken_level.json").string();
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the battlefield loads it.
        std::ofstream(broken)
            << R"({"Start_Fight_Time": 1, "wavs": [0.5], "active_lanes": ["1"], "enemy": [)" +
                   c.waves + "]}";
        BattlefieldSetup s;
        s.menu_first = true;
        // Only enemy_sword is offered as a kind, so the "dragon" wave is well formed and fails on
        // its name alone.
        s.level = {{"level_file", broken}, {"enemy_kinds", {{{"template", "enemy_sword"}}}}};
        Battlefield field(s);
        // A known balance set before the level runs, so that a payment would show in the last
        // check.
        field.engine().store().set("Coin", 40);
        field.engine().run_frames(3);
        EXPECT_EQ(field.engine().active_scene_index(), 0);
        // back() on an empty list is undefined, so the test must stop here if there is no notice.
        ASSERT_FALSE(field.engine().notices().empty());
        const std::string& notice = field.engine().notices().back();
        // rfind with position 0 can match only at the very start, so this asks whether the notice
        // begins with the translated text.
        EXPECT_EQ(notice.rfind(field.engine().strings().get("units.level_broken"), 0), 0u)
            << notice;
        EXPECT_NE(notice.find(broken + c.expected), std::string::npos) << notice;
        EXPECT_TRUE(field.scene().find_objects_of_type<charecter_enemy>().empty());
        // Longer than the 1 s start time plus the 0.5 s wave interval, so a late win would have
        // had time to pay.
        field.run(3);
        EXPECT_EQ(field.engine().store().get("Coin"), 40) << "nothing is paid for a broken level";
    }
    std::remove(broken.c_str());
}
