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
#include "units/unit_parts.h"

namespace units {

using platform::GameObject;

namespace {

// How long a healer's glow stays up after it heals.
constexpr float kGlowSeconds = 0.6f;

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

// The living friendly archers.
std::vector<arrow_man*> archers(const platform::Scene& scene) {
    std::vector<arrow_man*> out;
    for (arrow_man* a : scene.find_objects_of_type<arrow_man>())
        if (a->health > 0 && a->object().compare_tag("frinds_arrow")) out.push_back(a);
    return out;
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
    for (charecter_enemy* other : scene().find_objects_of_type<charecter_enemy>()) {
        if (&other->object() == &object() || !alive(other->object())) continue;
        const platform::Vec3 p = other->object().position();
        if (std::hypot(p.x - me.x, p.y - me.y) > radius) continue;
        healed = other->heal(amount) || healed;
    }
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
    const std::vector<arrow_man*> standing = archers(scene());
    const std::string& mine = mesh_lane(object());
    const float x = object().position().x;
    const int here = lane_number(mine);
    int best = 0;
    int best_gap = std::numeric_limits<int>::max();
    for (arrow_man* a : standing) {
        if (a->object().position().x > x) continue;  // behind it already
        const int lane = lane_number(mesh_lane(a->object()));
        if (lane == 0) continue;
        const int gap = std::abs(lane - here);
        if (gap < best_gap) {
            best_gap = gap;
            best = lane;
        }
    }
    if (best == 0 || best == here) return;
    if (glide_.begin(object(), std::to_string(here + (best > here ? 1 : -1)))) wait_ = step_every;
}

bool arrow_blocked(const GameObject& enemy) {
    for (const arrow_shielder* s : enemy.scene().find_objects_of_type<arrow_shielder>())
        if (s->covers(enemy)) return true;
    return false;
}

bool archer_standing(const platform::Scene& scene) {
    return !archers(scene).empty();
}

bool passes_soldier(GameObject& enemy, const GameObject& soldier) {
    if (enemy.get_component<castle_raider>()) return true;
    if (const auto* boss = enemy.get_component<enemy_boss>(); boss && boss->charging()) return true;
    if (enemy.get_component<archer_hunter>() && soldier.compare_tag("frinds") &&
        archer_standing(enemy.scene()))
        return true;
    if (auto* changer = enemy.get_component<lane_changer>()) return changer->try_step();
    return false;
}

}  // namespace units
