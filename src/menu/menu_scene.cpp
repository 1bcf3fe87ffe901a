#include "menu/menu_scene.h"

#include <string>

#include "platform/scene.h"
#include "platform/store/log.h"

namespace menu {

int add_menu_scene(platform::Engine& engine, std::shared_ptr<const platform::SceneTypes> types) {
    return engine.add_scene(std::string(kMenuSceneName),
                            [&engine, types = std::move(types)](platform::Scene& scene) {
                                platform::SceneLoader loader(scene, *types);
                                const platform::SceneLoadResult result =
                                    loader.load_file(engine.content_path(kMenuSceneFile));
                                for (const std::string& error : result.errors)
                                    engine.log().error(error);
                            });
}

}  // namespace menu
