#include "units/unit_parts.h"

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"

namespace units {

namespace {
const std::string kNoLane;
}

const std::string& mesh_lane(const platform::GameObject& unit) {
    const auto* mesh = unit.get_component<platform::MeshRenderer>();
    return mesh ? mesh->sorting_layer : kNoLane;
}

const std::string& sprite_lane(const platform::GameObject& thing) {
    const auto* sprite = thing.get_component<platform::SpriteRenderer>();
    return sprite ? sprite->sorting_layer : kNoLane;
}

const std::string& particle_lane(const platform::GameObject& thing) {
    const auto* particles = thing.get_component_in_children<platform::ParticleRenderer>();
    return particles ? particles->sorting_layer : kNoLane;
}

bool same_lane(const std::string& a, const std::string& b) {
    return a == b;
}

void set_part_circles(platform::GameObject& unit, bool enabled) {
    for (platform::CircleCollider* c : unit.get_components_in_children<platform::CircleCollider>())
        c->set_enabled(enabled);
}

void show_splash(const std::vector<platform::ObjectRef>& splashes, size_t which,
                 const std::string& lane) {
    if (which >= splashes.size()) return;
    platform::GameObject* splash = splashes[which].get();
    if (!splash) return;
    splash->set_active(true);
    if (which != 0) return;
    if (auto* particles = splash->get_component_in_children<platform::ParticleRenderer>()) {
        particles->sorting_layer = lane;
        particles->sorting_order = 50;
        particles->play();
    }
}

int32_t blade_cry(const platform::GameObject& any) {
    return any.engine().random().range_inclusive(13, 43);
}
int32_t arrow_cry(const platform::GameObject& any) {
    return any.engine().random().range_inclusive(0, 12);
}

battle::GameManager* game_manager(const platform::GameObject& any) {
    return any.scene().find_object_of_type<battle::GameManager>();
}

void apply_sound_settings(const platform::GameObject& any) {
    if (battle::GameManager* gm = game_manager(any)) gm->ChaeckSounds();
}

}  // namespace units
