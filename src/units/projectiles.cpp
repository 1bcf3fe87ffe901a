// The enemy arrow and the friendly arrow's shot.
#include "units/projectiles.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "units/arrow_man.h"
#include "units/swordman.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

namespace {
// One body serves both soldier types: the lane comes from the soldier's mesh and the arrow's
// sprite. With another lane or no Soldier component it returns early and the arrow flies on
// unspent.
template <class Soldier>
void wound(GameObject& arrow, GameObject& soldier, int32_t damage) {
    if (!same_lane(mesh_lane(soldier), sprite_lane(arrow))) return;
    Soldier* s = soldier.get_component<Soldier>();
    if (!s) return;
    // Played on the soldier, because the arrow is destroyed a few lines below.
    play_effect(soldier, arrow_hit_sounds());
    s->tak_damage(damage);
    // Off at once, so the arrow cannot wound a second soldier before its removal.
    for (platform::Collider* c : arrow.get_components<platform::Collider>()) c->set_enabled(false);
    arrow.scene().destroy(arrow);
}
}  // namespace

void arrowenemy::on_trigger_enter(platform::Collider& col) {
    GameObject& other = col.object();
    // An arrow already marked as removed may still get a touch, and it must not wound again.
    if (object().is_removed()) return;
    if (other.compare_tag("frinds"))
        wound<swordman>(object(), other, power_damage);
    else if (other.compare_tag("frinds_arrow"))
        wound<arrow_man>(object(), other, power_damage);
}

void off_field_removal::update() {
    const platform::Camera& view = engine().camera();
    const float half_height = view.half_height + kMargin;
    // The margin is added after scaling by the canvas shape: a half height of 5 on a 16:9 canvas
    // gives 8.9 + 2 = 10.9 units to each side.
    const float half_width =
        view.half_height * platform::kCanvasSize.x / platform::kCanvasSize.y + kMargin;
    const platform::Vec3 p = object().position();
    if (std::abs(p.x - view.center.x) > half_width || std::abs(p.y - view.center.y) > half_height)
        scene().destroy(object());
}

// Calling it twice on one arrow still leaves a single remover.
void remove_when_off_field(GameObject& arrow) {
    if (!arrow.get_component<off_field_removal>()) arrow.add_component<off_field_removal>();
}

void shot_arrow::start() {
    bullet = scene().find_object_of_type<arrow_man>();
}

void shot_arrow::shot_bullet() {
    if (arrow_man* a = bullet.get()) a->shot();
}

}  // namespace units
