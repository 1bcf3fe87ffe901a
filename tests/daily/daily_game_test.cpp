// The daily challenge in the whole game, headless at 60 Hz with scripted taps: the menu's button
// shows only once level 10 is won; today's battle is played from the panel by the bot, its run
// is kept in the player's store (unsent while the game plays offline) without touching the
// player's progress, and watching it plays it back to the same score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "app/game_setup.h"
#include "battle_bot.h"
#include "daily/daily_battle.h"
#include "daily/day.h"
#include "daily/kept_run.h"
#include "daily/replay.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"

namespace daily {
namespace {

class DailyInTheGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("daily_game_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        platform::EngineConfig config;
        config.log_to_stderr = false;
        config.data_dir = dir_;
        engine_ = std::make_unique<platform::Engine>(config);
        app::build_game(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    void menu_with_levels_won(int reached) {
        engine_->store().set("levelReached", reached);
        engine_->store().set("levelG", reached);
        engine_->load_scene(0);
        engine_->run_seconds(1.5);
    }
    platform::GameObject* find(const char* name) { return engine_->scene()->find(name); }
    std::string text_of(const char* name) {
        platform::GameObject* o = find(name);
        auto* label = o ? o->get_component<platform::Text>() : nullptr;
        return label ? label->text : "<no label " + std::string(name) + ">";
    }
    void tap(const char* name) {
        ASSERT_TRUE(engine_->tap_ui(name)) << name << " is not shown";
        engine_->run_frames(3);
    }
    bool in_daily() {
        return engine_->active_scene_index() == *engine_->scene_index(kDailySceneName);
    }

    std::filesystem::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(DailyInTheGame, TheButtonShowsOnceLevelTenIsWon) {
    menu_with_levels_won(10);
    ASSERT_NE(find("btn_leaderboard"), nullptr);
    EXPECT_EQ(find("btn_daily"), nullptr) << "hidden until level 10 is won";
    menu_with_levels_won(11);
    EXPECT_NE(find("btn_daily"), nullptr);
}

TEST_F(DailyInTheGame, TodaysBattleIsKeptAndWatchedToTheSameScore) {
    menu_with_levels_won(30);
    engine_->store().set("Coin", 1234);
    tap("btn_daily");
    ASSERT_NE(find("panel_daily"), nullptr);
    EXPECT_EQ(find("btn_daily_watch_mine"), nullptr) << "no run of today yet";
    tap("btn_daily_play");
    engine_->run_frames(2);
    ASSERT_TRUE(in_daily());
    // The head names the challenge where a level shows its number.
    EXPECT_EQ(text_of("level_word"), engine_->strings().get("daily.title"));
    EXPECT_EQ(text_of("txtlevel"), "");
    EXPECT_EQ(find("WarChest"), nullptr) << "the wallet plays no part in a daily battle";
    bot::Planner planner(bot::Strategy::Medium, 3);
    const bot::BattleResult played = bot::play_battle(*engine_, planner);
    ASSERT_NE(played.outcome, bot::Phase::Gone);
    const auto session = session_of(*engine_);
    ASSERT_TRUE(session && session->last);
    const RunRecord recorded = session->last->record;
    EXPECT_EQ(recorded.day, today());
    // The end panel shows the score in place of the payout, without the coin and gem icons.
    const std::string score =
        engine_->strings().get("daily.score") + " " + std::to_string(std::max(recorded.score, 0));
    const bool won = find("PanelVictory") != nullptr;
    ASSERT_NE(won, find("PanelGameOver") != nullptr) << "one end panel is shown";
    EXPECT_EQ(text_of(won ? "txtcoins" : "txtcoinslose"), score);
    using Names = std::array<const char*, 3>;
    const Names extras =
        won ? Names{"PanelVictory_coin_icon", "PanelVictory_gem_icon", "txtgems"}
            : Names{"PanelGameOver_coin_icon", "PanelGameOver_gem_icon", "txtgemslose"};
    for (const char* hidden : extras) EXPECT_EQ(find(hidden), nullptr) << hidden << " is shown";

    // Back in the menu: the run is kept, waiting for the service; the progress is untouched.
    engine_->load_scene(0);
    engine_->run_seconds(1.5);
    platform::ProgressStore& store = engine_->store();
    EXPECT_EQ(store.get("Coin"), 1234);
    EXPECT_EQ(store.get("levelG"), 30);
    const std::optional<RunRecord> kept = kept_run(store);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, recorded);
    EXPECT_TRUE(kept_run_unsent(store)) << "offline: sent at a later menu";
    // The service's replay, on an engine that holds the battle alone, reaches the same score.
    Replayer replayer(std::filesystem::path(GAME_SOURCE_ROOT) / "content",
                      std::filesystem::path(GAME_SOURCE_ROOT) / "assets");
    // Room for a slow machine and the sanitizers: the time limit has a test of its own.
    const Proof proof = replayer.prove(recorded, {.cpu_seconds = 120});
    EXPECT_TRUE(proof.ok()) << proof.reason << " (replayed " << proof.replayed_score
                            << ", recorded " << recorded.score << ")";

    // Watching it: the player's taps are ignored, the record's are played.
    tap("btn_daily");
    tap("btn_daily_watch_mine");
    engine_->run_frames(2);
    ASSERT_TRUE(in_daily());
    EXPECT_EQ(text_of("level_word"), engine_->strings().get("daily.watching"));
    session->last.reset();
    for (int frame = 0; frame < 20 * 60 * 60 && !session->last; ++frame) {
        if (frame % 97 == 0) engine_->tap({960, 540});
        engine_->run_frames(1);
    }
    ASSERT_TRUE(session->last);
    EXPECT_EQ(session->last->record.score, recorded.score);
    // A worse run of the same day does not replace the kept best.
    RunRecord worse = recorded;
    worse.score -= 1;
    EXPECT_FALSE(keep_run(store, worse));
}

}  // namespace
}  // namespace daily
