// A level scene run headless at 60 Hz: the real content/scenes/level.json and strings, with
// level files and unit templates written by each test into a private content folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/game_manager.h"
#include "battle/level_scene.h"
#include "battle/register.h"
#include "platform/engine.h"
#include "platform/notice_panel.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/progress_store.h"
#include "units/level_manager.h"
#include "units/register.h"

namespace battle::testing {

using nlohmann::json;

inline const std::vector<std::string> kLanes{"1", "2", "3", "4", "5"};

// The roster table of the game (content/roster.json): soldier types and enemy kinds.
inline const json& roster() {
    static const json table = [] {
        std::ifstream in(std::filesystem::path(GAME_SOURCE_ROOT) / "content/roster.json");
        return json::parse(in);
    }();
    return table;
}
inline std::vector<std::string> roster_names(const char* list, const char* key) {
    std::vector<std::string> out;
    for (const json& entry : roster().at(list)) out.push_back(entry.at(key).get<std::string>());
    return out;
}
inline const std::vector<std::string> kSoldiers = roster_names("soldiers", "type");
// Costs, cool-downs and first health of the roster as the level scene gives them.
inline constexpr int kCost[6] = {30, 25, 35, 40, 45, 60};
inline constexpr int kCoolDown[6] = {7, 6, 5, 6, 8, 15};
inline constexpr int kFirstHealth[6] = {3, 10, 12, 18, 22, 35};

// What a test's level file holds.
struct LevelSpec {
    int number = 1;
    int iron = 60;
    int castle = 5;
    std::vector<std::string> tutorial;  // keys of strings.fa.txt
    // The file's "enemy" list; by default one enemy that comes long after a test has ended,
    // so that the level is neither won nor lost meanwhile.
    json waves = json::array({{{"kind", "enemy_sword"},
                               {"Number_to_Create", 1},
                               {"Health", 5},
                               {"speed", 2},
                               {"PowerDamage", 1},
                               {"Iron_After_Die", 10}}});
    double start_delay = 600;
    std::vector<double> wavs{2};
    std::vector<std::string> lanes = kLanes;
    json offer;      // the file's "offer"; null: left out (every card)
    json challenge;  // the file's "challenge"; null: none
    json war_chest;  // the file's "war_chest"; null: none
};

// One entry of the "enemy" list. PowerDamage stays 1 for each kind, so tests can vary count,
// health, speed and iron without touching damage.
inline json wave(const std::string& kind, int count, int health = 5, double speed = 2,
                 int iron = 10) {
    return {{"kind", kind},   {"Number_to_Create", count}, {"Health", health},
            {"speed", speed}, {"PowerDamage", 1},          {"Iron_After_Die", iron}};
}

// Small stand-ins for the unit templates: the behaviours are the real ones.
inline json fixture_templates() {
    json list = json::array();
    for (size_t i = 0; i < kSoldiers.size(); ++i) {
        bool archer = i == 0;
        json fields{{"dis_detectEnemy", 2.0}, {"layerEnemy", {"enemy"}}};
        if (archer) fields["arrow"] = {{"template", "arrow"}};
        list.push_back(
            {{"name", kSoldiers[i]},
             {"tag", archer ? "frinds_arrow" : "frinds"},
             {"layer", "frinds"},
             {"skeleton", {{"rig", "rigs/" + kSoldiers[i] + ".rig.json"}, {"animation", "idle"}}},
             {"box", {{"size", {1.0, 1.6}}}},
             {"audio", json::object()},
             {"behaviours", {{{"type", archer ? "arrow_man" : "swordman"}, {"fields", fields}}}}});
    }
    json clips = json::array();
    for (int i = 0; i < 44; ++i) clips.push_back("sounds/sfx/enemy_death.ogg");
    for (const json& entry : roster().at("enemy_kinds")) {
        const std::string kind = entry.at("kind").get<std::string>();
        const bool archer = entry.at("ranged").get<bool>();
        json behaviours = json::array();
        // A kind that fights in a way of its own carries its behaviour with its default values.
        if (entry.contains("mechanic")) behaviours.push_back({{"type", entry.at("mechanic")}});
        list.push_back(
            {{"name", kind},
             {"tag", "enemy"},
             {"layer", "enemy"},
             {"skeleton", {{"rig", "rigs/" + kind + ".rig.json"}, {"animation", "walk"}}},
             {"box", {{"size", {1.0, 1.6}}}},
             {"audio", json::object()},
             {"behaviours",
              {{{"type", "charecter_enemy"},
                {"fields",
                 {{"Iron_Prefab", {{"template", "iron_pickup"}}},
                  {"layerfrinds", {"frinds"}},
                  {"clips", clips},
                  {"isArrowman", archer},
                  {"PrefabArrow", {{"template", "enemy_arrow"}}}}}}}}});
        for (const json& b : behaviours) list.back()["behaviours"].push_back(b);
    }
    list.push_back({{"name", "arrow"},
                    {"tag", "arrow"},
                    {"sprite", {{"sprite", "units/arrow.svg"}}},
                    {"box", {{"size", {0.6, 0.2}}}},
                    {"rigidbody", json::object()}});
    list.push_back({{"name", "enemy_arrow"},
                    {"sprite", {{"sprite", "units/enemy_arrow.svg"}}},
                    {"box", {{"size", {0.6, 0.2}}}},
                    {"rigidbody", json::object()},
                    {"behaviours", {{{"type", "arrowenemy"}}}}});
    list.push_back(
        {{"name", "iron_pickup"},
         {"sprite", {{"sprite", "units/iron_pickup.svg"}}},
         {"box", {{"size", {1.0, 1.0}}}},
         {"audio", {{"clip", "sounds/sfx/iron_pickup.ogg"}}},
         {"children", {{{"name", "shine"}, {"sprite", {{"sprite", "units/iron_pickup.svg"}}}}}},
         {"behaviours", {{{"type", "IronClick"}}}}});
    return {{"templates", list}};
}

// Creates the parent folders first, since "levels" and "templates" don't exist in a new content
// folder. The stream is a temporary that closes at the end of its statement, so the text is on
// disk before the caller lets the engine read it. An existing file is replaced.
inline void write_json(const std::filesystem::path& file, const json& doc) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << doc.dump(1);
}

inline json level_document(const LevelSpec& l) {
    json battle{{"getIrons_user", l.iron},
                {"Health_Castle", l.castle},
                {"Showtutorial", !l.tutorial.empty()},
                {"Description", l.tutorial}};
    json doc{{"level", l.number}, {"Start_Fight_Time", l.start_delay},
             {"wavs", l.wavs},    {"active_lanes", l.lanes},
             {"battle", battle},  {"enemy", l.waves}};
    if (!l.offer.is_null()) doc["offer"] = l.offer;
    if (!l.challenge.is_null()) doc["challenge"] = l.challenge;
    if (!l.war_chest.is_null()) doc["war_chest"] = l.war_chest;
    return doc;
}

class BattleTest : public ::testing::Test {
  protected:
    // Scene indexes 1 to 200 are levels; the campaign tests rely on 200 being the last.
    static constexpr int kLevels = 200;

    void SetUp() override {
        content_ = std::filesystem::temp_directory_path() /
                   ("battle_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_ / "scenes");
        const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
        std::filesystem::copy_file(real / "scenes/level.json", content_ / "scenes/level.json");
        std::filesystem::copy_file(real / "strings.fa.txt", content_ / "strings.fa.txt");
        std::filesystem::copy_file(real / "scenes/notice.json", content_ / "scenes/notice.json");
        write_json(content_ / "templates/units.json", fixture_templates());
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(content_);
    }

    // The game's own unit templates instead of the stand-ins.
    void use_game_templates() {
        std::filesystem::copy_file(
            std::filesystem::path(GAME_SOURCE_ROOT) / "content/templates/units.json",
            content_ / "templates/units.json", std::filesystem::copy_options::overwrite_existing);
    }

    void write_level(const LevelSpec& level) {
        // Level 4, for example, becomes levels/level_04.json.
        write_json(content_ / units::level_file_name("levels", level.number),
                   level_document(level));
    }

    // Creates the engine (menu stand-in at 0, levels 1..`levels`); the test may write the store
    // before it starts a level. With `level_at_zero` scene 0 is a level scene too.
    platform::Engine& make_engine(uint64_t seed = 1, int levels = kLevels,
                                  bool level_at_zero = false) {
        platform::EngineConfig config;
        config.seed = seed;
        config.log_to_stderr = false;
        config.content_dir = content_;
        config.data_dir = data_dir_;
        engine_ = std::make_unique<platform::Engine>(config);
        auto types = std::make_shared<platform::SceneTypes>();
        battle::register_types(*types);
        units::register_types(*types);
        if (with_notices_) {
            // The game's panel of messages for the player, above every scene.
            platform::register_notice_panel(*types);
            engine_->add_overlay([this, types](platform::Scene& s) {
                platform::SceneLoader loader(s, *types);
                const auto result = loader.load_file(content_ / "scenes/notice.json");
                ASSERT_TRUE(result.ok()) << result.errors.front();
            });
        }
        if (level_at_zero)
            engine_->add_scene(
                "Level0", [types](platform::Scene& s) { battle::build_level_scene(s, *types); });
        else
            engine_->add_scene("Menu", [](platform::Scene& s) { s.create("menu_stand_in"); });
        battle::add_level_scenes(*engine_, types, levels);
        return *engine_;
    }

    // Writes the level file, loads its scene and runs its first frame.
    GameManager& start(const LevelSpec& level, uint64_t seed = 1) {
        write_level(level);
        // An engine made earlier is kept along with its store, and `seed` then has no effect. To
        // apply a new seed, reset engine_ first.
        if (!engine_) make_engine(seed);
        engine_->load_scene(level.number);
        engine_->run_frames(1);
        GameManager* gm = engine_->scene()->find_object_of_type<GameManager>();
        // The last notice is added to the message because a level file that was refused leaves its
        // reason there.
        EXPECT_NE(gm, nullptr) << "the level scene has no battle manager: "
                               << (engine_->notices().empty() ? "" : engine_->notices().back());
        return *gm;
    }

    platform::Engine& engine() { return *engine_; }
    platform::Scene& scene() { return *engine_->scene(); }
    platform::ProgressStore& store() { return engine_->store(); }
    // Looked up anew on each call, so it follows a change of scene, unlike a reference kept from
    // start().
    GameManager& gm() { return *scene().find_object_of_type<GameManager>(); }

    // Finds shown objects only. Tests reach a hidden panel from a shown parent instead, as in
    // object("HUD").find_path("PanelEnding"). The exception fails the test with the missing name.
    platform::GameObject& object(const std::string& name) {
        platform::GameObject* o = scene().find(name);
        if (!o) throw std::runtime_error("no shown object named " + name);
        return *o;
    }
    std::string text_of(const std::string& name) {
        return object(name).get_component<platform::Text>()->text;
    }
    platform::GameObject& tile(const std::string& lane, int i) {
        return object("tile_" + lane + "_" + std::to_string(i));
    }

    // A tap takes two frames (press, release); one more lets its effects settle.
    void tap_ui(const std::string& name) {
        // A failed ASSERT leaves this helper only; the test that called it carries on.
        ASSERT_TRUE(engine().tap_ui(name)) << name;
        engine().run_frames(3);
    }
    void tap_world(platform::Vec3 p) {
        engine().tap_world({p.x, p.y});
        engine().run_frames(3);
    }
    void tap_tile(const std::string& lane, int i) { tap_world(tile(lane, i).position()); }
    // select(1) taps "Soldier_swordman".
    void select(int roster) { tap_ui("Soldier_" + kSoldiers[static_cast<size_t>(roster)]); }
    void seconds(double s) { engine().run_seconds(s); }

    // Something tagged "enemy" walking fast into the castle's zone of a lane.
    void send_enemy(const std::string& lane) {
        platform::GameObject& e = scene().create("runner");
        e.set_tag("enemy");
        e.set_position({-12.5f, tile(lane, 1).position().y, 0});
        e.add_component<platform::BoxCollider>().size = {0.8f, 1.2f};
        e.add_component<platform::Rigidbody>().velocity = {-30, 0};
    }

    // Hides the blacksmith, which ends its deliveries, so that iron changes only by the test.
    void stop_blacksmith() { object("blacksmith").set_active(false); }

    platform::AudioSource& voice() {
        return *object("GameManager").get_component<platform::AudioSource>();
    }
    units::LevelManager& level_manager() {
        return *scene().find_object_of_type<units::LevelManager>();
    }

    std::filesystem::path content_;
    std::unique_ptr<platform::Engine> engine_;
    bool with_notices_ = false;  // set before make_engine
    // Set before make_engine: the progress is kept there from one engine to the next (empty: a
    // fresh folder for each engine).
    std::filesystem::path data_dir_;
};

}  // namespace battle::testing
