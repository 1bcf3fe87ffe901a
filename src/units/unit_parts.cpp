// Shared steps of every unit: lanes, blood splashes, part shapes, health bars, sounds.
#include "units/unit_parts.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "units/battle_link.h"

namespace units {

namespace {
// Helpers with no state of their own: each looks up the renderer, collider, slider or audio source
// it needs at the moment of the call and does nothing where it finds none. A lane is just a
// sorting-layer name, read by the lane functions, compared by same_lane and passed to show_splash
// so that blood is drawn among the right units. The lane functions return references, so the name
// they fall back on must outlive every call, which is why it is a constant here.
const std::string kNoLane;
// How long a hit flash lasts, in seconds of game time.
constexpr float kHitFlash = 0.14f;
}  // namespace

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

// Two objects without a renderer both carry kNoLane and therefore count as being in the same lane.
bool same_lane(const std::string& a, const std::string& b) {
    return a == b;
}

void set_part_circles(platform::GameObject& unit, bool enabled) {
    for (platform::CircleCollider* c : unit.get_components_in_children<platform::CircleCollider>())
        c->set_enabled(enabled);
}

void show_splash(const std::vector<platform::ObjectRef>& splashes, size_t which,
                 const std::string& lane) {
    // A unit may have fewer splashes than the caller asks for: with one entry, asking for the
    // death splash (1) does nothing.
    if (which >= splashes.size()) return;
    platform::GameObject* splash = splashes[which].get();
    if (!splash) return;
    splash->set_active(true);
    // Other splashes are only made active; they keep the layer and order they already have.
    if (which != 0) return;
    if (auto* particles = splash->get_component_in_children<platform::ParticleRenderer>()) {
        particles->sorting_layer = lane;
        particles->sorting_order = 50;
        particles->play();
    }
}

// Each call takes a draw from the engine's random source, so an added or dropped call shifts the
// later draws of a seeded battle.
int32_t blade_cry(const platform::GameObject& any) {
    return any.engine().random().range_inclusive(13, 43);
}
int32_t arrow_cry(const platform::GameObject& any) {
    return any.engine().random().range_inclusive(0, 12);
}

void fill_health_bars(platform::GameObject& unit, int32_t health, bool enemy) {
    for (platform::Slider* bar : unit.get_components_in_children<platform::Slider>()) {
        bar->set_min(0);
        // A unit of health 80 gets a range of 0 to 80. show_hurt moves only the value, so 60 left
        // then reads as three quarters; without this set-up its bars have no matching scale.
        bar->set_max(static_cast<float>(health));
        bar->set_value(static_cast<float>(health));
        bar->bar_color =
            enemy ? platform::Color{0.86f, 0.2f, 0.16f, 1} : platform::Color{0.36f, 0.82f, 0.3f, 1};
    }
}

void show_hurt(platform::GameObject& unit, int32_t health_left) {
    for (platform::Slider* bar : unit.get_components_in_children<platform::Slider>())
        bar->set_value(static_cast<float>(health_left));
    if (auto* mesh = unit.get_component<platform::MeshRenderer>())
        mesh->flash(unit.engine().clock().time(), kHitFlash);
}

void play_effect(platform::GameObject& unit, const std::vector<std::string>& clips) {
    auto* source = unit.get_component<platform::AudioSource>();
    // The check for an empty list also keeps the modulo below from dividing by zero.
    if (!source || clips.empty()) return;
    // Taking turns rather than drawing from the battle's random source keeps every battle's
    // course what it was before sounds were added.
    const auto turn = static_cast<size_t>(source->play_count()) + unit.id().index;
    // The unit's index shifts the starting clip, so neighbours differ: with 3 clips and index 5,
    // play counts 0, 1 and 2 give clips 2, 0 and 1.
    source->play_one_shot(clips[turn % clips.size()]);
}

const std::vector<std::string>& blow_sounds() {
    static const std::vector<std::string> clips{"sounds/sfx/sword_1.ogg", "sounds/sfx/sword_2.ogg",
                                                "sounds/sfx/sword_3.ogg",
                                                "sounds/sfx/sword_hit.ogg"};
    return clips;
}

const std::vector<std::string>& arrow_hit_sounds() {
    static const std::vector<std::string> clips{"sounds/sfx/arrow_hit_1.ogg",
                                                "sounds/sfx/arrow_hit_2.ogg"};
    return clips;
}

// An arrow stopped by a shield rings on iron.
const std::vector<std::string>& shield_block_sounds() {
    static const std::vector<std::string> clips{"sounds/sfx/sword_hit.ogg"};
    return clips;
}

const std::vector<std::string>& fall_sounds() {
    static const std::vector<std::string> clips{"sounds/sfx/enemy_death.ogg"};
    return clips;
}

BattleLink* battle_link(const platform::GameObject& any) {
    // Searches the scene on each call and gives null when it has no manager, so callers must
    // check.
    return any.scene().find_object_of_type<BattleLink>();
}

void apply_sound_settings(const platform::GameObject& any) {
    if (BattleLink* battle = battle_link(any)) battle->apply_sound_settings();
}

}  // namespace units
