// The tween walk: creation order, start values taken late, safe against changes from callbacks.
#include "platform/anim/tween.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform {
namespace {

// Frame times are summed in double, but a float frame time can still land a hair short of a
// duration that it meets exactly (12 frames of 1/60 s against a 0.2 s delay).
constexpr double kTimeEpsilon = 1e-5;

}  // namespace

TweenId TweenSystem::add(uint64_t owner, std::function<bool()> alive, tween_detail::AnyTrack track,
                         TweenDef def) {
    std::visit(
        []([[maybe_unused]] const auto& t) {
            assert(t.get && t.set && "a tween channel needs get and set");
        },
        track);
    Tween tween;
    tween.id = next_id_++;
    tween.owner = owner;
    tween.alive = std::move(alive);
    tween.track = std::move(track);
    tween.duration = std::max(def.duration, 0.0f);
    tween.delay = std::max(def.delay, 0.0f);
    tween.ease = def.ease;
    tween.on_complete = std::move(def.on_complete);
    const TweenId id{tween.id};
    (updating_ ? added_ : tweens_).push_back(std::move(tween));
    return id;
}

void TweenSystem::update(float dt) {
    assert(dt >= 0 && "tweens run forward in time");
    assert(!updating_ && "TweenSystem::update is not reentrant");
    updating_ = true;
    // Callbacks only append to added_ and set flags, so tweens_ keeps its size and addresses.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!tweens_[i].finished) step(tweens_[i], dt);
    }
    updating_ = false;

    std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
    for (Tween& t : added_) {
        if (!t.finished) tweens_.push_back(std::move(t));
    }
    added_.clear();
}

void TweenSystem::step(Tween& tween, float dt) {
    if (tween.alive && !tween.alive()) {
        tween.finished = true;
        return;
    }
    const bool instant = tween.duration <= 0 && tween.delay <= 0;
    if (dt <= 0 && !instant) return;

    tween.elapsed += dt;
    if (!tween.started) {
        if (tween.elapsed + kTimeEpsilon < tween.delay) return;
        tween.started = true;
        std::visit([](auto& t) { t.from = t.get(); }, tween.track);
    }

    // Within the epsilon of a boundary counts as on it, in both directions.
    double run = tween.elapsed - tween.delay;
    if (run < kTimeEpsilon) run = 0;
    if (run + kTimeEpsilon >= tween.duration) {
        finish(tween);
        return;
    }
    const float progress = ease(tween.ease, static_cast<float>(run / tween.duration));
    std::visit([progress](auto& t) { t.set(lerp(t.from, t.to, progress)); }, tween.track);
}

void TweenSystem::finish(Tween& tween) {
    std::visit([](auto& t) { t.set(t.to); }, tween.track);
    if (tween.finished) return;  // the setter cancelled it
    tween.finished = true;
    // Moved out first: the callback may add or cancel tweens, and it must run only once.
    auto on_complete = std::move(tween.on_complete);
    tween.on_complete = nullptr;
    if (on_complete) on_complete();
}

bool TweenSystem::cancel(TweenId id) {
    Tween* tween = find(id);
    if (!tween) return false;
    tween->finished = true;
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
    return true;
}

size_t TweenSystem::cancel_owner(uint64_t owner) {
    size_t stopped = 0;
    for (auto* list : {&tweens_, &added_}) {
        for (Tween& t : *list) {
            if (!t.finished && t.owner == owner) {
                t.finished = true;
                ++stopped;
            }
        }
    }
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
    return stopped;
}

void TweenSystem::clear() {
    if (updating_) {
        for (Tween& t : tweens_) t.finished = true;
        added_.clear();
        return;
    }
    tweens_.clear();
}

size_t TweenSystem::active_count() const {
    auto live = [](const Tween& t) { return !t.finished; };
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), live) +
                               std::count_if(added_.begin(), added_.end(), live));
}

bool TweenSystem::is_active(TweenId id) const {
    return find(id) != nullptr;
}

bool TweenSystem::is_tweening(uint64_t owner) const {
    auto of_owner = [owner](const Tween& t) { return !t.finished && t.owner == owner; };
    return std::any_of(tweens_.begin(), tweens_.end(), of_owner) ||
           std::any_of(added_.begin(), added_.end(), of_owner);
}

TweenSystem::Tween* TweenSystem::find(TweenId id) {
    return const_cast<Tween*>(std::as_const(*this).find(id));
}

const TweenSystem::Tween* TweenSystem::find(TweenId id) const {
    for (const auto* list : {&tweens_, &added_}) {
        for (const Tween& t : *list) {
            if (t.id == id.value && !t.finished) return &t;
        }
    }
    return nullptr;
}

}  // namespace platform
