// Tweens of scene objects: scale, world position, anchored interface position, text opacity.
//
//   pop(obj, {1, 1, 1});   // scale to 0 at once, then ease out-back to the target in 0.5 s
//   tween_scale(obj, {2, 2, 1}, {.duration = 0.3f, .ease = Ease::OutElastic});
#pragma once

#include "platform/anim/tween.h"
#include "platform/game_object.h"

namespace platform {

struct ObjectTweenDef {
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Linear;
    std::function<void()> on_complete;
    bool remove_on_complete = false;  // the object is removed when the tween ends
};

TweenId tween_scale(GameObject& object, Vec3 to, ObjectTweenDef def);
TweenId tween_position(GameObject& object, Vec3 to, ObjectTweenDef def);
TweenId tween_anchored_x(GameObject& object, float to, ObjectTweenDef def);
TweenId tween_anchored_y(GameObject& object, float to, ObjectTweenDef def);
TweenId tween_text_alpha(GameObject& object, float to, ObjectTweenDef def);
// Stops every tween on the object, without completion actions.
void cancel_tweens(GameObject& object);
bool is_tweening(GameObject& object);

// The pop: scale set to 0 by a 0 s in-back tween, then tweened to `to` over 0.5 s out-back.
void pop(GameObject& object, Vec3 to);
// The same with the in-elastic and out-elastic curves (menu and shop).
void elastic_pop(GameObject& object, Vec3 to);

}  // namespace platform
