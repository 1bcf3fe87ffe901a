// The friendly melee soldiers: blows on their cool-down, sword points, the fall.
#include "units/swordman.h"

#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "units/battle_link.h"
#include "units/charecter_enemy.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

// The animation is fetched first because GoToIdle plays through it. Health must be set by now,
// since GoToIdle does nothing at 0 or less.
void swordman::start() {
    anim = object().get_component<platform::SkeletonAnimation>();
    if (platform::SkeletonAnimation* a = anim.get()) a->set_time_scale(2);
    set_part_circles(object(), false);
    GoToIdle();
    fill_health_bars(object(), health, false);
    apply_sound_settings(object());
}

void swordman::GoToIdle() {
    if (GotoIdlestate || health <= 0) return;
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, "idle", true);
    GotoIdlestate = true;
}

void swordman::update() {
    if (health <= 0) return;
    const platform::Vec3 p = object().position();
    // The ray starts 1 unit above the soldier's position and runs to the right only, so an enemy
    // that has passed him is no longer seen.
    hit = scene().raycast({p.x, p.y + 1}, {1, 0}, dis_detectEnemy, layerEnemy);
    GameObject* seen = hit ? hit.object() : nullptr;
    if (seen && same_lane(mesh_lane(*seen), mesh_lane(object()))) attack(*seen);
}

// Called each frame an enemy is in sight, and the cool-down runs only in those frames. With
// Rate_attack 1 and frames of 0.25 s, four calls count down to 0 and the fifth strikes.
void swordman::attack(GameObject& ob) {
    if (count_fire > 0) {
        count_fire -= delta_time();
        return;
    }
    anim_attack = engine().random().range_inclusive(1, 2);
    if (platform::SkeletonAnimation* a = anim.get())
        a->set_animation(0, "attack" + std::to_string(anim_attack), false);
    if (auto* enemy = ob.get_component<charecter_enemy>()) {
        enemy->tak_damage(power_damage);
        enemy->IndexTypeKill = blade_cry(object());
    }
    play_effect(object(), blow_sounds());
    set_part_circles(object(), true);
    count_fire = static_cast<float>(Rate_attack);
}

void swordman::tak_damage(int32_t damage) {
    // Taken before the damage, so the fall is reported once. Health 3 less 5 gives -2 and reports;
    // a further hit of 1 gives -3 and does not.
    const bool was_standing = health > 0;
    health -= damage;
    show_hurt(object(), health);
    show_splash(Splash_blood, 0, mesh_lane(object()));
    if (health > 0) return;
    if (was_standing)
        if (BattleLink* battle = battle_link(object())) battle->soldier_fell();
    play_effect(object(), fall_sounds());
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, "die", false);
    // The body stays for 1.5 s while it falls, and its box must not be hit in that time.
    if (auto* box = object().get_component<platform::BoxCollider>()) box->set_enabled(false);
    // An empty list has to be skipped, as the draw below would run from 0 to -1.
    if (auto* source = object().get_component<platform::AudioSource>(); source && !clips.empty()) {
        source->clip = clips[static_cast<size_t>(
            engine().random().range_inclusive(0, static_cast<int>(clips.size()) - 1))];
        source->play();
    }
    show_splash(Splash_blood, 1, mesh_lane(object()));
    set_part_circles(object(), false);
    // A second fall during the last 1.5 s replays the steps; the first removal time holds.
    scene().destroy(object(), 1.5f);
}

void point_sword::on_trigger_enter(platform::Collider& col) {
    GameObject& other = col.object();
    if (!other.compare_tag("enemy")) return;
    // The lane is taken from the linked renderer, so without one the blade cannot tell its lane
    // and wounds nobody.
    const platform::MeshRenderer* owner = rendering.get();
    if (!owner || !same_lane(mesh_lane(other), owner->sorting_layer)) return;
    if (auto* enemy = other.get_component<charecter_enemy>()) {
        enemy->tak_damage(power_damage);
        enemy->IndexTypeKill = blade_cry(object());
    }
}

}  // namespace units
