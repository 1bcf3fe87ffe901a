// The friendly archer: its sight along the lane, its shots and its fall.
#include "units/arrow_man.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "units/battle_link.h"
#include "units/projectiles.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

void arrow_man::start() {
    anim = object().get_component<platform::SkeletonAnimation>();
    source = object().get_component<platform::AudioSource>();
    fill_health_bars(object(), health, false);
    apply_sound_settings(object());
    // One clip is picked here and kept for all of this archer's shots. The range includes its
    // upper end, hence the size less one. An empty list gives 0, which the size test in attack()
    // then rejects.
    rad = clips.empty() ? 0
                        : engine().random().range_inclusive(0, static_cast<int>(clips.size()) - 1);
}

void arrow_man::update() {
    if (health <= 0) return;
    const platform::Vec3 p = object().position();
    // The ray starts one unit above the archer's position and runs towards positive x. Only the
    // object it reports is considered, and it counts as a target only in the archer's own lane.
    hit = scene().raycast({p.x, p.y + 1}, {1, 0}, dis_detectEnemy, layerEnemy);
    GameObject* seen = hit ? hit.object() : nullptr;
    if (seen && same_lane(mesh_lane(*seen), mesh_lane(object()))) {
        attack();
        return;
    }
    GoToIdle();
}

void arrow_man::attack() {
    // The wait runs down only in frames that have a target, because update() calls this only then.
    // With rateShot at 2, the next shot comes after 2 seconds of enemies in sight, not 2 seconds
    // of clock time.
    if (count_fire > 0) {
        count_fire -= delta_time();
        return;
    }
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, "attack1", false);
    start_routine(DelayShot());
    // Lets GoToIdle() start the idle animation again once the target is gone.
    GotoIdlestate = false;
    count_fire = rateShot;
    if (platform::AudioSource* s = source.get(); s && static_cast<size_t>(rad) < clips.size()) {
        s->clip = clips[static_cast<size_t>(rad)];
        s->play();
    }
}

platform::Routine arrow_man::DelayShot() {
    co_await platform::wait_seconds(0.2);
    shot();
}

void arrow_man::shot() {
    GameObject* prefab = arrow.get();
    if (!prefab) return;
    GameObject& a = scene().instantiate(*prefab, object().position() + offset_arrow);
    // The arrow takes the archer's lane as its sorting layer, so it is drawn with that lane.
    if (auto* sprite = a.get_component<platform::SpriteRenderer>())
        sprite->sorting_layer = mesh_lane(object());
    if (auto* body = a.get_component<platform::Rigidbody>()) body->velocity = {kArrowSpeed, 0};
    remove_when_off_field(a);
}

void arrow_man::GoToIdle() {
    // update() comes here in every frame without a target; without this flag the idle animation
    // would restart each time and never get past its beginning.
    if (GotoIdlestate || health <= 0) return;
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, "idle", true);
    GotoIdlestate = true;
}

void arrow_man::tak_damage(int32_t damage) {
    // Taken before the subtraction, so the fall is reported once only. With health 3, a hit of 5
    // leaves -2 and reports it; a further hit before the object is destroyed finds was_standing
    // false.
    const bool was_standing = health > 0;
    health -= damage;
    show_hurt(object(), health);
    show_splash(Splash_blood, 0, mesh_lane(object()));
    if (health > 0) return;
    if (was_standing)
        if (BattleLink* battle = battle_link(object())) battle->soldier_fell();
    play_effect(object(), fall_sounds());
    // The body stays for one more second so that the death animation can be seen, and its collider
    // is switched off for that time.
    if (auto* box = object().get_component<platform::BoxCollider>()) box->set_enabled(false);
    show_splash(Splash_blood, 1, mesh_lane(object()));
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, "die", false);
    scene().destroy(object(), 1);
}

}  // namespace units
