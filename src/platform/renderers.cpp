// Sprite, mesh and particle renderers: what to draw, where and in which colour.
#include "platform/renderers.h"

#include "platform/engine.h"
#include "platform/game_object.h"

namespace platform {

int sorting_layer_rank(std::string_view layer) {
    for (size_t i = 0; i < kSortingLayers.size(); ++i)
        if (kSortingLayers[i] == layer) return static_cast<int>(i);
    return 0;
}

void ParticleRenderer::play() {
    playing = true;
    start_time = static_cast<float>(engine().clock().time());
}

void ParticleRenderer::on_attach() {
    if (!object().is_template() && object().active_in_hierarchy() && play_on_awake) play();
}

// Hiding also ends an effect started by hand; showing the object again restarts it only with
// play_on_awake.
void ParticleRenderer::on_active_changed(bool active) {
    if (active && play_on_awake) play();
    if (!active) playing = false;
}

}  // namespace platform
