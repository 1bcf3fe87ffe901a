// Every picture, rig, effect and clip that the game's scenes and templates name exists and
// loads, every renderer draws in a sorting layer the game knows, and units draw in their lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "asset_checks.h"
#include "battle/game_manager.h"
#include "game_scenes.h"
#include "platform/audio.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "units/arrow_man.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/swordman.h"

namespace content_test {
namespace {

using nlohmann::json;
using platform::GameObject;

// Paths are relative to the content root. The template tests visit just the files listed here, so
// a new scene file must be added for its templates to be checked.
const char* const kSceneFiles[] = {"scenes/menu.json", "scenes/level.json"};

using SceneAssets = AssetSuite;

// The checks above pass only if the checker notices bad paths: each of these must be refused,
// with a message naming the file.
TEST_F(SceneAssets, TheCheckerRefusesMissingAndMistypedAssets) {
    // The checker returns its complaint as text, and an empty string means the asset loaded. Each
    // case pairs that result with a fragment the message has to contain.
    struct Case {
        const char* what;
        std::string problem;
        const char* named;
    };
    // The checks run while this array is built, before the loop. Several cases use a file of the
    // wrong kind, such as a picture given as a clip, and not just an absent one.
    const Case cases[] = {
        {"missing picture", assets().sprite("hud/no_such_button.svg"), "hud/no_such_button.svg"},
        {"a rig as a picture", assets().sprite("rigs/swordman.rig.json"), "rigs/swordman.rig.json"},
        {"missing rig", assets().rig("rigs/no_such.rig.json"), "rigs/no_such.rig.json"},
        {"a picture as a rig", assets().rig("battle/castle.svg"), "battle/castle.svg"},
        {"an animation the rig lacks", assets().rig("rigs/swordman.rig.json", "no_such_animation"),
         "no_such_animation"},
        {"a rig as an effect", assets().effect("rigs/swordman.rig.json"), "rigs/swordman.rig.json"},
        {"missing clip", assets().clip("sounds/sfx/no_such.ogg"), "sounds/sfx/no_such.ogg"},
        {"a picture as a clip", assets().clip("battle/castle.svg"), "battle/castle.svg"},
        {"text as a clip", assets().clip("README.md"), "README.md"},
        {"empty path", assets().sprite(""), "empty"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.problem, "") << c.what;
        EXPECT_NE(c.problem.find(c.named), std::string::npos) << c.what << ": " << c.problem;
    }
    // The opposite direction: a checker that refused everything would satisfy the loop above, so
    // one good asset each for rig, effect and clip must give an empty string.
    EXPECT_EQ(assets().rig("rigs/swordman.rig.json", "idle"), "");
    EXPECT_EQ(assets().effect("effects/fire.json"), "");
    EXPECT_EQ(assets().clip("sounds/music/menu.ogg"), "");
}

// Builds a scene by hand with two broken components and one good one on a nested object, then pins
// the order and wording of the messages. The parent is there to show that the object is reported
// by its path, "panel/button".
TEST_F(SceneAssets, AProblemNamesTheSceneTheObjectAndTheFile) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    platform::Engine engine(config);
    engine.add_scene("Broken", [](platform::Scene& scene) {
        GameObject& button = scene.create("button", &scene.create("panel"));
        button.add_component<platform::Image>().sprite = "hud/no_such_button.svg";
        button.add_component<platform::AudioSource>().clip = "sounds/ui/no_such_click.ogg";
        button.add_component<platform::SpriteRenderer>().sprite =
            "battle/castle.svg";  // sound: no problem
    });
    engine.load_scene(0);
    const GameObject* button = engine.scene()->find("button");
    ASSERT_TRUE(button);
    std::vector<std::string> problems;
    check_components(*button, "scene 0 \"Broken\"", assets(), problems);
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(problems.size(), 2u) << join(problems);
    // rfind with position 0 can match only at the start of the string, so this is a prefix test:
    // the scene, then the object, then the component, in that order.
    EXPECT_EQ(problems[0].rfind("scene 0 \"Broken\": \"panel/button\": image: ", 0), 0u)
        << problems[0];
    EXPECT_NE(problems[0].find("hud/no_such_button.svg"), std::string::npos) << problems[0];
    EXPECT_EQ(problems[1].rfind("scene 0 \"Broken\": \"panel/button\": clip: ", 0), 0u)
        << problems[1];
    EXPECT_NE(problems[1].find("sounds/ui/no_such_click.ogg"), std::string::npos) << problems[1];
}

// Index 0 and the name Broken give: scene 0 "Broken".
std::string scene_label(platform::Engine& engine, int index) {
    return "scene " + std::to_string(index) + " \"" + engine.scene_name(index) + "\"";
}

// Opens each scene for one frame, then gathers what was logged as well as what the asset checks
// find. Problems pile up across scenes and are asserted once at the end, so one run shows them
// all.
TEST_F(SceneAssets, EveryObjectOfEverySceneNamesAssetsThatLoad) {
    auto engine = game_engine();
    const int count = engine->scene_count();
    ASSERT_GE(count, 2) << "the build list needs the menu and at least one level";
    std::vector<std::string> problems;
    for (int index = 0; index < count; ++index) {
        if (index > 0) engine = game_engine();  // a fresh engine, so each scene's log is its own
        const std::string where = scene_label(*engine, index);
        if (!open_scene(*engine, index)) {
            problems.push_back(where + ": did not open");
            continue;
        }
        for (const std::string& line : logged_problems(*engine))
            problems.push_back(where + ": logged " + line);
        const auto& objects = engine->scene()->objects();
        // A scene can open without complaint and still be nearly empty, which would leave the
        // asset checks little to look at. The floor of 10 objects turns that into a failure.
        if (objects.size() < 10)
            problems.push_back(where + ": holds only " + std::to_string(objects.size()) +
                               " objects");
        for (const GameObject* o : objects) check_components(*o, where, assets(), problems);
    }
    EXPECT_TRUE(problems.empty()) << join(problems);
}

TEST_F(SceneAssets, EveryTemplateNamesAssetsThatLoad) {
    std::vector<std::string> problems;
    size_t templates = 0;
    for (const char* file : kSceneFiles) {
        // Owns the engine that the template pointers lead into, so it has to stay alive until the
        // loops below are done.
        const TemplateScene loaded = load_templates(file);
        problems.insert(problems.end(), loaded.errors.begin(), loaded.errors.end());
        templates += loaded.templates.size();
        for (const GameObject* t : loaded.templates)
            for (const GameObject* o : subtree(*t))
                check_components(*o, std::string("content/") + file + " template", assets(),
                                 problems);
    }
    // Guards against passing with nothing checked. The count is summed over both scene files, so a
    // template file that both of them list counts twice.
    EXPECT_GT(templates, 10u)
        << "the scenes should clone units, arrows, pickups, effects and power-ups";
    EXPECT_TRUE(problems.empty()) << join(problems);
}

// What an asset path in scene data must be opened as, by how it ends.
enum class Kind { None, Sprite, Rig, Effect, Clip };

// Order matters, since a rig also ends in .json and has to be recognised before the effect rule.
// So "rigs/swordman.rig.json" is a Rig and "effects/fire.json" an Effect, while a .json path
// elsewhere is None and is not checked.
Kind kind_of(const std::string& value) {
    auto ends = [&](const char* tail) {
        const std::string t(tail);
        // The strict comparison means that a bare ending such as ".svg", with no name before it,
        // does not count as a path.
        return value.size() > t.size() && value.compare(value.size() - t.size(), t.size(), t) == 0;
    };
    if (ends(".svg") || ends(".png")) return Kind::Sprite;
    if (ends(".rig.json")) return Kind::Rig;
    if (value.rfind("effects/", 0) == 0 && ends(".json")) return Kind::Effect;
    if (ends(".ogg") || ends(".wav")) return Kind::Clip;
    return Kind::None;
}

// Every string of a data file that names an asset, wherever it sits: component values,
// behaviour fields and records alike.
void check_strings(const json& node, const std::string& path, const std::string& file,
                   AssetChecker& assets, std::vector<std::string>& problems, size_t& named) {
    // The path grows with the recursion so that a message can point at the value. For {"objects":
    // [{"sprite": "battle/castle.svg"}]} it goes from "objects" to "objects[0]" to
    // "objects[0].sprite". The two skipped keys are left out at any depth, together with
    // everything under them.
    if (node.is_object()) {
        for (const auto& [key, value] : node.items())
            if (key != "template_files" && key != "comment")
                check_strings(value, path.empty() ? key : path + "." + key, file, assets, problems,
                              named);
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            check_strings(node[i], path + "[" + std::to_string(i) + "]", file, assets, problems,
                          named);
    } else if (node.is_string()) {
        const std::string value = node.get<std::string>();
        std::string why;
        switch (kind_of(value)) {
            case Kind::None:
                // Leaves before the counter, so ordinary text such as object names does not add to
                // named.
                return;
            case Kind::Sprite:
                why = assets.sprite(value);
                break;
            case Kind::Rig:
                why = assets.rig(value);
                break;
            case Kind::Effect:
                why = assets.effect(value);
                break;
            case Kind::Clip:
                why = assets.clip(value);
                break;
        }
        // Counts paths that failed as well, because the total measures how much was looked at and
        // not how much was right.
        ++named;
        if (!why.empty()) problems.push_back(file + ": " + path + ": " + why);
    }
}

// Works on the raw JSON without building a scene, so it also reaches values that the component
// checks do not read. The listing does not go into subfolders, and a folder that is absent makes
// directory_iterator throw, which fails the test.
TEST_F(SceneAssets, EveryAssetPathWrittenInTheDataFilesLoads) {
    std::vector<std::string> problems;
    size_t named = 0;
    for (const char* folder : {"scenes", "templates", "levels"})
        for (const auto& entry : std::filesystem::directory_iterator(content_root() / folder)) {
            if (entry.path().extension() != ".json") continue;
            const std::string file =
                "content/" + std::string(folder) + "/" + entry.path().filename().string();
            std::ifstream in(entry.path(), std::ios::binary);
            const json doc = json::parse(in, nullptr, false);
            // A file that could not be opened ends up here too, since an empty stream parses to a
            // discarded value.
            if (doc.is_discarded()) {
                problems.push_back(file + ": not valid JSON");
                continue;
            }
            check_strings(doc, "", file, assets(), problems, named);
        }
    EXPECT_GT(named, 100u) << "the scenes name far more assets than that";
    EXPECT_TRUE(problems.empty()) << join(problems);
}

void check_layers(const GameObject& o, const std::string& where,
                  std::vector<std::string>& problems) {
    for (const platform::Renderer* r : o.get_components<platform::Renderer>()) {
        const auto& known = platform::kSortingLayers;
        // The layer is compared as an exact string, so different case or a stray space makes it
        // unknown.
        if (std::find(known.begin(), known.end(), r->sorting_layer) == known.end())
            problems.push_back(where + ": \"" + object_path(o) + "\": sorting layer \"" +
                               r->sorting_layer + "\" is none of \"Default\", \"1\" to \"5\"");
    }
}

TEST(SortingLayers, EveryRendererOfEverySceneAndTemplateIsOnAKnownLayer) {
    std::vector<std::string> problems;
    size_t renderers = 0;
    // One engine serves all scenes here, unlike in the asset test, because no log is read and
    // nothing has to be kept apart per scene.
    auto engine = game_engine();
    for (int index = 0; index < engine->scene_count(); ++index) {
        if (!open_scene(*engine, index)) continue;  // reported by the asset test
        for (const GameObject* o : engine->scene()->objects()) {
            renderers += o->get_components<platform::Renderer>().size();
            check_layers(*o, scene_label(*engine, index), problems);
        }
    }
    for (const char* file : kSceneFiles) {
        // Load errors are not looked at in this test; the template asset test reports them for the
        // same files.
        const TemplateScene loaded = load_templates(file);
        for (const GameObject* t : loaded.templates)
            for (const GameObject* o : subtree(*t)) {
                renderers += o->get_components<platform::Renderer>().size();
                check_layers(*o, std::string("content/") + file + " template", problems);
            }
    }
    EXPECT_GT(renderers, 50u);
    EXPECT_TRUE(problems.empty()) << join(problems);
}

// Placement writes a soldier's lane into the first mesh renderer of the clone and the spawner an
// enemy's into the mesh renderer of its root; every unit reads its lane back from its root. So
// the root of every unit template must carry the mesh renderer, and a sword's owner must be it.
TEST(SortingLayers, EveryUnitTemplateCarriesItsLaneRendererOnItsRoot) {
    auto engine = game_engine();
    // Scene 0 is the menu, so 1 is the first level, where both managers are expected.
    ASSERT_TRUE(open_scene(*engine, 1));
    platform::Scene& scene = *engine->scene();
    auto* gm = scene.find_object_of_type<battle::GameManager>();
    auto* waves = scene.find_object_of_type<units::LevelManager>();
    ASSERT_TRUE(gm && waves);
    std::vector<const GameObject*> units;
    std::vector<std::string> problems;
    // A soldier entry without a template is reported, while an empty enemy slot is passed over
    // below. The size checks count slots, so they do not notice an empty one.
    for (const battle::charercters& c : gm->charecter) {
        if (c.friends)
            units.push_back(c.friends.get());
        else
            problems.push_back("GameManager.charecter \"" + c.name_ + "\": no unit template");
    }
    for (const platform::ObjectRef& kind : waves->enemy_kinds)
        if (kind) units.push_back(kind.get());
    EXPECT_EQ(gm->charecter.size(), 6u);
    EXPECT_GE(waves->enemy_kinds.size(), 4u);
    for (const GameObject* unit : units) {
        const std::string at = "template \"" + unit->name() + "\": ";
        const auto* mesh = unit->get_component<platform::MeshRenderer>();
        if (!mesh) {
            problems.push_back(at + "no mesh renderer on its root, so its lane is never set");
            continue;
        }
        // The search through the children has to arrive at the root's own renderer. If it returned
        // another one, placement would write the lane there while the unit went on reading the
        // root's.
        if (unit->get_component_in_children<platform::MeshRenderer>(true) != mesh)
            problems.push_back(
                at + "placement would write the lane into another renderer than the root's");
        if (!unit->get_component<units::swordman>() && !unit->get_component<units::arrow_man>() &&
            !unit->get_component<units::charecter_enemy>())
            problems.push_back(at + "is neither a soldier nor an enemy");
        // Compares pointers, not layer names: a sword that refers to a different renderer on the
        // same layer is still reported.
        for (const GameObject* part : subtree(*unit))
            if (const auto* sword = part->get_component<units::point_sword>())
                if (sword->rendering.get() != mesh)
                    problems.push_back(at + "\"" + object_path(*part) +
                                       "\": point_sword.rendering is not the unit's renderer");
    }
    EXPECT_TRUE(problems.empty()) << join(problems);
}

// A battle as it is played: soldiers placed on tiles of different lanes and the first enemies
// spawned each draw in their lane's layer, the tile's tag or the spawn point's name.
TEST(SortingLayers, UnitsPlacedAndSpawnedInABattleDrawInTheirLane) {
    auto engine = game_engine();
    int level = 0;
    // Looks for the first level without a tutorial. Level 0 is the menu, so it can stand for "not
    // found yet", and the loop ends as soon as level changes.
    for (int index = 1; index < engine->scene_count() && level == 0; ++index) {
        ASSERT_TRUE(open_scene(*engine, index));
        auto* gm = engine->scene()->find_object_of_type<battle::GameManager>();
        if (gm && !gm->Showtutorial) level = index;
    }
    ASSERT_NE(level, 0) << "no level without a tutorial";
    // Opened once more to start the battle from the beginning. The manager is looked up again
    // afterwards, because the pointer found in the loop belongs to the earlier load.
    ASSERT_TRUE(open_scene(*engine, level));
    platform::Scene& scene = *engine->scene();
    auto* gm = scene.find_object_of_type<battle::GameManager>();
    ASSERT_TRUE(gm);
    engine->run_frames(2);

    std::vector<std::string> problems;
    int placed = 0;
    for (size_t i = 0; i < gm->charecter.size(); ++i) {
        battle::charercters& entry = gm->charecter[i];
        platform::Image* bar = entry.bar.get();
        // Spreads the soldiers over five lanes and moves one column on after each round: entry 0
        // goes to tile_1_2, entry 4 to tile_5_2 and entry 5 to tile_1_3.
        const std::string lane = std::to_string(i % 5 + 1);
        GameObject* tile = scene.find("tile_" + lane + "_" + std::to_string(2 + i / 5));
        // The tile must be empty beforehand, because a child on it is what later shows that the
        // tap placed a soldier.
        if (!bar || !tile || tile->child_count() > 0) continue;
        // Refilled for each soldier, so that paying for one does not affect the next. The member
        // is static, so the value is not tied to this engine and remains after the test.
        battle::GameManager::irons = 100000;
        bar->set_fill_amount(0);
        // The bar is tapped first to choose the soldier and the tile second to place it, with two
        // frames after each tap for the game to react.
        if (!engine->tap_ui(bar->object().name())) continue;  // not offered on this level
        engine->run_frames(2);
        engine->tap_world(tile->position().xy());
        engine->run_frames(2);
        if (tile->child_count() == 0) {
            problems.push_back("\"" + entry.name_ + "\" was not placed on \"" + tile->name() +
                               "\"");
            continue;
        }
        ++placed;
        // The tile had no children before the tap, so the first child is the soldier just placed.
        const GameObject* unit = tile->child(0);
        const auto* mesh = unit->get_component<platform::MeshRenderer>();
        if (!mesh || mesh->sorting_layer != tile->tag())
            problems.push_back("soldier \"" + unit->name() + "\" on \"" + tile->name() +
                               "\" draws in layer \"" +
                               (mesh ? mesh->sorting_layer : "(no mesh renderer)") +
                               "\", not its lane \"" + tile->tag() + "\"");
    }
    // Entries can be skipped above without a message, so this floor keeps the test from passing
    // when hardly any soldier was tried.
    EXPECT_GE(placed, 2) << "soldiers could be placed";

    auto* waves = scene.find_object_of_type<units::LevelManager>();
    ASSERT_TRUE(waves);
    std::vector<units::charecter_enemy*> enemies;
    // Waits in game time, at 60 frames to the second, until three enemies are there or 15 seconds
    // have passed after the start of the fight. With a Start_Fight_Time of 20 the limit is (20 +
    // 15) * 60 = 2100 frames.
    for (int frame = 0;
         frame < static_cast<int>((waves->Start_Fight_Time + 15) * 60) && enemies.size() < 3;
         ++frame) {
        engine->run_frames(1);
        // The list is replaced after every frame, so it holds the enemies present after the last
        // one. No frame runs after the loop, so the pointers can be used below.
        enemies = scene.find_objects_of_type<units::charecter_enemy>();
    }
    ASSERT_FALSE(enemies.empty()) << "no enemy came within " << waves->Start_Fight_Time + 15
                                  << " s";
    const GameObject* points = scene.find("spawn_points");
    ASSERT_TRUE(points);
    for (const units::charecter_enemy* e : enemies) {
        const auto* mesh = e->object().get_component<platform::MeshRenderer>();
        // The layer name doubles as the name of a child of spawn_points, so an enemy's lane is
        // right when a point of that name exists and is itself active.
        const GameObject* point = mesh ? points->find_child(mesh->sorting_layer) : nullptr;
        if (!point || !point->active_self())
            problems.push_back("enemy \"" + e->object().name() + "\" draws in layer \"" +
                               (mesh ? mesh->sorting_layer : "(no mesh renderer)") +
                               "\", which is no active spawn point");
    }
    EXPECT_TRUE(problems.empty()) << join(problems);
}

}  // namespace
}  // namespace content_test
