// Iron: the counter and its refresh, the soldier bars' cool-down and affordability, pickups'
// payout.
#include <string>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tweens.h"

namespace battle {

using platform::GameObject;
using platform::Text;

void GameManager::ShowtxtIronCharacters() {
    for (charercters& c : charecter) {
        platform::Image* bar = c.bar.get();
        if (!bar) continue;
        if (Text* t = c.cost_label.get()) t->text = std::to_string(c.iron_need);
        // The fill is the remaining cool-down, so a card starts the battle with its whole
        // cool-down ahead of it.
        bar->set_fill_amount(1);
    }
}

platform::Routine GameManager::manager_bar() {
    for (;;) {
        co_await platform::next_frame();
        cheak_need_Iron();
    }
}

void GameManager::cheak_need_Iron() {
    const float dt = delta_time();
    for (charercters& c : charecter) {
        platform::Image* bar = c.bar.get();
        if (!bar) continue;
        // The bar empties in CoolDown seconds: with CoolDown 5, a frame of 0.02 s takes off 0.004,
        // which makes 250 frames from full.
        if (bar->fill_amount() > 0)
            bar->set_fill_amount(bar->fill_amount() - dt / static_cast<float>(c.CoolDown));
        const bool short_of_iron = irons < c.iron_need;
        if (Text* t = c.cost_label.get())
            t->color = short_of_iron ? platform::Color{1, 0, 0, 1} : platform::Color{0, 0, 0, 1};
        if (GameObject* marker = c.shortage_marker.get()) marker->set_active(short_of_iron);
    }
}

// Despite the name, no iron is added here. Manager_Irons lifts a negative total to 0 and rewrites
// the counter once a second; the pickups' iron comes through IncreaceIrons.
platform::Routine GameManager::Iron_Increace() {
    for (;;) {
        co_await platform::wait_seconds(1);
        Manager_Irons();
    }
}

void GameManager::Manager_Irons() {
    if (irons <= 0) irons = 0;
    set_text(iron_total, irons);
}

void GameManager::ChangeSizeIron(int32_t CI) {
    if (GameObject* frame = BorderIron.get()) platform::pop(*frame, {2.788302f, 0.9151068f, 0});
    start_routine(IncreaceIrons(CI));
}

// Pays one iron per 0.1 s, so a count of 25 takes about 2.5 s, and 0 or less pays nothing. Pickups
// that overlap run as separate routines adding to the same irons.
platform::Routine GameManager::IncreaceIrons(int32_t countiron) {
    for (int32_t i = 0; i < countiron; ++i) {
        co_await platform::wait_seconds(0.1);
        ++irons;
        set_text(iron_total, irons);
    }
}

}  // namespace battle
