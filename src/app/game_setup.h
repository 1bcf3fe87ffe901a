// The hook where the game's scenes are put on the build list, in order (scene 0 the menu).
#pragma once

#include <memory>
#include <string_view>

namespace platform {
class Engine;
class SceneTypes;
}  // namespace platform

namespace app {

// Puts every scene the game can load on the build list: "Menu" at 0, then the levels from 1. The
// last scene is the last level, which the menu and the battle rely on.
void build_game(platform::Engine& engine);
void build_game(platform::Engine& engine, const std::shared_ptr<const platform::SceneTypes>& types);

// The panel of messages for the player that every scene gets, under content/.
inline constexpr std::string_view kNoticeSceneFile = "scenes/notice.json";
// Builds that panel into every scene of the build list, after the scene's own objects.
void add_notice_overlay(platform::Engine& engine,
                        const std::shared_ptr<const platform::SceneTypes>& types);

// Every behaviour type, field and operation the game's scene files may name.
void register_game_types(platform::SceneTypes& types);

// How many level files content/levels/ holds, counting from level 1.
int count_level_files(const platform::Engine& engine);

}  // namespace app
