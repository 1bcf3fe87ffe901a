#include "recorded_battle.h"

#include <gtest/gtest.h>

#include "battle_bot.h"
#include "daily/replay.h"
#include "platform/engine.h"
#include "platform/store/progress_store.h"

namespace daily::testing {

const DailyResult& recorded_battle() {
    static const DailyResult result = [] {
        platform::EngineConfig config;
        config.log_to_stderr = false;
        BattleEngine battle = make_battle_engine(config);
        platform::Engine& engine = *battle.engine;
        const auto& session = battle.session;
        session->day = kDay;
        engine.store().set("Coin", 77);
        engine.load_scene(battle.daily_scene);
        // At the raised speed, as a player in a hurry: a third of the frames to replay, and the
        // speed button's taps in the record.
        engine.run_frames(30);
        EXPECT_TRUE(engine.tap_ui("Btn_Speed"));
        bot::Planner planner(bot::Strategy::Medium, 5);
        bot::play_battle(engine, planner);
        engine.run_frames(2);
        // The battle ran on its own store: the player's progress is as it was.
        engine.load_scene(0);
        engine.run_frames(1);
        EXPECT_EQ(engine.store().get("Coin"), 77);
        EXPECT_FALSE(engine.store().has_key("levelG"));
        return session->last.value_or(DailyResult{});
    }();
    return result;
}

}  // namespace daily::testing
