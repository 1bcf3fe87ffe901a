// What the player sees and hears when a placement is refused or made: a struck-through ring on
// the tile with a short buzz, the card of a soldier still cooling down nudged, the thud of a
// soldier set down.
#include <cmath>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace battle {

using platform::GameObject;

namespace {

constexpr float kCueSeconds = 0.5f;
constexpr const char* kPlaceSound = "sounds/sfx/place.ogg";

GameObject* hidden_or_shown(platform::Scene& scene, std::string_view name) {
    for (GameObject* o : scene.objects())
        if (o->name() == name) return o;
    return nullptr;
}

}  // namespace

bool GameManager::music_on() const {
    return engine().store().get(progress::kMusic) != 0;
}

void GameManager::show_refusal(GameObject& tile, const charercters* cooling) {
    if (GameObject* cue = hidden_or_shown(scene(), "refusal_cue")) {
        const platform::Vec3 p = tile.position();
        cue->set_position({p.x, p.y, cue->position().z});
        if (auto* sprite = cue->get_component<platform::SpriteRenderer>())
            sprite->sorting_layer = tile.tag();
        cue->set_active(true);
        cue->set_local_scale({1.4f, 1.4f, 1});
        platform::tween_scale(*cue, {1, 1, 1},
                              {.duration = 0.25f, .ease = platform::Ease::OutBack});
        // A cue shown before silences the settings' gathering: the switch is read here.
        if (auto* buzz = cue->get_component<platform::AudioSource>()) {
            buzz->set_mute(!music_on());
            buzz->play();
        }
        ++refusals_shown_;
        start_routine(hide_refusal(refusals_shown_));
    }
    // The card of a soldier still cooling down gives a little shake.
    if (cooling && cooling->bar) {
        GameObject& card = cooling->bar->object();
        // A nudge already under way finishes first, so the card always comes back home.
        auto* rect = card.get_component<platform::RectTransform>();
        if (rect && !platform::is_tweening(card)) {
            const float x = rect->anchored_position.x;
            rect->set_anchored_x(x + 14);
            platform::tween_anchored_x(card, x,
                                       {.duration = 0.35f, .ease = platform::Ease::OutElastic});
        }
    }
}

platform::Routine GameManager::hide_refusal(int shown) {
    co_await platform::wait_seconds(kCueSeconds);
    // A later refusal keeps the cue for its own full time.
    if (shown != refusals_shown_) co_return;
    if (GameObject* cue = hidden_or_shown(scene(), "refusal_cue")) cue->set_active(false);
}

void GameManager::sound_placement(GameObject& unit) {
    if (auto* source = unit.get_component<platform::AudioSource>()) {
        source->set_mute(!music_on());
        source->play_one_shot(kPlaceSound);
    }
}

}  // namespace battle
