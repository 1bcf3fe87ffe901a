// The tutorial: pages shown one per press; the last press starts the waves and the blacksmith.
#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/campaign.h"
#include "units/blacksmith.h"
#include "units/spawn_enemy.h"

namespace battle {

// Shows the tutorial one page per call and, once the pages run out, closes the panel, starts the
// fight and the blacksmith, and stores that this scene's tutorial was read. indexTutrial picks the
// page and goes up after each call made while Showtutorial is set. Skipping repeats the same call,
// so it ends with the same effects as pressing through.
void GameManager::showtutrialmathed() {
    if (!Showtutorial) {
        if (Paneltuturial) Paneltuturial->set_active(false);
        return;
    }
    if (Paneltuturial) Paneltuturial->set_active(true);
    if (platform::GameObject* frame = Bordertutorial.get()) {
        // The zero-length move puts the frame back at its starting height, so the slide below has
        // a distance to cover on every page.
        platform::tween_anchored_y(*frame, -329, {.duration = 0, .ease = platform::Ease::InBack});
        platform::tween_anchored_y(*frame, 9.3843994f,
                                   {.duration = 0.5f, .ease = platform::Ease::OutBack});
    }
    // With three pages, indices 0 to 2 show text and index 3 takes the other branch; an empty list
    // ends the tutorial on the first call.
    if (indexTutrial >= 0 && static_cast<size_t>(indexTutrial) < Description.size()) {
        if (platform::Text* t = txttutrial.get())
            t->text = Description[static_cast<size_t>(indexTutrial)];
    } else {
        if (Paneltuturial) Paneltuturial->set_active(false);
        if (auto* spawner = scene().find_object_of_type<units::spawn_enemy>())
            start_routine(spawner->StartFight());
        // Clearing the flag is what stops the loop in skiptutrial and turns later calls into a
        // plain hiding of the panel.
        Showtutorial = false;
        auto& store = engine().store();
        store.set(progress::tutorial_read_key(scene().build_index()), 1);
        store.save();
        if (auto* smith = scene().find_object_of_type<units::blacksmith>())
            smith->startblacksmiith();
    }
    ++indexTutrial;
}

void GameManager::skiptutrial() {
    // One press per page left, and one more that ends the tutorial.
    for (size_t pages = Description.size() + 1; Showtutorial && pages > 0; --pages)
        showtutrialmathed();
}

}  // namespace battle
