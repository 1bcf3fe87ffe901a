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

double cpu_seconds_now() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

Replayer::Replayer(const std::filesystem::path& content_dir,
                   const std::filesystem::path& assets_dir) {
    platform::EngineConfig config;
    config.content_dir = content_dir;
    config.assets_dir = assets_dir;
    config.log_to_stderr = false;
    engine_ = std::make_unique<platform::Engine>(config);
    auto types = std::make_shared<platform::SceneTypes>();
    battle::register_types(*types);
    units::register_types(*types);
    session_ = std::make_shared<DailySession>();
    session_->content_version = daily::content_version(content_dir);
    // A battle that gives up goes to scene 0: an empty one here.
    engine_->add_scene("Menu", [](platform::Scene& s) { s.create("menu_stand_in"); });
    battle::set_battle_layers(engine_->physics_layers());
    daily_scene_ = add_daily_scene(*engine_, types, session_);
}

Replayer::~Replayer() = default;

uint32_t Replayer::content_version() const {
    return session_->content_version;
}

Proof Replayer::prove(const RunRecord& record, ReplayLimits limits) {
    Proof proof;
    if (record.content_version != session_->content_version) {
        proof.verdict = Verdict::other_content;
        proof.reason = "the record was made with other game content";
        return proof;
    }
    const double started = cpu_seconds_now();
    session_->playback = record;
    session_->last.reset();
    engine_->load_scene(0);
    engine_->step();
    engine_->load_scene(daily_scene_);
    engine_->step();
    for (uint64_t frame = 0; !session_->last; ++frame) {
        if (frame % 256 == 0 && cpu_seconds_now() - started > limits.cpu_seconds) {
            proof.verdict = Verdict::over_time;
            proof.reason = "the replay took longer than its time limit";
            return proof;
        }
        if (frame > kMaxFrames + 1000 || engine_->active_scene_index() != daily_scene_) break;
        engine_->step(platform::Engine::kFixedStep);
    }
    session_->playback.reset();
    proof.replayed_score = session_->last ? session_->last->record.score : -1;
    if (proof.replayed_score == record.score && record.score >= 0) {
        proof.verdict = Verdict::proven;
        return proof;
    }
    proof.verdict = Verdict::other_score;
    proof.reason = "the replay of the record does not reach its score";
    return proof;
}

}  // namespace daily
