// Messages for the player on the real game, headless at 60 Hz: each queued message shows on
// its panel above the menu or the battle, one at a time, until the player taps its button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_setup.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// Gives each test a private folder and leaves the start of the game to launch(), so that a test
// can first plant a damaged store or level file for the engine to meet.
class NoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run side by side from
        // sharing a store.
        dir_ = std::filesystem::temp_directory_path() /
               ("notice_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override {
        // The engine goes first, because its data folder lies in the directory removed next.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    Engine& launch(const std::filesystem::path& content = {}) {
        EngineConfig config;
        config.log_to_stderr = false;
        config.data_dir = dir_ / "data";
        config.content_dir = content;
        engine_ = std::make_unique<Engine>(config);
        app::build_game(*engine_);
        engine_->load_scene(0);
        engine_->run_frames(2);
        return *engine_;
    }
    Engine& engine() { return *engine_; }
    GameObject* find(const char* name) { return engine().scene()->find(name); }
    bool notice_up() { return find("notice_panel") != nullptr; }
    // Dereferences the label without a check, so a test must assert notice_up() before calling
    // this.
    std::string notice_text() { return find("notice_text")->get_component<Text>()->text; }
    void tap(const char* name) {
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(engine().tap_ui(name)) << name << " is not shown";
        engine().run_frames(3);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(NoticeTest, ADamagedStoreIsToldOnTheMenuAndThePanelHoldsThePressesBeneathIt) {
    // The file is closed at the end of this statement, so the engine meets the damaged store as
    // soon as launch() builds it.
    std::ofstream(dir_ / "data/progress.db") << "not a progress store at all, but some words";
    launch();
    ASSERT_TRUE(notice_up());
    EXPECT_EQ(notice_text(), engine().strings().get("engine.store_recovered"));
    EXPECT_EQ(find("btn_notice_ok_label")->get_component<Text>()->text,
              engine().strings().get("engine.notice_ok"));
    engine().run_seconds(1.5);
    // The tap itself must succeed, as the button is still shown under the panel; the scene index
    // checked a second later proves that the press had no effect.
    tap("btn_start");  // under the panel's dim: nothing happens
    engine().run_seconds(1);
    EXPECT_EQ(engine().active_scene_index(), 0);
    EXPECT_TRUE(notice_up());

    tap("btn_notice_ok");
    EXPECT_FALSE(notice_up());
    EXPECT_TRUE(engine().notices().empty());
    tap("btn_start");
    // Waits at most 600 frames, ten seconds at 60 Hz, and stops as soon as level 1 is active.
    for (int frame = 0; frame < 600 && engine().active_scene_index() != 1; ++frame)
        engine().run_frames(1);
    EXPECT_EQ(engine().active_scene_index(), 1);
    EXPECT_FALSE(notice_up()) << "a dismissed message does not come back";
}

// The queue belongs to the engine and not to the scene, so an undismissed message survives
// load_scene, and each tap on the button removes just the one in front.
TEST_F(NoticeTest, QueuedMessagesShowOneAtATimeAboveAPausedBattleAndOutliveTheScene) {
    launch();
    ASSERT_FALSE(notice_up());
    engine().load_scene(2);
    engine().run_frames(2);
    tap("Btn_Stop");
    engine().run_seconds(1);
    // Proves that game time stands still, so the panel that follows has to appear and take taps
    // without it.
    ASSERT_EQ(engine().clock().time_scale(), 0);
    engine().notices().push_back("first");
    engine().notices().push_back("second");
    engine().run_frames(1);
    ASSERT_TRUE(notice_up());
    EXPECT_EQ(notice_text(), "first");
    tap("btn_notice_ok");
    ASSERT_TRUE(notice_up());
    EXPECT_EQ(notice_text(), "second");
    // A message not yet dismissed shows again in the next scene.
    engine().load_scene(0);
    engine().run_frames(2);
    ASSERT_TRUE(notice_up());
    EXPECT_EQ(notice_text(), "second");
    tap("btn_notice_ok");
    EXPECT_FALSE(notice_up());
    EXPECT_TRUE(engine().notices().empty());
}

TEST_F(NoticeTest, ABrokenLevelFileLeadsBackToTheMenuWithItsMessage) {
    const std::filesystem::path content = dir_ / "content";
    // Works on a copy, so that damaging a level leaves the source tree untouched.
    std::filesystem::copy(std::filesystem::path(GAME_SOURCE_ROOT) / "content", content,
                          std::filesystem::copy_options::recursive);
    // Truncates the level and writes JSON that ends after a comma, so it cannot be parsed.
    std::ofstream(content / "levels/level_02.json", std::ios::trunc) << "{ \"level\": 2, ";
    launch(content);
    engine().load_scene(2);
    // These frames cover both the failed level and the return to scene 0, where the message is
    // shown.
    engine().run_frames(4);
    ASSERT_EQ(engine().active_scene_index(), 0);
    ASSERT_TRUE(notice_up());
    // rfind with position 0 tests for a prefix, so the message may go on with details after the
    // fixed text.
    EXPECT_EQ(notice_text().rfind(engine().strings().get("battle.level_broken"), 0), 0u)
        << notice_text();
    tap("btn_notice_ok");
    EXPECT_FALSE(notice_up());
}

}  // namespace
