#include "battle/castle_look.h"

#include "battle/game_manager.h"
#include "platform/renderers.h"
#include "platform/scene.h"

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

}  // namespace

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
        whole_ = sprite->sprite;
    }
    const int s = stage(gm->Health_Castle, start_health_);
    const std::string& want = s == 0 ? whole_ : s == 1 ? damaged : ruined;
    if (!want.empty() && sprite->sprite != want) sprite->sprite = want;
}

}  // namespace battle
