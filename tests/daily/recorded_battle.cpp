#include "recorded_battle.h"

#include <gtest/gtest.h>

#include "battle/level_scene.h"
#include "battle/register.h"
#include "battle_bot.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/progress_store.h"
#include "units/register.h"

namespace daily::testing {

const DailyResult& recorded_battle() {
    static const DailyResult result = [] {
        platform::EngineConfig config;
        config.log_to_stderr = false;
        platform::Engine engine(config);
        auto types = std::make_shared<platform::SceneTypes>();
        battle::register_types(*types);
        units::register_types(*types);
        engine.add_scene("Menu", [](platform::Scene& s) { s.create("menu_stand_in"); });
        battle::set_battle_layers(engine.physics_layers());
        auto session = std::make_shared<DailySession>();
        session->day = kDay;
        engine.store().set("Coin", 77);
        engine.load_scene(add_daily_scene(engine, types, session));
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
