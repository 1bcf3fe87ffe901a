// An enemy soldier: walking, fighting, being hurt by arrows and power-ups, falling.
#include "units/charecter_enemy.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/rules.h"
#include "units/arrow_man.h"
#include "units/battle_link.h"
#include "units/enemy_boss.h"
#include "units/enemy_mechanics.h"
#include "units/level_manager.h"
#include "units/projectiles.h"
#include "units/swordman.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

namespace {
// Archers look along the whole lane.
constexpr float kUnlimitedRay = 10000;

// The power-up whose clone `other` is, by its tag; null for anything else.
const progress::PowerUpDef* power_up_tagged(const GameObject& other) {
    for (const progress::PowerUpDef& p : progress::kPowerUps)
        if (other.compare_tag(p.hit_tag)) return &p;
    return nullptr;
}

// Where a clone's lane is read from depends on the power-up: its particles, its sprite, or nowhere
// for one that strikes in any lane.
bool power_up_lane_matches(const progress::PowerUpDef& p, const GameObject& clone,
                           const std::string& lane) {
    switch (p.lane) {
        case progress::LaneOf::Particles:
            return same_lane(particle_lane(clone), lane);
        case progress::LaneOf::Sprite:
            return same_lane(sprite_lane(clone), lane);
        case progress::LaneOf::Any:
            return true;
    }
    return false;
}
}  // namespace

void charecter_enemy::awake() {
    anim = object().get_component<platform::SkeletonAnimation>();
}

void charecter_enemy::start() {
    play("walk", true);
    source = object().get_component<platform::AudioSource>();
    // A clone made among the soldiers (a boss's band) may have met one before this step, which
    // stopped it: it keeps the pace it was given for after the fight.
    if (!IsAttack) startspeed = speed;
    // The health held at this moment becomes the ceiling for heal() and the base of a boss's
    // health share, so `Healths` must be set before this step.
    max_health_ = Healths;
    fill_health_bars(object(), Healths, true);
    apply_sound_settings(object());
}

const std::string& charecter_enemy::lane() const {
    return mesh_lane(object());
}

void charecter_enemy::play(const char* animation, bool loop) {
    if (platform::SkeletonAnimation* a = anim.get()) a->set_animation(0, animation, loop);
}

void charecter_enemy::update() {
    if (Healths <= 0) return;
    // The castle lies towards negative x. Fighting enemies stay in place only because their speed
    // is 0: at speed 2, a frame of 0.02 seconds moves one 0.04 to the left.
    object().translate({-speed * delta_time(), 0, 0});
    if (isArrowman) {
        const platform::Vec3 p = object().position();
        // The ray is cast anew each frame and its result kept in `hit`, which attackarrowman() and
        // draw_blade() read later.
        hit = scene().raycast({p.x, p.y + 0.5f}, {-1, 0}, kUnlimitedRay, layerfrinds);
        GameObject* seen = hit ? hit.object() : nullptr;
        if (!seen || !same_lane(mesh_lane(*seen), lane())) {
            targetObject.reset();
            speed = startspeed;
            GoToWalk();
            IsAttack = false;
            return;
        }
        targetObject = seen;
        IsAttack = true;
        attackarrowman();
        return;
    }
    if (!IsAttack) return;
    attack();
}

void charecter_enemy::attack() {
    // The soldier it fought is gone, so it takes up its old pace and leaves the fight; a later
    // contact can engage it again.
    if (!targetObject) {
        speed = startspeed;
        GoToWalk();
        targetObject.reset();
        IsAttack = false;
        return;
    }
    // engage() sets the count to 0, so the first swing comes on the next update. After that,
    // `Rate_Attack` seconds are counted down before each new one.
    if (count_fire <= 0) {
        iswalk = false;
        play("attack", false);
        start_routine(DamageDelayFrinds());
        count_fire = static_cast<float>(Rate_Attack);
    } else {
        count_fire -= delta_time();
    }
}

platform::Routine charecter_enemy::DamageDelayFrinds() {
    co_await platform::wait_seconds(1);
    // The target is looked up only after the wait, since the soldier may have vanished or changed
    // during that second. A blow that finds nobody in its lane makes no sound and does no damage.
    GameObject* target = targetObject.get();
    if (!target || !same_lane(mesh_lane(*target), lane())) co_return;
    play_effect(object(), blow_sounds());
    if (target->compare_tag("frinds")) {
        if (auto* s = target->get_component<swordman>()) s->tak_damage(power_damage);
    } else if (target->compare_tag("frinds_arrow")) {
        if (auto* a = target->get_component<arrow_man>()) a->tak_damage(power_damage);
    }
}

void charecter_enemy::attackarrowman() {
    if (!hit) return;
    if (count_fire <= 0) {
        iswalk = false;
        play("attack", false);
        start_routine(DelayShot());
        // The archer halts at its first shot, not at first sight: `count_fire` starts at 3 and
        // runs down only while a soldier is in view, so it may walk on for those 3 seconds.
        speed = 0;
        count_fire = static_cast<float>(Rate_Attack);
    } else {
        const platform::SkeletonAnimation* a = anim.get();
        const platform::TrackEntry* entry = a ? a->current(0) : nullptr;
        // The track time last read here becomes the second wait in DelayShot(), between the arrow
        // leaving and the idle pose.
        animationTime = entry ? entry->animation_time() : 0;
        count_fire -= delta_time();
    }
}

platform::Routine charecter_enemy::DelayShot() {
    co_await platform::wait_seconds(0.5);
    shot();
    // With a quiver of 3, the third arrow brings `shots_` to 3 and the blade is drawn. A quiver of
    // 0 stops the test early, so those shots are not even counted.
    if (isArrowman && quiver > 0 && ++shots_ >= quiver) draw_blade();
    co_await platform::wait_seconds(animationTime);
    // Drawing the blade has cleared `isArrowman`, so a fresh melee enemy keeps its walk or swing
    // instead of being put into the idle pose.
    if (isArrowman && IsAttack && Healths > 0) {
        play("idle", true);
        animationTime = 0;
    }
}

void charecter_enemy::shot() {
    if (platform::AudioSource* s = source.get()) s->play();
    GameObject* prefab = PrefabArrow.get();
    if (!prefab) return;
    GameObject& arrow = scene().instantiate(*prefab, object().position() + offset_arrow);
    if (auto* sprite = arrow.get_component<platform::SpriteRenderer>())
        sprite->sorting_layer = lane();
    if (auto* body = arrow.get_component<platform::Rigidbody>()) body->velocity = {kArrowSpeed, 0};
    // The arrow carries the damage its archer has at the moment of the shot.
    if (auto* a = arrow.get_component<arrowenemy>()) a->power_damage = power_damage;
    remove_when_off_field(arrow);
}

void charecter_enemy::draw_blade() {
    isArrowman = false;
    GameObject* seen = hit ? hit.object() : nullptr;
    // Contacts engage a melee enemy only when they begin: a soldier it already touches (the
    // ray starts inside its own box) is its first foe.
    const auto* box = object().get_component<platform::BoxCollider>();
    // The ray runs left from the object's position, so the box's left edge lies half its width
    // minus its offset away: width 1.2 and offset 0.1 give a reach of 0.5. A hit within that is a
    // soldier already touched.
    const float reach = box ? box->size.x / 2 - box->offset.x : 0;
    if (Healths > 0 && seen && hit.distance <= reach && same_lane(mesh_lane(*seen), lane()) &&
        (seen->compare_tag("frinds") || seen->compare_tag("frinds_arrow"))) {
        engage(*seen);
        return;
    }
    targetObject.reset();
    IsAttack = false;
    speed = startspeed;
    GoToWalk();
}

// update() can call this every frame, so `iswalk` keeps the walk animation from restarting each
// time; a swing or shot clears it. A fallen enemy is left to its death animation.
void charecter_enemy::GoToWalk() {
    if (iswalk || Healths <= 0) return;
    play("walk", true);
    set_part_circles(object(), false);
    iswalk = true;
}

void charecter_enemy::engage(GameObject& soldier) {
    // Contact can come before start() has stored the pace. It is saved here before `speed` is
    // cleared, or the enemy would have no pace to return to after the fight.
    if (startspeed <= 0) startspeed = speed;
    speed = 0;
    count_fire = 0;
    IsAttack = true;
    targetObject = &soldier;
}

void charecter_enemy::on_trigger_enter(platform::Collider& col) {
    GameObject& other = col.object();
    const std::string& mine = lane();
    if (other.compare_tag("arrow")) {
        // One arrow, one hit: the first enemy it reaches turns its shape off, and a second
        // enemy it touched in the same step sees that.
        if (col.enabled() && same_lane(sprite_lane(other), mine) && Healths > 0) {
            col.set_enabled(false);
            scene().destroy(other);
            // A blocked arrow is used up all the same: it was removed above, and only the damage
            // is skipped.
            if (arrow_blocked(object())) {
                play_effect(object(), shield_block_sounds());
                return;
            }
            play_effect(object(), arrow_hit_sounds());
            tak_damage(engine().store().get(progress::kSoldiers[0].attack));
            IndexTypeKill = arrow_cry(object());
        }
    } else if (const progress::PowerUpDef* power = power_up_tagged(other)) {
        if (power_up_lane_matches(*power, other, mine) && Healths > 0) {
            // Set before the damage, because a deadly hit runs fall() inside tak_damage(), and
            // fall() picks the cry by this index.
            IndexTypeKill = blade_cry(object());
            tak_damage(power->damage);
        }
    } else if (other.compare_tag("frinds")) {
        // Only a soldier ahead, at a smaller x, stops the enemy; one it has already passed does
        // not.
        if (same_lane(mesh_lane(other), mine) && !IsAttack &&
            object().position().x > other.position().x && !passes_soldier(object(), other))
            engage(other);
    } else if (other.compare_tag("frinds_arrow")) {
        if (same_lane(mesh_lane(other), mine) && !IsAttack && !passes_soldier(object(), other))
            engage(other);
    }
}

// Subtracts from the bars' present value, so they must be counting in health points, as heal()
// also assumes when it sets them.
void charecter_enemy::AmountDamagSlide(int32_t damage) {
    for (platform::Slider* bar : object().get_components_in_children<platform::Slider>())
        bar->set_value(bar->value() - static_cast<float>(damage));
}

void charecter_enemy::tak_damage(int32_t damage) {
    // A shielded boss loses nothing and shows no hurt, so the shield test has to come before any
    // change.
    if (boss_shielded(object())) return;
    Healths -= damage;
    AmountDamagSlide(damage);
    show_hurt(object(), Healths);
    show_splash(Splash_blood, 0, lane());
    // A further blow may still lower the health of a fallen enemy, but the two flags keep it from
    // falling, paying and being counted again.
    if (Healths > 0 || fallen_ || arrived_) return;
    fall();
}

// Gains stop at the starting health: 95 of 100 healed by 10 gives 100. The fallen, the arrived and
// the unhurt gain nothing and yield false, as does an amount of 0 or less.
bool charecter_enemy::heal(int32_t amount) {
    if (Healths <= 0 || fallen_ || arrived_ || amount <= 0 || Healths >= max_health_) return false;
    Healths = std::min(max_health_, Healths + amount);
    for (platform::Slider* bar : object().get_components_in_children<platform::Slider>())
        bar->set_value(static_cast<float>(Healths));
    return true;
}

void charecter_enemy::walk_on() {
    targetObject.reset();
    IsAttack = false;
    speed = startspeed;
    GoToWalk();
}

void charecter_enemy::fall() {
    fallen_ = true;
    IsAttack = false;
    const std::string& mine = lane();
    if (GameObject* prefab = Iron_Prefab.get()) {
        const platform::Vec3 p = object().position();
        GameObject& pickup = scene().instantiate(*prefab, {p.x, p.y, p.z - 250});
        if (auto* pay = pickup.get_component<IronPickup>()) pay->set_iron(Iron_After_Die);
        // The pickup and its glint draw on the lane of the enemy that dropped it.
        for (auto* sprite : pickup.get_components_in_children<platform::SpriteRenderer>(true))
            sprite->sorting_layer = mine;
    }
    // The count is lowered before the battle is told, so that the new number is there to show.
    if (auto* waves = scene().find_object_of_type<LevelManager>()) waves->SumSoldiers -= 1;
    if (BattleLink* battle = battle_link(object())) battle->enemies_left_changed();
    play("die", false);
    show_splash(Splash_blood, 1, mine);
    // An index outside `clips` means no cry; the rest of the fall goes on.
    if (platform::AudioSource* s = source.get();
        s && IndexTypeKill >= 0 && static_cast<size_t>(IndexTypeKill) < clips.size()) {
        s->clip = clips[static_cast<size_t>(IndexTypeKill)];
        s->play();
    }
    play_effect(object(), fall_sounds());
    // The body stays in the scene for 3 more seconds. With its box off it no longer meets soldiers
    // or arrows as it lies there.
    if (auto* box = object().get_component<platform::BoxCollider>()) box->set_enabled(false);
    set_part_circles(object(), false);
    speed = 0;
    // Releases the soldier it was fighting, swordsman or archer, back to idle.
    if (GameObject* target = targetObject.get()) {
        if (auto* s = target->get_component<swordman>()) {
            s->GotoIdlestate = false;
            s->GoToIdle();
        } else if (auto* a = target->get_component<arrow_man>()) {
            a->GotoIdlestate = false;
            a->GoToIdle();
        }
    }
    scene().destroy(object(), 3);
}

}  // namespace units
