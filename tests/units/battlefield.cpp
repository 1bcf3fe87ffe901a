/*
 * Builds a complete battle from a JSON scene and puts units on it. The constructor patches a
 * test's values into the parsed document first, because the scene callback loads from its own copy
 * of it. That callback also fills the template and error containers, which it shares with the
 * Battlefield. place() and enemy() both copy a template through clone() and then overwrite the
 * copy's fields, so they need the scene to be loaded.
 */
#include "battlefield.h"

#include <fstream>

#include "battle/register.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "units/arrow_man.h"
#include "units/charecter_enemy.h"
#include "units/register.h"
#include "units/swordman.h"

namespace units::testing {

using nlohmann::json;

namespace {

// Returns a pointer into the array itself, so callers edit the document in place. The first match
// wins, and an object without a name is passed over. Callers dereference the result at once, so
// the name has to exist in the scene file.
json* object_named(json& objects, const std::string& name) {
    for (json& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// Replaces whole values in the object's first behaviour. Keys the patch leaves out keep the scene
// file's values, and an empty patch changes nothing.
void merge_fields(json& doc, const std::string& object, const json& patch) {
    json& fields = (*object_named(doc["objects"], object))["behaviours"][0]["fields"];
    for (auto it = patch.begin(); it != patch.end(); ++it) fields[it.key()] = it.value();
}

// The names clone() can look up. A template has to be listed here before a test can place it.
const char* const kTemplates[] = {"arrowman",    "swordman",     "spearman",      "shieldman",
                                  "heavyman",    "darvenor",     "enemy_sword",   "enemy_spear",
                                  "enemy_axe",   "enemy_archer", "enemy_captain", "arrow",
                                  "enemy_arrow", "iron_pickup"};

}  // namespace

Battlefield::Battlefield(BattlefieldSetup setup)
    : types_(std::make_shared<platform::SceneTypes>()),
      templates_(std::make_shared<std::map<std::string, platform::ObjectRef>>()),
      errors_(std::make_shared<std::vector<std::string>>()) {
    battle::register_types(*types_);
    units::register_types(*types_);
    platform::EngineConfig config;
    config.seed = setup.seed;
    config.log_to_stderr = false;
    engine_ = std::make_unique<platform::Engine>(config);

    std::ifstream in(std::string(GAME_SOURCE_ROOT) + "/tests/units/units_scene.json");
    json doc = json::parse(in);
    merge_fields(doc, "LevelManager", setup.level);
    merge_fields(doc, "GameManager", setup.manager);
    for (json& point : (*object_named(doc["objects"], "spawn_points"))["children"]) {
        const std::string name = point["name"];
        // With active_points {"2"}, for example, point "2" stays on and the others are switched
        // off.
        point["active"] = std::find(setup.active_points.begin(), setup.active_points.end(), name) !=
                          setup.active_points.end();
    }
    // The callback captures shared pointers instead of `this`, so it owns a share of what it
    // fills, and a repeated load refreshes the same containers.
    auto types = types_;
    auto templates = templates_;
    auto errors = errors_;
    if (setup.menu_first) engine_->add_scene("Menu", [](platform::Scene& s) { s.create("menu"); });
    engine_->add_scene("Battlefield", [doc, types, templates, errors](platform::Scene& scene) {
        platform::SceneLoader loader(scene, *types);
        platform::SceneLoadResult result = loader.load_json(doc, "tests/units/units_scene.json");
        *errors = result.errors;
        // The references point at objects of the scene just loaded, so they are resolved anew with
        // each load.
        for (const char* name : kTemplates)
            (*templates)[name] = loader.resolve(json{{"template", name}}, nullptr, nullptr);
    });
    engine_->load_scene(setup.menu_first ? 1 : 0);
}

platform::GameObject& Battlefield::clone(const std::string& name, const std::string& lane, float x,
                                         float z) {
    platform::GameObject* original = (*templates_)[name].get();
    platform::GameObject& unit = scene().instantiate(*original, {x, lane_y(lane), z});
    // The sorting layer, not the height, tells which lane a unit belongs to. Tests use this to
    // stand a unit in one lane's row while it still counts as another's.
    if (auto* mesh = unit.get_component<platform::MeshRenderer>()) mesh->sorting_layer = lane;
    return unit;
}

// Friendly units stand at z = 10, enemies at 0. The power applies to a swordman component only;
// for an arrow_man it is ignored.
platform::GameObject& Battlefield::place(const std::string& name, const std::string& lane, float x,
                                         int health, int power) {
    platform::GameObject& unit = clone(name, lane, x, 10);
    if (auto* s = unit.get_component<swordman>()) {
        s->health = health;
        s->power_damage = power;
    }
    if (auto* a = unit.get_component<arrow_man>()) a->health = health;
    return unit;
}

platform::GameObject& Battlefield::enemy(const std::string& kind, const std::string& lane, float x,
                                         int health, float speed, int damage, int iron) {
    platform::GameObject& unit = clone(kind, lane, x, 0);
    // Used without a check, so `kind` must name a template that carries a charecter_enemy.
    auto* e = unit.get_component<charecter_enemy>();
    e->Healths = health;
    e->speed = speed;
    e->power_damage = damage;
    e->Iron_After_Die = iron;
    return unit;
}

}  // namespace units::testing
