// Small helpers on scene objects shared by the menu and the shop.
#pragma once

#include <string_view>

#include "platform/game_object.h"
#include "platform/object_ref.h"
#include "platform/scene.h"

namespace menu {

// The object named by the text argument of a button action: a path of names from a root
// ("Canvas/shop/bg_info"), or a bare name searched anywhere in the scene, shown or hidden.
platform::GameObject* object_at_path(const platform::Scene& scene, std::string_view path);

// Shows or hides an object that scene data may have left unset.
inline void set_shown(const platform::ObjectRef& object, bool shown) {
    if (platform::GameObject* o = object.get()) o->set_active(shown);
}

}  // namespace menu
