// The online behaviour types that scene data may name: "backendManager" with its fields and
// its control operations "SubmitDisplayname" and "SendLeaderBoard".
#pragma once

#include "platform/scene_loader.h"

namespace online {

void register_types(platform::SceneTypes& types);

}  // namespace online
