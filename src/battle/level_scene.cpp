// Building a level scene from content/scenes/level.json with that level's values.
#include "battle/level_scene.h"

#include <fstream>
#include <iterator>

#include "battle/register.h"
#include "platform/data/json_read.h"
#include "platform/engine.h"
#include "platform/physics_layers.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "progress/campaign.h"
#include "units/level_file.h"
#include "units/register.h"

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
        // A paused or sped-up battle may have left another time scale, so it is set back before
        // the menu loads.
        engine().clock().set_time_scale(1);
        engine().load_scene(0);
    }
};

// The scene document is only walked here; its own faults are the scene loader's to report,
// so whatever shape it has, nothing below throws.
bool text_is(const json& object, const char* key, const std::string& text) {
    // A node of another shape, a missing key or a value that is not a string counts as no match.
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == text;
}

// Looks at top-level objects only, unlike find_in_objects in level_offer.cpp; an object moved
// under a parent in the scene is no longer found here.
json* find_object(json& doc, const std::string& name) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return nullptr;
    for (json& o : doc["objects"])
        if (text_is(o, "name", name)) return &o;
    return nullptr;
}

// Returns the fields of the first behaviour of that type, for the caller to write into. Missing
// fields are created empty, while fields of another kind give null. The object must be a JSON
// object, as find_object's results are.
json* behaviour_fields(json& object, const std::string& type) {
    if (!object.contains("behaviours") || !object["behaviours"].is_array()) return nullptr;
    for (json& b : object["behaviours"])
        if (text_is(b, "type", type)) {
            if (!b.contains("fields")) b["fields"] = json::object();
            return b["fields"].is_object() ? &b["fields"] : nullptr;
        }
    return nullptr;
}

void fail(platform::Scene& scene, const std::string& message) {
    scene.engine().log().error(message);
    // The roots are switched off before level_error is created; the other way round, the object
    // that tells the player would be switched off too.
    for (platform::GameObject* o : scene.roots()) o->set_active(false);
    scene.create("level_error").add_component<level_load_failure>().message = message;
}

std::string more_in_log(size_t count) {
    return count == 0 ? std::string() : " (+" + std::to_string(count) + " in the log)";
}

// Every picture named `from` anywhere in the objects becomes `to`.
void replace_sprites(json& node, const std::string& from, const std::string& to) {
    // Only a string under the key "sprite" that equals the name in full is replaced. Other values
    // are searched further, and plain numbers or texts end the descent.
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            if (key == "sprite" && value.is_string() && value.get<std::string>() == from)
                value = to;
            else
                replace_sprites(value, from, to);
        }
    } else if (node.is_array()) {
        for (json& item : node) replace_sprites(item, from, to);
    }
}

}  // namespace

// The document is changed only after the chapter list has been read and parsed. A false return
// leaves it untouched, which lets the caller log the error and go on with the scene's own look.
bool apply_chapter_look(json& scene_doc, int32_t level, const platform::Engine& engine,
                        std::string& error) {
    const std::string source = std::string("content/") + kChaptersFile;
    std::ifstream in(engine.content_path(kChaptersFile), std::ios::binary);
    if (!in) {
        error = source + ": the file is missing or cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    progress::ChaptersResult chapters = progress::parse_chapters(text, source);
    if (!chapters.ok()) {
        error = chapters.error;
        return false;
    }
    const int index = progress::chapter_of(chapters.value, level);
    if (index < 0) return true;  // a level past the chapters keeps the scene's own look
    // The pairs run one after another over the whole tree, so a pair a to b followed by b to c
    // turns a into c.
    for (const auto& [from, to] : chapters.value[static_cast<size_t>(index)].sprites)
        replace_sprites(scene_doc["objects"], from, to);
    return true;
}

bool apply_level_values(json& scene_doc, const units::LevelFile& level,
                        const std::string& level_source, const platform::Engine& engine,
                        std::string& error) {
    json* manager = find_object(scene_doc, "GameManager");
    json* fields = manager ? behaviour_fields(*manager, "GameManager") : nullptr;
    json* points = find_object(scene_doc, "spawn_points");
    // Both objects are checked before the first write. They have to be top-level objects of the
    // scene, since find_object does not search children.
    if (!fields || !points || !points->contains("children") || !(*points)["children"].is_array()) {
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
        // The level file holds text keys, and the pages get the texts themselves. An unknown key
        // refuses the level; iron and castle health may already be written by then, but the caller
        // drops the document on failure.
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
        if (!point.is_object()) continue;  // the scene loader reports it
        // The level decides for each point, whatever the scene file says: a point named in
        // active_lanes is on, any other is off, and an empty list switches them all off. A lane
        // that matches no point has no effect.
        bool on = false;
        for (const std::string& lane : level.active_lanes) on = on || text_is(point, "name", lane);
        point["active"] = on;
    }
    return true;
}

void build_level_scene(platform::Scene& scene, const platform::SceneTypes& types) {
    platform::Engine& engine = scene.engine();
    // The relative path finds the file, and the form with "content/" in front is for error
    // messages.
    const std::string level_rel = units::level_file_name("levels", scene.build_index());
    const std::string level_source = "content/" + level_rel;
    units::LevelFileResult level =
        units::load_level_file(engine.content_path(level_rel), level_source);
    if (!level.ok()) return fail(scene, level.error);
    build_level_scene_from(scene, types,
                           {.level = level.value,
                            .source = level_source,
                            .file = {},
                            .look_level = scene.build_index()});
}

// The level's changes are made in the JSON document before the loader creates any object. An error
// in the values, the offer or the level file's holder therefore ends in fail without a half-built
// battle. The look comes last, and its failure is only logged.
void build_level_scene_from(platform::Scene& scene, const platform::SceneTypes& types,
                            const GivenLevel& given) {
    platform::Engine& engine = scene.engine();
    const std::string scene_source = std::string("content/") + kLevelSceneFile;
    platform::JsonRead read =
        platform::read_json_file(engine.content_path(kLevelSceneFile), scene_source);
    if (!read.ok()) return fail(scene, read.error);
    json& doc = read.value;
    std::string error;
    if (!apply_level_values(doc, given.level, given.source, engine, error))
        return fail(scene, error);
    if (!apply_level_offer(doc, given.level, given.source, error)) return fail(scene, error);
    // build_level_scene passes an empty file, which leaves the LevelManager's own level_file field
    // alone. A caller with another level file names it here, so that the field matches the level
    // given.
    if (!given.file.empty()) {
        json* holder = find_object(doc, "LevelManager");
        json* fields = holder ? behaviour_fields(*holder, "LevelManager") : nullptr;
        if (!fields) return fail(scene, scene_source + ": needs the object \"LevelManager\"");
        (*fields)["level_file"] = given.file;
    }
    // A broken chapter list costs the level its chapter's look, not the battle.
    std::string look_error;
    if (!apply_chapter_look(doc, given.look_level, engine, look_error))
        engine.log().error(look_error);

    platform::SceneLoader loader(scene, types);
    platform::SceneLoadResult result = loader.load_json(doc, scene_source);
    if (result.ok()) return;
    // Every fault goes to the log; the player reads the first and how many more there are.
    for (size_t i = 1; i < result.errors.size(); ++i) engine.log().error(result.errors[i]);
    // With three errors, the loop above logs the second and third, fail logs the first, and the
    // player reads the first with " (+2 in the log)".
    fail(scene, result.errors.front() + more_in_log(result.errors.size() - 1));
}

void set_battle_layers(platform::PhysicsLayers& layers) {
    // Each pair of these layers is switched off first and the wanted ones are switched on after,
    // so the order matters. A name added to either array collides with nothing until a meet call
    // lists it.
    std::vector<const char*> all{"Default"};
    all.insert(all.end(), std::begin(kBattleLayers), std::end(kBattleLayers));
    all.insert(all.end(), std::begin(units::kUnitLayers), std::end(units::kUnitLayers));
    for (const char* a : all)
        for (const char* b : all) layers.set_collide(layers.index(a), layers.index(b), false);
    // A pair is listed once, under one of its two layers: "frinds" meets "enemy" through the
    // enemy's line, not its own. Check both names before taking a pair to be off.
    auto meet = [&](const char* a, std::initializer_list<const char*> others) {
        for (const char* b : others) layers.set_collide(layers.index(a), layers.index(b), true);
    };
    meet("enemy", {"frinds", "blades", "arrows", "powerups", "zones", "Default"});
    meet("arrows", {"frinds", "zones", "Default"});
    // Enemy arrows fly through the enemies' own crowd: they meet only what they can hit.
    meet("enemy_arrows", {"frinds", "zones", "Default"});
    // Power-ups also meet the enemies, through the enemy's line above. Soldiers and "Default" are
    // in neither list, so power-ups pass through them.
    meet("powerups", {"zones"});
    meet("frinds", {"Default"});
    meet("zones", {"Default"});
    meet("Default", {"Default"});
}

void add_level_scenes(platform::Engine& engine,
                      const std::shared_ptr<const platform::SceneTypes>& types, int count,
                      const std::function<void(platform::Scene&)>& extend) {
    set_battle_layers(engine.physics_layers());
    // Numbering starts at 1 because scene 0 is the menu. build_level_scene goes by the build index
    // and not by this name, so "Level1" has to stand at index 1.
    for (int level = 1; level <= count; ++level)
        engine.add_scene("Level" + std::to_string(level), [types, extend](platform::Scene& scene) {
            // The builder holds its own copies of types and extend, the first keeping the scene
            // types alive for as long as the scene is registered.
            build_level_scene(scene, *types);
            // This runs after a failed build too, since fail returns normally. An extend function
            // must cope with a scene that holds level_error and switched-off roots instead of a
            // battle.
            if (extend) extend(scene);
        });
}

}  // namespace battle
