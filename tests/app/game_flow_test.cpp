// The whole game, headless at 60 Hz with scripted taps: from the menu into the first level,
// through its tutorial, a battle fought to its end, and back to the menu with the outcome stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "platform/engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "units/charecter_enemy.h"

using namespace platform;

namespace {

class GameFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("game_flow_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        EngineConfig config;
        config.seed = 7;
        config.log_to_stderr = false;
        config.data_dir = dir_;
        engine_ = std::make_unique<Engine>(config);
        app::build_game(*engine_);
        engine_->load_scene(0);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    Engine& engine() { return *engine_; }
    GameObject* find(const char* name) { return engine().scene()->find(name); }
    void tap(const char* name) {
        ASSERT_TRUE(engine().tap_ui(name)) << name << " is not shown";
        engine().run_frames(3);
    }
    // Runs frames until `done` holds, at most `seconds` of game time; false if it never did.
    template <class Done>
    bool run_until(double seconds, Done done) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) return true;
            engine().run_frames(1);
        }
        return done();
    }
    bool place(const char* soldier, const std::string& lane, int column) {
        GameObject* tile = find(("tile_" + lane + "_" + std::to_string(column)).c_str());
        if (!tile || tile->child_count() > 0) return false;
        if (!engine().tap_ui(soldier)) return false;
        engine().run_frames(3);
        engine().tap_world(tile->position().xy());
        engine().run_frames(3);
        return tile->child_count() > 0;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(GameFlow, MenuToFirstLevelThroughATutorialToAVictoryAndBack) {
    ASSERT_EQ(engine().scene_name(0), "Menu");
    ASSERT_EQ(engine().scene_count(), 2 + app::count_level_files(engine()))
        << "the menu, the levels, then the daily challenge";
    ASSERT_EQ(engine().scene_name(engine().scene_count() - 1), "Daily");
    ASSERT_GE(engine().scene_count(), 21) << "at least twenty levels";
    engine().run_seconds(1.5);
    ASSERT_NE(find("txtlevel"), nullptr);
    EXPECT_EQ(find("txtlevel")->get_component<Text>()->text, "1")
        << "a fresh game starts at level 1";

    tap("btn_start");
    ASSERT_TRUE(run_until(15, [&] { return engine().active_scene_index() == 1; }))
        << "the start button loads level 1";
    EXPECT_FLOAT_EQ(engine().clock().time_scale(), 1.0f);

    // The first level teaches; every page is passed with its button.
    engine().run_frames(30);
    ASSERT_NE(find("Paneltuturial"), nullptr) << "level 1 opens with its tutorial";
    for (int page = 0; page < 12 && find("Paneltuturial"); ++page) {
        tap("Btn_nextTutrials");
        engine().run_seconds(0.6);
    }
    EXPECT_EQ(find("Paneltuturial"), nullptr) << "the last page closes the tutorial";

    // Hold every lane: swordsmen in front, archers behind, topped up as iron comes in.
    const char* lanes[] = {"1", "2", "3", "4", "5"};
    int placed = 0;
    bool ended = run_until(600, [&] {
        if (find("PanelVictory") || find("PanelGameOver")) return true;
        if (engine().clock().frame() % 120 == 0) {
            for (const char* lane : lanes) {
                placed += place("Soldier_swordman", lane, 4);
                placed += place("Soldier_arrowman", lane, 1);
            }
        }
        return false;
    });
    ASSERT_TRUE(ended) << "the battle reaches an outcome";
    EXPECT_GE(placed, 3) << "soldiers were placed on the lanes";
    ASSERT_NE(find("PanelVictory"), nullptr) << "a fully held first level is won";
    EXPECT_EQ(engine().store().get("levelG"), 2);
    engine().run_seconds(8);  // the coins count up into the store
    EXPECT_GT(engine().store().get("Coin"), 0);

    tap("Btn_menu3");
    ASSERT_TRUE(run_until(15, [&] { return engine().active_scene_index() == 0; }))
        << "the victory panel leads to the menu";
    engine().run_seconds(1.5);
    EXPECT_EQ(find("txtlevel")->get_component<Text>()->text, "2")
        << "the menu offers the next level";
}

TEST_F(GameFlow, EveryLevelSceneBuildsFromItsFiles) {
    const int levels = app::count_level_files(engine());
    ASSERT_GE(levels, 10);
    for (int level = 1; level <= levels; ++level) {
        engine().load_scene(level);
        engine().run_frames(2);
        ASSERT_EQ(engine().active_scene_index(), level);
        EXPECT_EQ(engine().scene()->find("level_error"), nullptr) << "level " << level;
    }
    EXPECT_TRUE(engine().notices().empty()) << engine().notices().front();
}

}  // namespace

namespace {

// With no soldiers every enemy walks into the castle: each must cost the castle one and lower
// the count by one, never two (a zone reaching into the next lane once counted enemies twice).
TEST_F(GameFlow, EveryEnemyReachingTheCastleCountsOnce) {
    engine().store().set("castel", 1000);
    engine().load_scene(8);  // every lane open
    engine().run_frames(2);
    ASSERT_EQ(engine().active_scene_index(), 8);
    engine().run_seconds(1.5);
    const auto count = [&] {
        return std::stoi(find("txtCountEnemy")->get_component<Text>()->text);
    };
    const int enemies = count();
    ASSERT_GT(enemies, 0);
    ASSERT_TRUE(run_until(900, [&] { return find("PanelVictory") != nullptr; }))
        << "the count reaches 0";
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(find("casteltxt")->get_component<Text>()->text, std::to_string(1000 - enemies))
        << "one castle hit per enemy, and no victory before the last one arrived";
}

}  // namespace

namespace {

// An enemy felled in the very frame it walks into the castle's zone is one enemy: it lowers
// the count once and does not also hurt the castle.
TEST_F(GameFlow, AnEnemyFelledAsItReachesTheCastleCountsOnce) {
    engine().store().set("castel", 50);
    engine().load_scene(3);
    engine().run_frames(2);
    const auto number = [&](const char* label) {
        return std::stoi(find(label)->get_component<Text>()->text);
    };
    GameObject* enemy = nullptr;
    ASSERT_TRUE(run_until(60, [&] {
        auto all = engine().scene()->find_all_with_tag("enemy");
        enemy = all.empty() ? nullptr : all.front();
        return enemy != nullptr;
    }));
    engine().run_frames(2);
    const int before = number("txtCountEnemy");
    GameObject* zone = engine().scene()->find("zone_3");
    ASSERT_NE(zone, nullptr);
    ObjectRef target(enemy);
    engine().schedule_input(1, [&, target](Input&) {
        GameObject* e = target.get();
        if (!e) return;
        e->set_position({zone->position().x, zone->position().y, e->position().z});
        auto* soldier = e->get_component<units::charecter_enemy>();
        soldier->tak_damage(soldier->Healths + 1);
    });
    engine().run_frames(4);
    EXPECT_EQ(number("txtCountEnemy"), before - 1);
    EXPECT_EQ(number("casteltxt"), 50) << "a fallen enemy does not hurt the castle";
}

}  // namespace

namespace {

// Every level can be played to its end: left undefended at the raised speed, each one ends in a
// defeat once enough enemies reach the castle, with the defeat panel and its buttons shown.
TEST_F(GameFlow, EveryLevelPlaysToAnOutcome) {
    const int levels = app::count_level_files(engine());
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine().load_scene(level);
        engine().run_frames(30);
        for (int page = 0; page < 12 && find("Paneltuturial"); ++page) {
            tap("Btn_nextTutrials");
            engine().run_seconds(0.6);
        }
        tap("Btn_Speed");
        ASSERT_TRUE(run_until(900, [&] { return find("PanelGameOver") || find("PanelVictory"); }));
        EXPECT_NE(find("PanelGameOver"), nullptr) << "no soldier held the lanes";
        engine().run_seconds(1);
        EXPECT_NE(find("Btn_Menu2"), nullptr);
    }
}

}  // namespace
