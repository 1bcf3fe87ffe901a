// The strict scene loader: every unknown key, wrong type, unknown name or layer and dangling
// reference is reported with its file and JSON path in one run, and no malformed input crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics_layers.h"
#include "platform/scene_loader.h"
#include "platform/ui.h"
#include "test_support.h"

using namespace platform;
using nlohmann::json;

namespace {

// Feeds documents to the scene loader and checks the errors it hands back. A document goes through
// load_text, or through TempContent and load_file, into load, which runs the loader inside the
// build of a scene and returns the engine and the result together. Smith is the behaviour the
// documents name, and smith_types declares what they may say about it. Most checks look for a
// piece of the message with mentions; the tests with a thousand typos and with a template file
// also count the errors and match them from their first character.
struct Smith : BehaviourOf<Smith> {
    int iron = 0;
    float rate = 1;
    ObjectRef panel;
    uint32_t hits = 0;
    int picked = 0;
    void pick(int page) { picked = page; }
};

// Declares one physics layer and one behaviour type. The field table is filled first and then
// moved into the behaviour, so a field or range added after that move would not reach it.
SceneTypes smith_types() {
    SceneTypes types;
    // The declared spelling is "frinds". The cases below use "frinsd", "frinds_" and "enmy" as
    // unknown names because they differ from it.
    types.physics_layer("frinds");
    Fields<Smith> f;
    SCENE_FIELD(f, iron);
    SCENE_FIELD(f, rate);
    SCENE_FIELD(f, panel);
    // Read from a list of layer names, not from a number: in ["frinds", "enmy"] the second name is
    // reported at hits[1].
    SCENE_MASK(f, hits);
    // Values outside 0.5 to 8 are refused, so both 1e-22 and 65536 are errors, while the default
    // of 1 lies inside.
    f.range("rate", 0.5, 8, "a smith slower or faster than this breaks the economy");
    auto smith = types.behaviour("Smith", std::move(f));
    // The operation takes an int, which is why a button action calling it with "two" is told that
    // it takes a whole number.
    SCENE_OPERATION(smith, pick);
    return types;
}

// Keeps the engine alive beside the result, so that a test can still look at the layers and
// objects a refused document left behind.
struct Loaded {
    std::unique_ptr<Engine> engine;
    SceneLoadResult result;
};

// Runs the given loader call in a fresh engine, so no layer or object from one document can affect
// the next.
Loaded load(const std::function<SceneLoadResult(SceneLoader&)>& run,
            const std::filesystem::path& content_dir = {}) {
    Loaded out;
    SceneTypes types = smith_types();
    EngineConfig config = platform::testing::quiet_config();
    // An empty path leaves the folder that quiet_config chose. The test with a template file
    // passes its temporary folder instead.
    if (!content_dir.empty()) config.content_dir = content_dir;
    out.engine = std::make_unique<Engine>(config);
    // The callback captures types, run and out by reference. They last only as long as this
    // function, so the scene must not be built again through the returned engine.
    out.engine->add_scene("Test", [&](Scene& s) {
        SceneLoader loader(s, types);
        out.result = run(loader);
    });
    // The build happens within this call, so out.result is filled before the return.
    out.engine->load_scene(0);
    return out;
}

// The text must be well-formed JSON, since json::parse throws otherwise. Parsing also leaves one
// value for a repeated key, so that fault can only be tested through load_file. The name "t.json"
// stands in for the file in the messages.
Loaded load_text(const std::string& text) {
    return load([&](SceneLoader& loader) { return loader.load_json(json::parse(text), "t.json"); });
}

// A folder under the temporary directory, removed with the fixture.
struct TempContent {
    // The process id keeps two runs at the same time apart. Within one process the name is the
    // same each time, so only one TempContent may live at once.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("scene_strict_test_" + std::to_string(::getpid()));
    // Makes the parent folder along the way. write makes no folders, so a name may lie directly in
    // dir or under templates.
    TempContent() { std::filesystem::create_directories(dir / "templates"); }
    ~TempContent() { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader opens the file.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// A plain substring search: the end of a message, such as a hint after the expected words, is left
// unchecked.
bool mentions(const SceneLoadResult& r, const std::string& text) {
    return r.message().find(text) != std::string::npos;
}

}  // namespace

// Each case has one fault and gets its own load, so an error from one case cannot satisfy the
// check of another.
TEST(StrictSceneLoader, EachKindOfFaultIsReportedWithItsPathAndTheFileIsRefused) {
    struct Case {
        const char* object;  // the second object of the scene; the first is {"name": "a"}
        const char* expected;
    };
    // An unknown key directly on an object is reported at the object, as with "spirte" at
    // objects[1]. Inside a component the path goes on to the key itself, as with
    // objects[1].sprite.szie. List entries add their index, as in on_click[0].
    const Case cases[] = {
        {R"({"name": "b", "spirte": {}})",
         "objects[1]: unknown field \"spirte\" (did you mean \"sprite\"?)"},
        {R"({"name": "b", "sprite": {"szie": [1, 1]}})", "objects[1].sprite.szie: unknown field"},
        {R"({"name": "b", "image": {"fill": "horizonal"}})",
         "objects[1].image.fill: unknown name \"horizonal\""},
        {R"({"name": "b", "text": {"align": "rigth"}})",
         "objects[1].text.align: unknown name \"rigth\""},
        {R"({"name": "b", "text": {"key": "no.such_key"}})", "objects[1].text.key: no text"},
        {R"({"name": "b", "layer": "frinsd"})",
         "objects[1].layer: unknown physics layer \"frinsd\""},
        {R"({"name": "b", "sprite": {"layer": "6"}})",
         "objects[1].sprite.layer: unknown name \"6\""},
        {R"({"name": "b", "box": {"size": [1, "2"]}})", "objects[1].box.size: expected [x, y]"},
        {R"({"name": "b", "behaviours": [{"type": "Smith", "fields": {"irn": 3}}]})",
         "objects[1].behaviours[0].fields.irn: unknown field \"irn\" (did you mean \"iron\"?)"},
        {R"({"name": "b", "behaviours": [{"type": "Smiht"}]})",
         "objects[1].behaviours[0]: unknown behaviour type \"Smiht\" (did you mean \"Smith\"?)"},
        {R"({"name": "b", "behaviours": [{"type": "Smith", "fields": {"panel": "a/gone"}}]})",
         "objects[1].behaviours[0].fields.panel: no object at \"a/gone\""},
        {R"({"name": "b", "behaviours": [{"type": "Smith", "fields": {"hits": ["frinds", "enmy"]}}]})",
         "objects[1].behaviours[0].fields.hits[1]: unknown physics layer \"enmy\""},
        {R"({"name": "b", "button": {"on_click": [{"call": "pick", "arg": "two"}]}})",
         "objects[1].button.on_click[0].arg: Smith.pick takes whole number"},
        {R"({"name": "b", "button": {"on_click": [{"load_scene": "Mneu"}]}})",
         "objects[1].button.on_click[0].load_scene: no scene named \"Mneu\""},
        {R"({"name": "b", "button": {"on_click": [{"show": "a", "targte": "a"}]}})",
         "objects[1].button.on_click[0].targte: unknown field"},
        {R"({"name": "b", "behaviours": [{"type": "Smith", "fields": {"rate": 1e-22}}]})",
         "objects[1].behaviours[0].fields.rate: out of its range 0.5 to 8"},
        {R"({"name": "b", "behaviours": [{"type": "Smith", "fields": {"rate": 65536}}]})",
         "objects[1].behaviours[0].fields.rate: out of its range 0.5 to 8"},
    };
    for (const Case& c : cases) {
        // Puts the case second in the list, giving {"objects": [{"name": "a"}, {"name": "b",
        // ...}]}. The first object is also the target that the "show" action can find.
        Loaded l = load_text(std::string(R"({"objects": [{"name": "a"}, )") + c.object + "]}");
        EXPECT_FALSE(l.result.ok()) << c.object;
        EXPECT_TRUE(mentions(l.result, std::string("t.json: ") + c.expected)) << c.object << "\n"
                                                                              << l.result.message();
    }
}

// Looking up a wrong name must not create it: a registry that added layers on demand would give
// "frinsd" an index, and the typo would pass unnoticed.
TEST(StrictSceneLoader, AMisspelledLayerRegistersNoNewLayer) {
    Loaded l = load_text(
        R"({"objects": [{"name": "a", "layer": "frinds"}, {"name": "b", "layer": "frinsd"}]})");
    EXPECT_FALSE(l.result.ok());
    PhysicsLayers& layers = l.engine->physics_layers();
    EXPECT_GE(layers.find("frinds"), 0) << "a declared layer is registered when it is named";
    EXPECT_LT(layers.find("frinsd"), 0);
    // The result of find is used without a check, so this also needs the object to be built in
    // spite of its bad layer.
    EXPECT_EQ(l.engine->scene()->find("b")->layer(), 0) << "the object stays on the default layer";
}

// Inputs of the wrong shape that once crashed the loader (uncaught type errors, a button
// whose component failed to load) or would overflow a conversion.
TEST(StrictSceneLoader, MalformedShapesAreErrorsNotCrashes) {
    struct Case {
        const char* document;
        const char* expected;
    };
    // Here a case is the whole document, so paths begin at objects[0]. Three numbers test
    // conversions: 1e300 does not fit a float, 1099511627776 (2 to the 40th) does not fit a 32-bit
    // int, and -1e200 fails as "out of range" before the declared range of 0.5 to 8 is mentioned.
    const Case cases[] = {
        {R"([1, 2])", "t.json: expected an object at the top"},
        {R"({"objects": 7})", "t.json: objects: expected a list"},
        {R"({"templates": {}, "objects": []})", "t.json: templates: expected a list"},
        {R"({"templates": [{"name": "e"}, {"name": "e"}]})",
         "t.json: templates[1].name: a template named \"e\" is already listed"},
        {R"({"template_files": [5]})", "t.json: template_files[0]: expected a file name"},
        {R"({"objects": [5]})", "t.json: objects[0]: an object needs a \"name\""},
        {R"({"objects": [{"name": "b", "sprite": 5}]})", "objects[0].sprite: expected an object"},
        {R"({"objects": [{"name": "b", "image": {"fill_amount": "x"}, "button": {"on_click": [{"show": "b"}]}}]})",
         "objects[0].image.fill_amount: expected a number"},
        {R"({"objects": [{"name": "b", "button": {"on_click": 5}}]})",
         "objects[0].button.on_click: expected a list of actions"},
        {R"({"objects": [{"name": "b", "button": {"on_click": [5, {"call": 3}]}}]})",
         "objects[0].button.on_click[0]: expected an action object"},
        {R"({"objects": [{"name": "b", "button": "x"}]})", "objects[0].button: expected an object"},
        {R"({"objects": [{"name": "b", "children": 3}]})", "objects[0].children: expected a list"},
        {R"({"objects": [{"name": "b", "behaviours": {}}]})",
         "objects[0].behaviours: expected a list"},
        {R"({"objects": [{"name": "b", "behaviours": [5]}]})",
         "objects[0].behaviours[0]: expected"},
        {R"({"objects": [{"name": "b", "behaviours": [{"type": "Smith", "fields": []}]}]})",
         "objects[0].behaviours[0].fields: expected an object"},
        {R"({"objects": [{"name": "b", "behaviours": [{"type": 4}]}]})",
         "objects[0].behaviours[0].type: expected a text"},
        {R"({"objects": [{"name": "b", "position": [1e300, 0]}]})",
         "objects[0].position: expected [x, y, z]"},
        {R"({"objects": [{"name": "b", "behaviours": [{"type": "Smith", "fields": {"iron": 1099511627776}}]}]})",
         "objects[0].behaviours[0].fields.iron: out of range"},
        {R"({"objects": [{"name": "b", "behaviours": [{"type": "Smith", "fields": {"rate": -1e200}}]}]})",
         "objects[0].behaviours[0].fields.rate: out of range"},
        {R"({"objects": [{"name": "b", "rect": {"stretch": "x"}}]})",
         "objects[0].rect.stretch: expected a number"},
        {R"({"objects": [{"name": "b", "animator": {"clips": [{"keys": [[1]]}]}}]})",
         "objects[0].animator.clips[0].keys[0]: expected [t, sx, sy]"},
        {R"({"objects": [{"name": "b", "animator": {"clips": 4}}]})",
         "objects[0].animator.clips: expected a list of objects"},
        {R"({"objects": [{"name": "b", "slider": {"fill": 4, "value": "full"}}]})",
         "objects[0].slider.fill: expected a path"},
    };
    for (const Case& c : cases) {
        // Returning from this call is part of the check, since an exception that left the loader
        // would end the test at this case.
        Loaded l = load_text(c.document);
        EXPECT_FALSE(l.result.ok()) << c.document;
        EXPECT_TRUE(mentions(l.result, c.expected)) << c.document << "\n" << l.result.message();
    }
}

TEST(StrictSceneLoader, AThousandTyposAreAllReportedInOneRunWithTheirPaths) {
    // Five kinds of typo, round robin, one per object.
    const std::vector<std::pair<std::string, std::string>> kinds{
        {R"("sprtie": {})", ": unknown field \"sprtie\""},
        {R"("image": {"fill": "verticle"})", ".image.fill: unknown name \"verticle\""},
        {R"("layer": "frinds_")", ".layer: unknown physics layer \"frinds_\""},
        {R"("behaviours": [{"type": "Smith", "fields": {"iorn": 1}}])",
         ".behaviours[0].fields.iorn: unknown field"},
        {R"("text": {"valign": "midle"})", ".text.valign: unknown name \"midle\""},
    };
    // With five kinds in turn, each kind occurs 200 times.
    const int count = 1000;
    std::string text = R"({"objects": [)";
    // Object 7 takes kind 7 % 5 = 2 and becomes {"name": "o7", "layer": "frinds_"}, with a comma
    // before it because it is not the first.
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + R"({"name": "o)" + std::to_string(i) + R"(", )" +
                kinds[static_cast<size_t>(i) % kinds.size()].first + "}";
    text += "]}";
    TempContent content;
    content.write("typos.json", text);
    Loaded l =
        load([&](SceneLoader& loader) { return loader.load_file(content.dir / "typos.json"); });
    // The exact count shows both that the list is not cut short and that no typo causes a second
    // error. It stops the test here, before a thousand searches that could fail one by one.
    ASSERT_EQ(l.result.errors.size(), static_cast<size_t>(count)) << "one error per typo";
    // Behaviour fields are read in a second pass, so the errors are matched by their text.
    const std::set<std::string> errors(l.result.errors.begin(), l.result.errors.end());
    for (int i = 0; i < count; ++i) {
        // For i = 3 this ends in "typos.json: objects[3].behaviours[0].fields.iorn: unknown
        // field". The closing bracket keeps objects[1] from matching objects[10].
        const std::string expected = (content.dir / "typos.json").string() + ": objects[" +
                                     std::to_string(i) + "]" +
                                     kinds[static_cast<size_t>(i) % kinds.size()].second;
        // A string that begins with expected sorts at or just after it, so the first entry not
        // less than expected is the only one to test. rfind with position 0 looks for the text at
        // the very start.
        auto it = errors.lower_bound(expected);
        EXPECT_TRUE(it != errors.end() && it->rfind(expected, 0) == 0) << expected;
    }
}

TEST(StrictSceneLoader, DeepNestingAndTemplateFileFaultsNameTheirOwnFile) {
    TempContent content;
    // The brackets nest 100000 deep, far beyond the 64 allowed, under a key named "comment". The
    // limit has to act while reading, as a reader that recursed without one could exhaust the
    // stack.
    content.write("deep.json", R"({"objects": [{"name": "a", "comment": )" +
                                   std::string(100000, '[') + std::string(100000, ']') + "}]}");
    content.write(
        "templates/units.json",
        R"({"templates": [{"name": "enemy", "behaviours": [{"type": "Smith", "fields": {"irn": 1}}]}]})");
    // The level has no fault of its own, so its single error must come from the template file it
    // names.
    content.write("level.json",
                  R"({"template_files": ["templates/units.json"], "objects": [{"name": "a"}]})");
    Loaded deep =
        load([&](SceneLoader& loader) { return loader.load_file(content.dir / "deep.json"); },
             content.dir);
    EXPECT_TRUE(mentions(deep.result, "deep.json: nested deeper than 64 levels"))
        << deep.result.message();
    Loaded level =
        load([&](SceneLoader& loader) { return loader.load_file(content.dir / "level.json"); },
             content.dir);
    // Stops the test when the list is empty, because errors[0] is read next.
    ASSERT_EQ(level.result.errors.size(), 1u) << level.result.message();
    // The message must start with the template file's name, written from "content/", and not with
    // level.json, which was the file asked for.
    EXPECT_EQ(
        level.result.errors[0].rfind(
            "content/templates/units.json: templates[0].behaviours[0].fields.irn: unknown field",
            0),
        0u)
        << level.result.errors[0];
}

TEST(StrictSceneLoader, AKeyGivenTwiceIsRefusedWithBothLines) {
    TempContent content;
    content.write("twice.json",
                  "{\"objects\": [\n  {\"name\": \"a\",\n   \"layer\": \"frinds\",\n"
                  "   \"layer\": \"frinds\"}\n]}");
    Loaded l =
        load([&](SceneLoader& loader) { return loader.load_file(content.dir / "twice.json"); });
    EXPECT_FALSE(l.result.ok());
    EXPECT_TRUE(mentions(l.result,
                         "twice.json: the key \"layer\" is given twice in one object, on line 3 "
                         "and on line 4"))
        << l.result.message();
    // The same key in two different objects is no fault.
    content.write("apart.json", R"({"objects": [{"name": "a"}, {"name": "b"}]})");
    EXPECT_TRUE(load([&](SceneLoader& loader) {
                    return loader.load_file(content.dir / "apart.json");
                }).result.ok());
}

// The quoted name is cut to its first 40 characters and followed by its full size in bytes.
TEST(StrictSceneLoader, AHugeUnknownNameIsQuotedAsAShortExcerpt) {
    const std::string name(1'000'000, 'x');
    Loaded l =
        load_text(R"({"objects": [{"name": "a", "behaviours": [{"type": ")" + name + R"("}]}]})");
    EXPECT_FALSE(l.result.ok());
    EXPECT_TRUE(mentions(
        l.result, "unknown behaviour type \"" + std::string(40, 'x') + "\"... (1000000 bytes)"))
        << l.result.message().substr(0, 300);
    // Covers the whole message, so the name must not slip in at full length elsewhere, for
    // instance in the path or a hint.
    EXPECT_LT(l.result.message().size(), 400u);
}
