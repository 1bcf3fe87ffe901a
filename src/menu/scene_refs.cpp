// Finding scene objects by a path of names, for button actions of the menu and the shop.
#include "menu/scene_refs.h"

namespace menu {

platform::GameObject* object_at_path(const platform::Scene& scene, std::string_view path) {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (platform::GameObject* root : scene.roots()) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so a miss here moves on to the next.
        if (platform::GameObject* found = root->find_path(path.substr(slash + 1))) return found;
    }
    if (slash != std::string_view::npos) return nullptr;
    for (platform::GameObject* o : scene.objects())
        if (o->name() == path) return o;
    return nullptr;
}

}  // namespace menu
