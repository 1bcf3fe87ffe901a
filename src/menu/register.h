// The menu behaviour types that scene data may name — "menu_manager", "gotomenu",
// "ScrollSnapRect", "swapScroll", "animButtons", "animUpPanel", "anim_cards" — with their
// fields and the operations their controls call.
#pragma once

#include "platform/scene_loader.h"

namespace menu {

void register_types(platform::SceneTypes& types);

}  // namespace menu
