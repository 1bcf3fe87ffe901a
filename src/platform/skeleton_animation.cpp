// Skeletal animation components: the rig on an object and the animation it plays.
#include "platform/skeleton_animation.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/log.h"

namespace platform {

namespace {

// Gives scene objects a skeletal animation whose playing state is built late: attaching only
// registers the component for ticking, and the first tick or set_animation call creates the state
// from a Rig held by the library. The library caches rigs by path, so components naming the same
// path use the same Rig, and paths that fail to load share one fallback rig. Template objects get
// no playing state.
std::unique_ptr<Rig> make_fallback_rig() {
    auto rig = std::make_unique<Rig>();
    rig->name = "missing";
    rig->bones.push_back({.name = "root"});
    rig->parts.push_back({.name = "missing",
                          .bone = 0,
                          .image = "missing.svg",
                          .position = {0, 1},
                          .width = 1.2f,
                          .height = 2.0f});
    rig->draw_order = {0};
    for (const char* name :
         {"idle", "walk", "attack", "attack1", "attack2", "die", "run", "work", "animation"})
        rig->animations.push_back({.name = name, .duration = 1.0f});
    return rig;
}

}  // namespace

const Rig& RigLibrary::get(const std::string& path) {
    // A null entry marks a path that failed earlier; fallback_ is set by then, because the failure
    // branch creates it before storing the null.
    if (auto it = rigs_.find(path); it != rigs_.end()) return it->second ? *it->second : *fallback_;
    RigLoadResult result = load_rig(assets_dir_ / path);
    if (result.ok()) {
        auto [it, _] = rigs_.emplace(path, std::make_unique<Rig>(std::move(result.value)));
        return *it->second;
    }
    log_->error("rig " + path + " could not be loaded: " + result.error + " (drawing a stand-in)");
    if (!fallback_) fallback_ = make_fallback_rig();
    // The null is kept for the library's lifetime, so a file repaired while the game runs is not
    // tried again.
    rigs_.emplace(path, nullptr);
    return *fallback_;
}

// state_ is left out, so a copy builds its own state and begins with starting_animation rather
// than continuing where the source was.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : ComponentOf(other),
      rig(other.rig),
      starting_animation(other.starting_animation),
      starting_loop(other.starting_loop),
      time_scale_(other.time_scale_) {}

void SkeletonAnimation::ensure_state() {
    // The rig and starting fields are read only once, here; changing them after the state exists
    // has no effect on it.
    if (state_ || !attached() || object().is_template()) return;
    state_ = std::make_unique<AnimationState>(engine().rigs().get(rig));
    state_->time_scale = time_scale_;
    if (!starting_animation.empty()) state_->set_animation(0, starting_animation, starting_loop);
}

void SkeletonAnimation::on_attach() {
    if (object().is_template()) return;
    scene().register_ticking(this);
}

TrackEntry* SkeletonAnimation::set_animation(int track, std::string_view name, bool loop) {
    ensure_state();
    if (!state_) return nullptr;
    TrackEntry* entry = state_->set_animation(track, name, loop);
    if (!entry) engine().log().warn("rig " + rig + " has no animation " + std::string(name));
    return entry;
}

const TrackEntry* SkeletonAnimation::current(int track) const {
    return state_ ? state_->current(track) : nullptr;
}

void SkeletonAnimation::set_time_scale(float scale) {
    time_scale_ = scale;
    // Before the state exists the scale is only stored, and ensure_state applies it later.
    if (state_) state_->time_scale = scale;
}

void SkeletonAnimation::tick(float dt, float) {
    ensure_state();
    if (state_) state_->update(dt);
}

}  // namespace platform
