#include "battle/level_scene.h"

#include <fstream>

#include "platform/engine.h"
#include "platform/physics_layers.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "units/level_file.h"

namespace battle {

using nlohmann::json;

namespace {

// Shown in a scene whose files could not be used: tells the player, then returns to the menu.
class level_load_failure : public platform::BehaviourOf<level_load_failure> {
  public:
    std::string message;
    void awake() override {
        engine().notices().push_back(engine().strings().get("battle.level_broken") + "\n" +
                                     message);
        engine().clock().set_time_scale(1);
        engine().load_scene(0);
    }
};

json* find_object(json& objects, const std::string& name) {
    if (!objects.is_array()) return nullptr;
    for (json& o : objects)
        if (o.is_object() && o.value("name", "") == name) return &o;
    return nullptr;
}

json* behaviour_fields(json& object, const std::string& type) {
    if (!object.contains("behaviours")) return nullptr;
    for (json& b : object["behaviours"])
        if (b.value("type", "") == type) {
            if (!b.contains("fields")) b["fields"] = json::object();
            return &b["fields"];
        }
    return nullptr;
}

bool read_file(const std::filesystem::path& path, json& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out = json::parse(in, nullptr, false);
    return true;
}

void fail(platform::Scene& scene, const std::string& message) {
    scene.engine().log().error(message);
    for (platform::GameObject* o : scene.roots()) o->set_active(false);
    scene.create("level_error").add_component<level_load_failure>().message = message;
}

}  // namespace

bool apply_level_values(json& scene_doc, const units::LevelFile& level,
                        const std::string& level_source, const platform::Engine& engine,
                        std::string& error) {
    json* manager = find_object(scene_doc["objects"], "GameManager");
    json* fields = manager ? behaviour_fields(*manager, "GameManager") : nullptr;
    json* points = find_object(scene_doc["objects"], "spawn_points");
    if (!fields || !points || !points->contains("children")) {
        error = std::string("content/") + kLevelSceneFile +
                ": needs the objects \"GameManager\" and \"spawn_points\"";
        return false;
    }
    // A value left out of the level file (read as 0) keeps the scene's default.
    if (level.battle.getIrons_user > 0) (*fields)["getIrons_user"] = level.battle.getIrons_user;
    if (level.battle.Health_Castle > 0) (*fields)["Health_Castle"] = level.battle.Health_Castle;
    json pages = json::array();
    for (size_t i = 0; i < level.battle.Description.size(); ++i) {
        const std::string& key = level.battle.Description[i];
        if (!engine.strings().has(key)) {
            error = level_source + ": battle.Description[" + std::to_string(i) + "]: no text \"" +
                    key + "\" in strings.fa.txt";
            return false;
        }
        pages.push_back(engine.strings().get(key));
    }
    // A tutorial without pages would end inside the manager's creation step, before the spawner
    // and the blacksmith start by themselves, and so start the waves and deliveries twice.
    (*fields)["Showtutorial"] = level.battle.Showtutorial && !pages.empty();
    (*fields)["Description"] = pages;
    for (json& point : (*points)["children"]) {
        bool on = false;
        for (const std::string& lane : level.active_lanes)
            on = on || point.value("name", "") == lane;
        point["active"] = on;
    }
    return true;
}

void build_level_scene(platform::Scene& scene, const platform::SceneTypes& types) {
    platform::Engine& engine = scene.engine();
    const std::string scene_source = std::string("content/") + kLevelSceneFile;
    json doc;
    if (!read_file(engine.content_path(kLevelSceneFile), doc))
        return fail(scene, scene_source + ": the file could not be read");
    if (doc.is_discarded()) return fail(scene, scene_source + ": not valid JSON");

    const std::string level_rel = units::level_file_name("levels", scene.build_index());
    const std::string level_source = "content/" + level_rel;
    units::LevelFileResult level =
        units::load_level_file(engine.content_path(level_rel), level_source);
    if (!level.ok()) return fail(scene, level.error);
    std::string error;
    if (!apply_level_values(doc, *level.level, level_source, engine, error))
        return fail(scene, error);

    platform::SceneLoader loader(scene, types);
    platform::SceneLoadResult result = loader.load_json(doc, scene_source);
    if (!result.ok()) fail(scene, result.message());
}

void set_battle_layers(platform::PhysicsLayers& layers) {
    const char* all[] = {"Default", "tiles", "zones",  "powerups", "frinds",
                         "blades",  "enemy", "arrows", "pickups"};
    for (const char* a : all)
        for (const char* b : all) layers.set_collide(layers.index(a), layers.index(b), false);
    auto meet = [&](const char* a, std::initializer_list<const char*> others) {
        for (const char* b : others) layers.set_collide(layers.index(a), layers.index(b), true);
    };
    meet("enemy", {"frinds", "blades", "arrows", "powerups", "zones", "Default"});
    meet("arrows", {"frinds", "zones", "Default"});
    meet("powerups", {"zones"});
    meet("frinds", {"Default"});
    meet("zones", {"Default"});
    meet("Default", {"Default"});
}

void add_level_scenes(platform::Engine& engine, std::shared_ptr<const platform::SceneTypes> types,
                      int count, std::function<void(platform::Scene&)> extend) {
    set_battle_layers(engine.physics_layers());
    for (int level = 1; level <= count; ++level)
        engine.add_scene("Level" + std::to_string(level), [types, extend](platform::Scene& scene) {
            build_level_scene(scene, *types);
            if (extend) extend(scene);
        });
}

}  // namespace battle
