// An iron pickup: pressed once, it flies to the iron counter and pays its count.
#include "battle/iron_click.h"

#include "battle/game_manager.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/tweens.h"

namespace battle {

void IronClick::on_enable() {
    if (!onTouched) scene().destroy(object(), 8);
}

void IronClick::on_pointer_down() {
    // One pickup pays once: a press on a pickup already in flight is ignored.
    if (onTouched) return;
    onTouched = true;
    if (auto* a = object().get_component<platform::AudioSource>()) a->play();
    // The completion callback runs later, so it keeps a Ref and checks it instead of holding a
    // bare pointer.
    platform::Ref<IronClick> self(this);
    const platform::Vec3 here = object().position();
    platform::tween_position(object(), {kCounterX, kCounterY, here.z},
                             {.duration = 0.5f,
                              .ease = platform::Ease::InSine,
                              .on_complete =
                                  [self]() {
                                      if (IronClick* p = self.get()) p->ChangeSizeBorderIron();
                                  },
                              .remove_on_complete = true});
}

void IronClick::ChangeSizeBorderIron() {
    if (GameManager* gm = scene().find_object_of_type<GameManager>()) gm->ChangeSizeIron(CountIron);
}

}  // namespace battle
