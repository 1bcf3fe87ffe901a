// Puts the menu scene (content/scenes/menu.json) on the build list.
#include "menu/menu_scene.h"

#include <string>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "platform/strings.h"

namespace menu {

int add_menu_scene(platform::Engine& engine, std::shared_ptr<const platform::SceneTypes> types) {
    // The builder shares ownership of the type table but holds the engine by reference, so the
    // engine must outlive it.
    return engine.add_scene(
        std::string(kMenuSceneName), [&engine, types = std::move(types)](platform::Scene& scene) {
            platform::SceneLoader loader(scene, *types);
            const platform::SceneLoadResult result = loader.load_file(
                engine.content_path(kMenuSceneFile), "content/" + std::string(kMenuSceneFile));
            if (result.ok()) return;
            // A menu file with any fault is refused: nothing of it runs, and the player is told.
            for (const std::string& error : result.errors) engine.log().error(error);
            for (platform::GameObject* o : scene.roots()) o->set_active(false);
            // The notice quotes the first error and counts the rest: four errors give "(+3 in the
            // log)".
            const size_t more = result.errors.size() - 1;
            engine.notices().push_back(
                engine.strings().get("engine.scene_broken") + "\n" + result.errors.front() +
                (more ? " (+" + std::to_string(more) + " in the log)" : std::string()));
        });
}

}  // namespace menu
