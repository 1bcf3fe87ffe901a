// Proving a daily record: its battle played again headless, tap for tap.
#include "daily/replay.h"

#include <ctime>

#include "battle/level_scene.h"
#include "battle/register.h"
#include "daily/content_version.h"
#include "daily/daily_battle.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/progress_store.h"
#include "units/register.h"

namespace daily {

namespace {

// Processor time of the process rather than time on the clock, so waiting for a turn on a busy
// machine does not count against a replay.
double cpu_seconds_now() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

BattleEngine make_battle_engine(const platform::EngineConfig& config) {
    BattleEngine b;
    b.engine = std::make_unique<platform::Engine>(config);
    // The daily scene needs the battle and unit types, so they are registered before it is added.
    auto types = std::make_shared<platform::SceneTypes>();
    battle::register_types(*types);
    units::register_types(*types);
    b.session = std::make_shared<DailySession>();
    b.session->content_version = daily::content_version(b.engine->content_path(""));
    // Added before the daily scene, as prove loads scene 0 to leave the battle of an earlier call.
    b.engine->add_scene("Menu", [](platform::Scene& s) { s.create("menu_stand_in"); });
    battle::set_battle_layers(b.engine->physics_layers());
    b.daily_scene = add_daily_scene(*b.engine, types, b.session);
    return b;
}

Replayer::Replayer(const std::filesystem::path& content_dir,
                   const std::filesystem::path& assets_dir, const std::filesystem::path& data_dir) {
    platform::EngineConfig config;
    config.data_dir = data_dir;
    config.content_dir = content_dir;
    config.assets_dir = assets_dir;
    config.log_to_stderr = false;
    battle_ = make_battle_engine(config);
}

Replayer::~Replayer() = default;

uint32_t Replayer::content_version() const {
    return battle_.session->content_version;
}

// The session carries the record in through playback and the result out through last. Engine and
// session are reused from call to call, so two calls on one Replayer must not overlap.
Proof Replayer::prove(const RunRecord& record, ReplayLimits limits, const FrameObserver& observe) {
    Proof proof;
    // The same taps lead to another battle under other content, so a score reached that way would
    // say nothing about the record.
    if (record.content_version != battle_.session->content_version) {
        proof.verdict = Verdict::other_content;
        proof.reason = "the record was made with other game content";
        return proof;
    }
    const double started = cpu_seconds_now();
    battle_.session->playback = record;
    // The loop below runs until last is set; a result left from an earlier call would end it at
    // once.
    battle_.session->last.reset();
    // Going through scene 0 first makes the battle start afresh, even when the previous call ran
    // out of time in the middle of one.
    battle_.engine->load_scene(0);
    battle_.engine->step();
    battle_.engine->load_scene(battle_.daily_scene);
    battle_.engine->step();
    for (uint64_t frame = 0; !battle_.session->last; ++frame) {
        // The clock is read on one frame in 256, so a replay can run up to 255 frames past its
        // limit before it is stopped.
        if (frame % 256 == 0 && cpu_seconds_now() - started > limits.cpu_seconds) {
            proof.verdict = Verdict::over_time;
            proof.reason = "the replay took longer than its time limit";
            return proof;
        }
        // Ends a battle that never reports its end, or that has left its scene; last then stays
        // empty.
        if (frame > kMaxFrames + 1000 ||
            battle_.engine->active_scene_index() != battle_.daily_scene)
            break;
        battle_.engine->step(platform::Engine::kFixedStep);
        if (observe && battle_.engine->scene())
            observe(static_cast<uint32_t>(frame), *battle_.engine->scene());
    }
    battle_.session->playback.reset();
    // -1 stands for a battle that did not end. The check for a score of at least 0 below keeps a
    // record that itself holds -1 from matching it.
    proof.replayed_score = battle_.session->last ? battle_.session->last->record.score : -1;
    if (proof.replayed_score == record.score && record.score >= 0) {
        proof.verdict = Verdict::proven;
        return proof;
    }
    proof.verdict = Verdict::other_score;
    proof.reason = "the replay of the record does not reach its score";
    return proof;
}

}  // namespace daily
