// A daily battle played by the medium player at the raised speed, recorded.
#include "daily_run.h"

#include "battle_bot.h"
#include "daily/replay.h"
#include "platform/engine.h"

namespace bot {

std::optional<daily::DailyResult> play_daily(const DailyPlay& play) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    daily::BattleEngine battle = daily::make_battle_engine(config);
    platform::Engine& engine = *battle.engine;
    battle.session->day = play.day;
    // The first shape is set before the scene loads; turned_to comes only after the speed button's
    // tap, so the change of shape meets a battle already loaded.
    if (play.screen) engine.set_screen(*play.screen);
    engine.load_scene(battle.daily_scene);
    engine.run_frames(30);
    engine.tap_ui("Btn_Speed");
    engine.run_frames(3);
    if (play.turned_to) engine.set_screen(*play.turned_to);
    Planner planner(Strategy::Medium, play.seed);
    play_battle(engine, planner);
    // Two more frames run before the session's result is read; it is returned by value, since
    // `battle` ends with this function.
    engine.run_frames(2);
    return battle.session->last;
}

}  // namespace bot
