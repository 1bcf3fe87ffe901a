// The castle's picture by its health, its shake when hit and its badge's glow.
#include "battle/castle_look.h"

#include <algorithm>
#include <cmath>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/portable_math.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace battle {

namespace {

// The picture for `health` out of `start`: 0 whole, 1 damaged, 2 ruined.
int stage(int32_t health, int32_t start) {
    if (health <= 0) return 2;
    if (start <= 0) return 0;
    // In 64 bits: stored health is used without range checks.
    const int64_t h = int64_t{health} * 3;
    if (h > int64_t{start} * 2) return 0;
    if (h > int64_t{start}) return 1;
    return 2;
}

constexpr float kShakeSeconds = 0.35f;
constexpr float kShakeWidth = 0.22f;  // world units at the start of the shake
const platform::Color kBadgeHurt{1, 0.45f, 0.4f, 1};

}  // namespace

void castle_look::shake(float dt) {
    if (shake_left_ <= 0) return;
    shake_left_ = std::max(0.0f, shake_left_ - dt);
    const float k = shake_left_ / kShakeSeconds;  // 1 at the hit, 0 at rest
    // A quick side-to-side tremble that dies away.
    const float dx = kShakeWidth * k * platform::portable::sin(shake_left_ * 70.0f);
    object().set_local_position({rest_.x + dx, rest_.y, rest_.z});
    GameManager* gm = manager_.get();
    platform::GameObject* badge = gm ? gm->UICastel.get() : nullptr;
    if (auto* image = badge ? badge->get_component<platform::Image>() : nullptr)
        image->color = {1, 1 + (kBadgeHurt.g - 1) * k, 1 + (kBadgeHurt.b - 1) * k, 1};
}

void castle_look::update() {
    auto* sprite = object().get_component<platform::SpriteRenderer>();
    if (!sprite) return;
    GameManager* gm = manager_.get();
    if (!gm) {
        gm = scene().find_object_of_type<GameManager>();
        if (!gm) return;
        manager_ = gm;
    }
    // The manager has read the stored castle health by the first frame tick.
    if (!started_) {
        started_ = true;
        start_health_ = gm->Health_Castle;
        last_health_ = gm->Health_Castle;
        whole_ = sprite->sprite;
        rest_ = object().local_position();
    }
    if (gm->Health_Castle < last_health_) {
        shake_left_ = kShakeSeconds;
        sprite->flash(engine().clock().time(), 0.25f);
    }
    last_health_ = gm->Health_Castle;
    shake(delta_time());
    const int s = stage(gm->Health_Castle, start_health_);
    const std::string& want = s == 0 ? whole_ : s == 1 ? damaged : ruined;
    if (!want.empty() && std::string_view(sprite->sprite) != want) sprite->sprite = want;
}

}  // namespace battle
