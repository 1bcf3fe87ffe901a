// Entrance animations of interface elements: buttons, panels, cards.
#include "menu/entrance_animations.h"

#include "platform/game_object.h"
#include "platform/tweens.h"
#include "platform/ui.h"

namespace menu {

namespace {

// Zero scale: the element stays active but has no visible size.
constexpr platform::Vec3 kCollapsed{0, 0, 0};

bool has_rect(platform::GameObject& o) {
    return o.get_component<platform::RectTransform>() != nullptr;
}

}  // namespace

// The collapse takes no time and ignores Dealy; only the growth waits. With Dealy 0.2 and speed
// 0.3 the button is at full Scale 0.5 seconds after it is shown.
void animButtons::on_enable() {
    platform::tween_scale(object(), kCollapsed, {.duration = 0, .ease = inEsae});
    platform::tween_scale(object(), Scale, {.duration = speed, .delay = Dealy, .ease = out_Esae});
}

// Neither Dealy nor speed applies to hiding, so the button does not shrink gradually.
void animButtons::on_disable() {
    platform::tween_scale(object(), kCollapsed, {.duration = 0, .ease = inEsae});
}

// An object without a RectTransform has no anchored position to move and is left alone.
void animUpPanel::on_enable() {
    if (!has_rect(object())) return;
    platform::tween_anchored_y(object(), kParkedPanelY,
                               {.duration = speed, .delay = Dealy, .ease = inEsae});
    platform::tween_anchored_y(object(), offsetY,
                               {.duration = speed, .delay = Dealy, .ease = out_Esae});
}

// Unlike a button, a panel is sent back with the same delay and duration as on entering, but with
// the inEsae easing.
void animUpPanel::on_disable() {
    if (!has_rect(object())) return;
    platform::tween_anchored_y(object(), kParkedPanelY,
                               {.duration = speed, .delay = Dealy, .ease = inEsae});
}

void anim_cards::on_enable() {
    if (!has_rect(object())) return;
    platform::tween_anchored_x(object(), A, {.duration = speed, .delay = Dealy, .ease = inEsae});
    platform::tween_anchored_x(object(), movex,
                               {.duration = speed, .delay = Dealy, .ease = out_Esae});
}

// Returns the card to its own hidden position A, set per card, where panels share kParkedPanelY.
void anim_cards::on_disable() {
    if (!has_rect(object())) return;
    platform::tween_anchored_x(object(), A, {.duration = speed, .delay = Dealy, .ease = inEsae});
}

}  // namespace menu
