// The enemy kinds with a way of fighting of their own.
#include "units/enemy_mechanics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/renderers.h"
#include "platform/scene.h"
#include "units/arrow_man.h"
#include "units/charecter_enemy.h"
#include "units/enemy_boss.h"
#include "units/spawn_enemy.h"
#include "units/swordman.h"
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

namespace {

// How long a healer's glow stays up after it heals.
constexpr float kGlowSeconds = 0.6f;
// How often a hunter with no archer in reach looks over the field again.
constexpr float kLookEvery = 0.25f;
// A hunter this close to the soldier it was walking past is still at its side.
constexpr float kSideBySide = 1.2f;

bool alive(const GameObject& enemy) {
    const auto* e = enemy.get_component<charecter_enemy>();
    return e && e->Healths > 0 && !e->counted();
}

// The lane's spawn point when it is an active lane of the field.
const GameObject* lane_point(const platform::Scene& scene, const std::string& lane) {
    const auto* spawner = scene.find_object_of_type<spawn_enemy>();
    if (!spawner) return nullptr;
    for (const platform::ObjectRef& point : spawner->Pointspawn)
        if (point && point->active_self() && point->name() == lane) return point.get();
    return nullptr;
}

// Calls f(T&) for each T on a shown object of the scene. A frame of the battle allocates
// nothing, so this builds no list.
template <class T, class F>
void each_shown(const platform::Scene& scene, F&& f) {
    for (GameObject* o : scene.objects())
        if (o->active_in_hierarchy()) o->for_each_component<T>(f);
}

// Calls f(arrow_man&) for each living friendly archer.
template <class F>
void each_archer(const platform::Scene& scene, F&& f) {
    each_shown<arrow_man>(scene, [&](arrow_man& a) {
        if (a.health > 0 && a.object().compare_tag("frinds_arrow")) f(a);
    });
}

}  // namespace

int lane_number(const std::string& lane) {
    int n = 0;
    const auto [end, error] = std::from_chars(lane.data(), lane.data() + lane.size(), n);
    return error == std::errc() && end == lane.data() + lane.size() ? n : 0;
}

bool LaneGlide::begin(GameObject& enemy, const std::string& lane) {
    const GameObject* point = lane_point(enemy.scene(), lane);
    auto* mesh = enemy.get_component<platform::MeshRenderer>();
    if (!point || !mesh) return false;
    mesh->sorting_layer = lane;
    target_y = point->position().y;
    moving = true;
    return true;
}

void LaneGlide::step(GameObject& enemy, float dt) {
    if (!moving) return;
    platform::Vec3 p = enemy.position();
    const float left = target_y - p.y;
    const float move = kSpeed * dt;
    if (std::fabs(left) <= move) {
        p.y = target_y;
        moving = false;
    } else {
        p.y += left > 0 ? move : -move;
    }
    enemy.set_position(p);
}

bool arrow_shielder::covers(const GameObject& enemy) const {
    if (!alive(object()) || !same_lane(mesh_lane(enemy), mesh_lane(object()))) return false;
    const float behind = enemy.position().x - object().position().x;
    return behind >= -0.01f && behind <= cover;
}

void enemy_healer::update() {
    if (glow_left_ > 0 && (glow_left_ -= delta_time()) <= 0)
        if (GameObject* g = glow.get()) g->set_active(false);
    if (!alive(object())) return;
    wait_ -= delta_time();
    if (wait_ > 0) return;
    wait_ = rate;
    const platform::Vec3 me = object().position();
    bool healed = false;
    each_shown<charecter_enemy>(scene(), [&](charecter_enemy& other) {
        if (&other.object() == &object() || !alive(other.object())) return;
        const platform::Vec3 p = other.object().position();
        // Squares, not hypot: the C libraries' hypot differs in its last bits between the
        // desktop and the browser, and a recorded battle must replay alike on both.
        const float dx = p.x - me.x;
        const float dy = p.y - me.y;
        if (dx * dx + dy * dy > radius * radius) return;
        healed = other.heal(amount) || healed;
    });
    if (!healed) return;
    heals_ += 1;
    glow_left_ = kGlowSeconds;
    if (GameObject* g = glow.get()) g->set_active(true);
}

void lane_changer::update() {
    if (wait_ > 0) wait_ -= delta_time();
    glide_.step(object(), delta_time());
}

bool lane_changer::try_step() {
    if (wait_ > 0 || glide_.moving || !alive(object())) return false;
    const int here = lane_number(mesh_lane(object()));
    if (here == 0) return false;
    // Up and down by turns, so that a line of soldiers is gone round on both sides.
    const int first = go_up_ ? here - 1 : here + 1;
    const int second = go_up_ ? here + 1 : here - 1;
    for (const int lane : {first, second}) {
        if (lane < 1 || !glide_.begin(object(), std::to_string(lane))) continue;
        go_up_ = !go_up_;
        wait_ = cooldown;
        ++steps_;
        return true;
    }
    return false;
}

void archer_hunter::update() {
    glide_.step(object(), delta_time());
    auto* self = object().get_component<charecter_enemy>();
    if (!self || !alive(object()) || self->IsAttack || glide_.moving) return;
    if (wait_ > 0) {
        wait_ -= delta_time();
        return;
    }
    turn_on_passed_soldier();
    if (self->IsAttack) return;
    // Looked over a few times a second, not every frame.
    wait_ = kLookEvery;
    const float x = object().position().x;
    const int here = lane_number(mesh_lane(object()));
    int best = 0;
    int best_gap = std::numeric_limits<int>::max();
    each_archer(scene(), [&](const arrow_man& a) {
        if (a.object().position().x > x) return;  // behind it already
        const int lane = lane_number(mesh_lane(a.object()));
        const int gap = std::abs(lane - here);
        if (lane != 0 && gap < best_gap) {
            best_gap = gap;
            best = lane;
        }
    });
    if (best == 0 || best == here) return;
    if (glide_.begin(object(), std::to_string(here + (best > here ? 1 : -1)))) wait_ = step_every;
}

void archer_hunter::turn_on_passed_soldier() {
    GameObject* soldier = passing_.get();
    if (!soldier || archer_standing(scene())) return;
    passing_.reset();
    // Still at the soldier's side, in its lane: the archers are gone, so it fights.
    const auto* s = soldier->get_component<swordman>();
    const float apart = std::fabs(soldier->position().x - object().position().x);
    if (s && s->health > 0 && apart < kSideBySide &&
        same_lane(mesh_lane(*soldier), mesh_lane(object())))
        object().get_component<charecter_enemy>()->fight(*soldier);
}

bool arrow_blocked(const GameObject& enemy) {
    bool blocked = false;
    each_shown<arrow_shielder>(
        enemy.scene(), [&](const arrow_shielder& s) { blocked = blocked || s.covers(enemy); });
    return blocked;
}

bool archer_standing(const platform::Scene& scene) {
    bool any = false;
    each_archer(scene, [&](const arrow_man&) { any = true; });
    return any;
}

bool passes_soldier(GameObject& enemy, GameObject& soldier) {
    if (enemy.get_component<castle_raider>()) return true;
    if (const auto* boss = enemy.get_component<enemy_boss>(); boss && boss->charging()) return true;
    if (auto* hunter = enemy.get_component<archer_hunter>();
        hunter && soldier.compare_tag("frinds") && archer_standing(enemy.scene())) {
        hunter->passed(soldier);
        return true;
    }
    if (auto* changer = enemy.get_component<lane_changer>()) return changer->try_step();
    return false;
}

}  // namespace units
