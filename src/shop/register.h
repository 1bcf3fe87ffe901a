// The shop behaviour type that scene data may name, "Shopmanager", with its fields and the
// operations of the shop's controls.
#pragma once

#include "platform/scene_loader.h"

namespace shop {

void register_types(platform::SceneTypes& types);

}  // namespace shop
