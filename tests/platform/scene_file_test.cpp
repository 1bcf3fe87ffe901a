// Scenes built from JSON data: components, behaviour fields, references, templates, button
// actions, and errors that name the file and the place in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene_loader.h"
#include "platform/ui.h"
#include "test_support.h"

using namespace platform;
using nlohmann::json;

namespace {

// Loads scenes from JSON through SceneLoader and checks the live objects, templates, button
// actions and error texts that come out. keeper_types tells the loader how JSON keys map to Keeper
// and Wave members, and build runs a document through the loader inside an engine's scene
// callback. The tests then read the scene and the load result from the returned Built. Three of
// them share kScene, so a change to that document can shift numbers expected in several places.
struct Wave {
    int count = 0;
    std::string lane;
};

struct Keeper : BehaviourOf<Keeper> {
    int iron = 0;
    float speed = 0;
    std::string label;
    ObjectRef panel;
    // Filled in two ways: the manager names a template with {"template": "enemy"}, while the
    // template's own Keeper uses the relative path "./splash".
    ObjectRef splash;
    std::vector<ObjectRef> spawns;
    std::vector<Wave> waves;
    // A typed reference: the JSON gives the path of an object, and what ends up here is that
    // object's Text component.
    Ref<Text> counter;
    int opened = 0;
    // Starts at -1, a value no test passes as an argument, so a call to pick is visible.
    int last_arg = -1;
    void open() { ++opened; }
    void pick(int page) { last_arg = page; }
};

SceneTypes keeper_types() {
    SceneTypes types;
    Fields<Wave> wave;
    SCENE_FIELD(wave, count);
    SCENE_FIELD(wave, lane);
    Fields<Keeper> f;
    SCENE_FIELD(f, iron);
    SCENE_FIELD(f, speed);
    SCENE_FIELD(f, label);
    SCENE_FIELD(f, panel);
    SCENE_FIELD(f, splash);
    SCENE_FIELD(f, spawns);
    SCENE_FIELD(f, counter);
    SCENE_RECORDS(f, waves, wave);
    // f is moved from here, so further fields have to be added above this line.
    auto keeper = types.behaviour("Keeper", std::move(f));
    SCENE_OPERATION(keeper, open);
    SCENE_OPERATION(keeper, pick);
    return types;
}

// The manager comes first yet refers to canvas/pause, canvas/count and the spawn points listed
// after it, so references can only be resolved once the later objects exist. Both Keepers set
// iron, 150 on the manager and 4 in the template, which lets a test tell which data it is reading.
const json kScene = json::parse(R"({
  "templates": [
    {"name": "enemy", "tag": "enemy", "sprite": {"sprite": "units/enemy.svg", "layer": "3", "order": 2},
     "box": {"size": [1.5, 2]},
     "behaviours": [{"type": "Keeper", "fields": {"iron": 4, "splash": "./splash"}}],
     "children": [{"name": "splash", "active": false}]}
  ],
  "objects": [
    {"name": "manager", "position": [1, 2, 0],
     "behaviours": [{"type": "Keeper", "fields": {
        "iron": 150, "speed": 2.5, "label": "آهن",
        "panel": "canvas/pause", "splash": {"template": "enemy"},
        "spawns": [{"find": "1"}, {"find": "2"}],
        "counter": "canvas/count",
        "waves": [{"count": 3, "lane": "2"}, {"count": 5, "lane": "4"}]}}]},
    {"name": "spawns", "children": [{"name": "1", "position": [9, 1, 0]}, {"name": "2", "position": [9, 3, 0]}]},
    {"name": "canvas", "canvas": {}, "rect": {"stretch": 0}, "children": [
      {"name": "pause", "active": false, "rect": {"stretch": 0}, "image": {"color": "#00000080"}},
      {"name": "count", "rect": {"anchor": [0.5, 1], "pos": [0, -40], "size": [300, 60]},
       "text": {"text": "0", "size": 40, "align": "center"}},
      {"name": "btn_open", "rect": {"anchor": [0.5, 0.5], "pos": [0, 0], "size": [200, 100]}, "image": {},
       "button": {"on_click": [{"target": "manager", "call": "open"}, {"target": "manager", "call": "pick", "arg": 3},
                               {"show": "canvas/pause"}]}}
    ]}
  ]
})");

// Keeps the engine alive beside the result, because the scene and the raw pointers the tests take
// from it belong to that engine.
struct Built {
    std::unique_ptr<Engine> engine;
    SceneLoadResult result;
};

// The callback borrows types and b by reference, so it is valid only while build runs. A test must
// not load this scene again later.
Built build(const json& document) {
    Built b;
    SceneTypes types = keeper_types();
    b.engine = platform::testing::engine_with_scene([&](Scene& s) {
        SceneLoader loader(s, types);
        b.result = loader.load_json(document, "test.json");
    });
    return b;
}

}  // namespace

TEST(SceneFile, BehaviourFieldsReferencesAndRecordsAreFilled) {
    Built b = build(kScene);
    // Stops the test on a failed load, since the lines below dereference objects that may then be
    // missing.
    ASSERT_TRUE(b.result.ok()) << b.result.message();
    Scene& s = *b.engine->scene();
    auto* k = s.find("manager")->get_component<Keeper>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->iron, 150);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->label, "آهن");
    EXPECT_EQ(k->panel->name(), "pause") << "a path reaches hidden objects too";
    // The field holds the template itself, not a clone made from it.
    EXPECT_TRUE(k->splash->is_template());
    ASSERT_EQ(k->spawns.size(), 2u);
    // Index 1 comes from {"find": "2"}, the child placed at [9, 3, 0], hence y = 3.
    EXPECT_FLOAT_EQ(k->spawns[1]->position().y, 3.0f);
    // Compares addresses: the reference must be the very Text on the count object, not an equal
    // copy.
    EXPECT_EQ(k->counter.get(), s.find("count")->get_component<Text>());
    ASSERT_EQ(k->waves.size(), 2u);
    EXPECT_EQ(k->waves[1].count, 5);
    EXPECT_EQ(k->waves[1].lane, "4");
    EXPECT_FLOAT_EQ(s.find("manager")->position().x, 1.0f);
}

TEST(SceneFile, TemplatesCloneWithComponentsAndInnerReferencesRepointed) {
    Built b = build(kScene);
    ASSERT_TRUE(b.result.ok()) << b.result.message();
    Scene& s = *b.engine->scene();
    // The template is reached through the manager's resolved splash field, so this test also
    // depends on template references working.
    GameObject* tmpl = s.find("manager")->get_component<Keeper>()->splash.get();
    GameObject& a = s.instantiate(*tmpl, {4, 1, 0});
    // With a second clone, a reference wrongly shared between clones would show up, because each
    // splash must have its own clone as parent.
    GameObject& c = s.instantiate(*tmpl, {6, 1, 0});
    auto* ka = a.get_component<Keeper>();
    // 4 is the template's value; 150 would mean the manager's fields had leaked in.
    EXPECT_EQ(ka->iron, 4);
    ASSERT_TRUE(ka->splash);
    EXPECT_EQ(ka->splash->parent(), &a) << "./splash points into the clone, not the template";
    EXPECT_EQ(c.get_component<Keeper>()->splash->parent(), &c);
    auto* sprite = a.get_component<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sorting_layer, "3");
    EXPECT_EQ(sprite->sorting_order, 2);
    EXPECT_EQ(a.tag(), "enemy");
    auto* box = a.get_component<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->size.y, 2.0f);
}

TEST(SceneFile, ButtonActionsCallOperationsWithArgumentsAndShowPanels) {
    Built b = build(kScene);
    ASSERT_TRUE(b.result.ok()) << b.result.message();
    Scene& s = *b.engine->scene();
    auto* k = s.find("manager")->get_component<Keeper>();
    b.engine->run_frames(1);
    ASSERT_TRUE(b.engine->tap_ui("btn_open"));
    b.engine->run_frames(3);
    // Three frames pass after the tap, and the count must still be 1, so the action does not
    // repeat from frame to frame.
    EXPECT_EQ(k->opened, 1);
    EXPECT_EQ(k->last_arg, 3);
    // The pause panel starts inactive, so this check has meaning only as long as find by name
    // passes over inactive objects.
    EXPECT_NE(s.find("pause"), nullptr) << "the panel is shown";
}

// Each document holds one fault, and the expected text is the JSON path to it with indices from
// zero: a bad order on the second object gives objects[1].sprite.order.
TEST(SceneFile, ErrorsNameTheFileAndPathAndKeepWhatCouldBeBuilt) {
    struct Case {
        const char* document;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "a", "behaviours": [{"type": "Nobody"}]}]})",
         "objects[0].behaviours[0]"},
        {R"({"objects": [{"name": "a", "behaviours": [{"type": "Keeper", "fields": {"iron": "many"}}]}]})",
         "objects[0].behaviours[0].fields.iron"},
        {R"({"objects": [{"name": "a", "behaviours": [{"type": "Keeper", "fields": {"panel": "no/such"}}]}]})",
         "objects[0].behaviours[0].fields.panel"},
        {R"({"objects": [{"name": "a"}, {"name": "b", "sprite": {"order": "top"}}]})",
         "objects[1].sprite.order:"},
    };
    for (const Case& c : cases) {
        Built b = build(json::parse(c.document));
        ASSERT_FALSE(b.result.ok()) << c.document;
        EXPECT_NE(b.result.message().find("test.json"), std::string::npos) << b.result.message();
        EXPECT_NE(b.result.message().find(c.expected), std::string::npos) << b.result.message();
        // In the first three cases the fault sits on "a" itself, so an object must survive a
        // behaviour or field that fails to load.
        EXPECT_NE(b.engine->scene()->find("a"), nullptr) << "the rest of the scene is still built";
    }
}

TEST(SceneFile, TemplateFilesAreSharedAndAMissingFileIsReported) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("scene_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "templates" / "units.json")
        << R"({"templates": [{"name": "arrow", "tag": "arrow", "circle": {"radius": 0.25}}]})";
    std::ofstream(dir / "level.json") << R"({"template_files": ["templates/units.json"],
        "objects": [{"name": "m", "behaviours": [{"type": "Keeper", "fields": {"splash": {"template": "arrow"}}}]}]})";
    SceneTypes types = keeper_types();
    // Declared outside the callback so both results can be checked after the scene is built.
    SceneLoadResult good, missing;
    EngineConfig config = platform::testing::quiet_config();
    config.content_dir = dir;  // template files are named from the content folder
    auto engine = std::make_unique<Engine>(config);
    engine->add_scene("Test", [&](Scene& s) {
        SceneLoader loader(s, types);
        good = loader.load_file(dir / "level.json");
        // A second loader on the same scene gives the missing file its own result, leaving good
        // untouched.
        SceneLoader other(s, types);
        missing = other.load_file(dir / "absent.json");
    });
    engine->load_scene(0);
    EXPECT_TRUE(good.ok()) << good.message();
    auto* k = engine->scene()->find("m")->get_component<Keeper>();
    ASSERT_TRUE(k->splash);
    EXPECT_EQ(k->splash->tag(), "arrow");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("absent.json"), std::string::npos) << missing.message();
    std::filesystem::remove_all(dir);
}
