// Puts the menu scene on the build list: "Menu", built from content/scenes/menu.json.
//
//   auto types = std::make_shared<platform::SceneTypes>();
//   menu::register_types(*types); shop::register_types(*types); online::register_types(*types);
//   menu::add_menu_scene(engine, types);   // first, so that it is scene 0
#pragma once

#include <memory>
#include <string_view>

#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace menu {

inline constexpr std::string_view kMenuSceneName = "Menu";
inline constexpr std::string_view kMenuSceneFile = "scenes/menu.json";

// Returns the scene's build index. Problems in the file are logged with their JSON path; what
// could be built is kept, so the menu still opens.
int add_menu_scene(platform::Engine& engine, std::shared_ptr<const platform::SceneTypes> types);

}  // namespace menu
