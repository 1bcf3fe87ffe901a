// Pause behind a panel and the raised speed, both through the global time scale.
#include <algorithm>

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tweens.h"

namespace battle {

void GameManager::raise(const platform::ObjectRef& panel) const {
    platform::GameObject* p = panel.get();
    const platform::GameObject* card = Paneltuturial.get();
    if (!p || !card || !card->parent() || p->parent() != card->parent()) return;
    const auto& siblings = card->parent()->children();
    if (std::find(siblings.begin(), siblings.end(), p) <
        std::find(siblings.begin(), siblings.end(), card))
        p->move_after(*card);
}

void GameManager::Show_PanelStop() {
    // After an outcome its own panel is up and time must keep running for its count-up.
    if (outcome_ != Outcome::None) return;
    // Above the tutorial's card, so that its continue button is the one the player can reach.
    raise(PanelStop);
    if (PanelStop) PanelStop->set_active(true);
    IsStopedGame = true;
    pause_open_ = true;
    platform::GameObject* frame = pause_frame.get();
    if (!frame) {
        Set_Timescale();
        return;
    }
    platform::Ref<GameManager> self(this);
    platform::tween_scale(*frame, {0, 0, 0}, {.duration = 0, .ease = platform::Ease::InBack});
    platform::tween_scale(
        *frame, {5.157606f, 5.440215f, 0},
        {.duration = 0.5f, .ease = platform::Ease::OutBack, .on_complete = [self]() {
             if (GameManager* gm = self.get()) gm->Set_Timescale();
         }});
}

void GameManager::Set_Timescale() {
    // The panel may have been closed before its opening animation ended, or an outcome decided
    // meanwhile: its panel's count-up and buttons run on game time.
    if (pause_open_ && outcome_ == Outcome::None) engine().clock().set_time_scale(0);
}

void GameManager::close_pause_for_outcome() {
    if (PanelStop) PanelStop->set_active(false);
    pause_open_ = false;
}

void GameManager::Close_PanelStop() {
    if (PanelStop) PanelStop->set_active(false);
    pause_open_ = false;
    // An outcome is final: only a battle that is still being fought resumes.
    IsStopedGame = outcome_ != Outcome::None;
    engine().clock().set_time_scale(1);
    show_speed();
}

void GameManager::doubledspeedgame() {
    // The pause panel is modal: the battle stays frozen behind it.
    if (pause_open_) return;
    const bool was_fast = IsDoublespeedgame;
    IsDoublespeedgame = !IsDoublespeedgame;
    engine().clock().set_time_scale(was_fast ? 1 : 3);
    show_speed();
}

bool GameManager::notice_showing() {
    if (!notices_) notices_ = scene().find_behaviour_of_type<platform::NoticePanel>();
    const platform::NoticePanel* panel = notices_.get();
    return panel && panel->showing();
}

void GameManager::hold_for_notices() {
    const bool showing = notice_showing();
    if (showing == notice_hold_) return;
    notice_hold_ = showing;
    platform::Clock& clock = engine().clock();
    if (showing) {
        scale_before_notice_ = clock.time_scale();
        clock.set_time_scale(0);
    } else {
        // Nothing behind the message could change the speed: its backing takes every press.
        clock.set_time_scale(scale_before_notice_);
    }
}

void GameManager::show_speed() {
    platform::Button* button = btnspeedgame.get();
    auto* image = button ? button->object().get_component<platform::Image>() : nullptr;
    if (!image) return;
    // The picture tells the speed the battle runs at, which resuming from the pause resets.
    const bool fast = engine().clock().time_scale() > 1;
    image->sprite = fast ? "hud/btn_speed_x3.svg" : "hud/btn_speed_x1.svg";
}

}  // namespace battle
