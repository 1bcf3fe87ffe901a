#include "menu/level_map.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace menu {

namespace {

void show_child(platform::GameObject& node, const char* name, bool shown) {
    if (platform::GameObject* c = node.find_child(name)) c->set_active(shown);
}

}  // namespace

void level_map::on_enable() {
    const int next = engine().store().get(progress::kLevel);
    const int levels_in_build = engine().scene_count() - 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        platform::GameObject* node = nodes[i].get();
        if (!node) continue;
        const int level = static_cast<int>(i) + 1;
        node->set_active(level <= levels_in_build);
        show_child(*node, "won", level < next);
        show_child(*node, "next", level == next);
        show_child(*node, "locked", level > next);
    }
}

}  // namespace menu
