// The blacksmith: iron deliveries on its rate, and the battle's alarm and power-up voices.
#include "units/blacksmith.h"

#include <algorithm>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "units/battle_link.h"
#include "units/unit_parts.h"

namespace units {

using platform::Ease;

// Stores a delivery of 1 only when the key is missing, so an amount already in the store is kept.
void blacksmith::start() {
    platform::ProgressStore& store = engine().store();
    if (!store.has_key(progress::kSmithDelivery)) store.set(progress::kSmithDelivery, 1);
    object().set_position({-1.4f, 6.62f, 0});
    if (platform::GameObject* forge = house.get()) {
        forge->set_position({6.35f, 10, 0});
        forge->set_local_scale({0.624614f, 0.73484f, 0});
    }
    startblacksmiith();
}

// Does nothing while the tutorial holds the fight, so it has to be called again once the hold
// ends. Each call that gets past that check starts its own endless delivery loop; a second one
// would pay twice as often.
void blacksmith::startblacksmiith() {
    BattleLink* battle = battle_link(object());
    if (battle && battle->tutorial_holds_fight()) return;
    start_routine(Iron_Increace());
    apply_sound_settings(object());
    // The hammer at the anvil as work starts.
    if (auto* own = object().get_component<platform::AudioSource>())
        own->play_one_shot("sounds/sfx/hammer.ogg");
}

platform::Routine blacksmith::Iron_Increace() {
    for (;;) {
        // The wait comes first, so the first delivery arrives after `RateSpeed` seconds, not at
        // once.
        co_await platform::wait_seconds(RateSpeed);
        Manager_Irons();
    }
}

void blacksmith::Manager_Irons() {
    const int32_t n = engine().store().get(progress::kSmithDelivery);
    IronAccount::irons += n;
    // The delivery rings out; its path is made once, not at each delivery.
    static const std::string kDelivery = "sounds/sfx/iron.ogg";
    if (auto* own = object().get_component<platform::AudioSource>(); own && n > 0)
        own->play_one_shot(kDelivery);
    platform::GameObject* label = instance.get();
    // The iron is already paid by now; without a label only the display is skipped.
    if (!label) return;
    if (auto* text = label->get_component<platform::Text>()) text->text = "+" + std::to_string(n);
    // The tweens of no duration set the starting state, transparent and at -103. The label then
    // fades in over 0.5 seconds while it rises for 2, and the delayed fade-out begins as the
    // fade-in ends, so it is gone after about 0.7 seconds.
    platform::tween_text_alpha(*label, 0, {.duration = 0, .ease = Ease::InBack});
    platform::tween_text_alpha(*label, 1, {.duration = 0.5f, .ease = Ease::OutBack});
    platform::tween_anchored_y(*label, -103, {.duration = 0, .ease = Ease::InBack});
    platform::tween_anchored_y(*label, -28, {.duration = 2, .ease = Ease::OutBack});
    platform::tween_text_alpha(*label, 0, {.duration = 0.2f, .delay = 0.5f, .ease = Ease::InBack});
}

void blacksmith::play_on(const platform::Ref<platform::AudioSource>& voice,
                         const std::vector<std::string>& clips, int choices) {
    // A short list narrows the draw: 3 choices over 2 clips pick index 0 or 1. An empty list
    // returns before the draw, whose range would end at -1.
    const int available = std::min(choices, static_cast<int>(clips.size()));
    if (available <= 0) return;
    const std::string& chosen =
        clips[static_cast<size_t>(engine().random().range_inclusive(0, available - 1))];
    platform::AudioSource* source = voice.get();
    if (!source) return;
    source->clip = chosen;
    source->play();
}

void blacksmith::SoundAttackEnemy() {
    play_on(alarm_sound, clip, 2);
    start_routine(soundAttackEnemy());
}

platform::Routine blacksmith::soundAttackEnemy() {
    co_await platform::wait_seconds(1.5);
    play_on(alarm_voice, clipattackenemy, 3);
}

void blacksmith::powerupselectsound(int32_t num) {
    if (num < 0 || static_cast<size_t>(num) >= progress::kPowerUps.size()) return;
    // The table row decides the voice: a power-up whose lines are not Horse speaks from
    // `FireSelected`.
    const bool horse =
        progress::kPowerUps[static_cast<size_t>(num)].lines == progress::SmithLines::Horse;
    play_on(powerup_voice, horse ? hourseSelected : FireSelected, 3);
}

}  // namespace units
