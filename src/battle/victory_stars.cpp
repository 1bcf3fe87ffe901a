// The victory panel's stars and, after the last level, the ending panel.
#include "battle/victory_stars.h"

#include <algorithm>

#include "battle/challenge.h"
#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/campaign.h"
#include "progress/rewards.h"

namespace battle {

void victory_stars::on_enable() {
    GameManager* manager = scene().find_object_of_type<GameManager>();
    if (!manager || manager->outcome() != Outcome::Won) return;
    auto& store = engine().store();
    const int32_t level = scene().build_index();
    // "castel" is the castle's health at the start of every battle; the battle never lowers it.
    const battle_challenge* challenge = scene().find_object_of_type<battle_challenge>();
    shown_ = progress::stars_for(store.get(progress::kCastleHealth), manager->Health_Castle,
                                 !challenge || challenge->kept());
    const std::string key = progress::stars_key(level);
    store.set(key, std::max(store.get(key), shown_));
    store.set(progress::kHighestLevel,
              std::max(store.get(progress::kHighestLevel), progress::level_after(level)));
    // A chapter's end earns its pack in the shop, once.
    if (const int32_t pack = progress::pack_of_victory(level);
        pack >= 0 && store.get(progress::pack_key(pack)) == 0)
        store.set(progress::pack_key(pack), progress::kPackEarned);
    for (size_t i = 0; i < stars.size(); ++i)
        if (platform::GameObject* star = stars[i].get())
            if (auto* image = star->get_component<platform::Image>())
                image->sprite = static_cast<int>(i) < shown_ ? on_sprite : off_sprite;
    if (level == progress::kLastLevelNumber && PanelEnding) {
        // The campaign has no next level: the closing panel takes the next-level button's place.
        if (manager->Btn_NextLevel) manager->Btn_NextLevel->object().set_active(false);
        start_routine(show_ending());
    }
}

platform::Routine victory_stars::show_ending() {
    // The payout's count-up holds the next-level button until its totals are stored.
    GameManager* manager = scene().find_object_of_type<GameManager>();
    for (int frame = 0; frame < 60 * 60; ++frame) {
        co_await platform::next_frame();
        if (!manager || !manager->Btn_NextLevel || manager->Btn_NextLevel->interactable) break;
    }
    co_await platform::wait_seconds(ending_delay);
    if (platform::GameObject* ending = PanelEnding.get()) ending->set_active(true);
}

}  // namespace battle
