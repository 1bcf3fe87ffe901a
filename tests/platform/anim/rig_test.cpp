// Loading rig files: a good file read field by field, and a table of faulty files.
#include "platform/anim/rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {
namespace {

using nlohmann::json;

// Checks that rigs load into the expected fields and that faulty ones are refused with a message a
// rig's author can act on. The arm rig is read from disk with load_rig; the other documents are
// built in memory and handed to parse_rig with a file name that must reappear in the message.
// Fault tests start from good_rig, which must itself load, and break one thing at a time, either
// in the JSON tree or in its dumped text. Errors about a field read as file name, field path, then
// complaint, separated by colons.
const std::string kArmRig =
    std::string(GAME_SOURCE_ROOT) + "/tests/platform/anim/data/arm.rig.json";

TEST(RigLoading, ReadsBonesPartsAndAnimationsWithTheirDefaults) {
    const RigLoadResult loaded = load_rig(kArmRig);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const Rig& rig = loaded.value;
    EXPECT_EQ(rig.name, "arm");

    ASSERT_EQ(rig.bones.size(), 3u);
    EXPECT_EQ(rig.bones[0].parent, -1);
    EXPECT_EQ(rig.bones[1].parent, 0);
    EXPECT_EQ(rig.bones[2].parent, 1);
    EXPECT_EQ(rig.bones[1].scale, (Vec2{2, 1}));
    EXPECT_EQ(rig.bones[2].scale, (Vec2{1, 1}));
    EXPECT_EQ(rig.bones[2].rotation, 90.0f);

    ASSERT_EQ(rig.parts.size(), 3u);
    const RigPart& shadow = rig.parts[2];
    EXPECT_EQ(shadow.bone, 0);
    EXPECT_EQ(shadow.position, (Vec2{0, 0}));
    EXPECT_EQ(shadow.pivot, (Vec2{0.5f, 0}));
    EXPECT_TRUE(shadow.tint);
    EXPECT_FALSE(rig.parts[1].tint);
    // Ascending order; sleeve and shadow tie at 2 and keep their file order.
    EXPECT_EQ(rig.draw_order, (std::vector<int>{1, 0, 2}));

    const Animation* wave = rig.find_animation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->duration, 1.0f);
    ASSERT_EQ(wave->bones.size(), 2u);
    // The order of the animated bones is not assumed: this picks the timeline for bone index 1,
    // whichever of the two places it has. The size check above keeps both indexes valid.
    const BoneTimeline& arm = wave->bones[0].bone == 1 ? wave->bones[0] : wave->bones[1];
    ASSERT_EQ(arm.rotate.size(), 2u);
    EXPECT_EQ(arm.rotate[0].ease, Ease::Linear);
    EXPECT_EQ(arm.rotate[1].ease, Ease::InQuad);
    ASSERT_EQ(wave->events.size(), 2u);
    EXPECT_EQ(wave->events[0].name, "grip");  // kept in time order
    EXPECT_EQ(rig.find_animation("grow")->duration, 0.8f);
    // Lookup is case-sensitive, and an unknown name gives null rather than an error.
    EXPECT_EQ(rig.find_animation("Wave"), nullptr);
}

TEST(RigLoading, MissingFileIsReportedWithItsPath) {
    const RigLoadResult loaded = load_rig("/nonexistent/knight.rig.json");
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error.find("/nonexistent/knight.rig.json"), std::string::npos) << loaded.error;
}

TEST(RigLoading, TextThatIsNotJsonIsReportedWithItsPosition) {
    const RigLoadResult loaded = parse_rig("{\"name\": \"x\",\n \"bones\": [}", "broken.rig.json");
    EXPECT_FALSE(loaded.ok());
    // rfind with start position 0 can only match at index 0, so this is a "starts with" test. The
    // same idiom is used for the other messages below.
    EXPECT_EQ(loaded.error.rfind("broken.rig.json: not valid JSON", 0), 0u) << loaded.error;
    EXPECT_NE(loaded.error.find("line 2"), std::string::npos) << loaded.error;
}

// Declared ahead of its definition because the next test already calls it.
json good_rig();

// Text that once crashed the reader: a number beyond double's range (the one cause behind
// hundreds of fuzzer crashes), and nesting deep enough to overflow the stack.
TEST(RigLoading, NumbersBeyondRangeAndDeepNestingAreErrors) {
    // dump() without arguments writes compact text with no space after colons, which is the
    // spelling the search strings below rely on.
    const std::string good = good_rig().dump();
    // If the untouched document did not load, the cases below could fail to parse for a reason
    // other than their own fault.
    ASSERT_TRUE(parse_rig(good, "r.rig.json").ok()) << parse_rig(good, "r.rig.json").error;
    // One text edit: the first occurrence of from is replaced by to, and the error must start with
    // expected. Editing text rather than the tree allows numbers that a json value could not hold.
    struct Case {
        std::string from, to, expected;
    };
    // The size of the number decides which stage refuses it. 1e400 does not fit a double, so the
    // JSON parser itself rejects it; 1e300 does fit, gets through the parser and is refused by the
    // check on the width field. 18446744073709551615 is the largest unsigned 64-bit value, so it
    // too parses and then fails as an order. In the last case the extra "x" key reopens a list, so
    // that the rest of the original parts list still closes properly and depth is the only fault.
    const Case cases[] = {
        {"\"y\":0.9", "\"y\":1e400", "r.rig.json: not valid JSON"},
        {"\"duration\":1.2", "\"duration\":-1e400", "r.rig.json: not valid JSON"},
        {"\"width\":0.8", "\"width\":1e300", "r.rig.json: parts[0].width: is out of range"},
        {"\"order\":3", "\"order\":18446744073709551615",
         "r.rig.json: parts[0].order: is out of range"},
        {"\"parts\":[",
         "\"parts\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"x\":[",
         "r.rig.json: nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Stops when the example no longer contains the snippet; replace would throw
        // std::out_of_range if given npos as its position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        const RigLoadResult loaded = parse_rig(text, "r.rig.json");
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error.rfind(c.expected, 0), 0u) << loaded.error;
    }
}

// The example rig of the artists' format description.
json good_rig() {
    // Parsed anew on each call, so a caller may damage its copy without affecting the next one.
    // The fault table addresses entries by position: bones[1] is body, bones[2] is arm_r, and
    // parts[0] is torso. Reordering or renaming them here means changing the table as well.
    return json::parse(R"({
      "name": "swordman",
      "bones": [
        {"name": "root",  "parent": null,   "x": 0, "y": 0,   "rotation": 0, "scale": [1, 1]},
        {"name": "body",  "parent": "root", "x": 0, "y": 0.9, "rotation": 0},
        {"name": "arm_r", "parent": "body", "x": 0.2, "y": 0.5, "rotation": -10}
      ],
      "parts": [
        {"name": "torso", "bone": "body", "image": "units/swordman/torso.svg",
         "x": 0, "y": 0.2, "rotation": 0, "width": 0.8, "height": 1.0, "pivot": [0.5, 0.5],
         "order": 3, "tint": true}
      ],
      "animations": {
        "idle": {
          "duration": 1.2,
          "bones": {
            "body":  {"rotate": [{"t": 0, "v": 0}, {"t": 0.6, "v": 3, "ease": "inOutSine"},
                                 {"t": 1.2, "v": 0, "ease": "inOutSine"}],
                      "translate": [{"t": 0, "x": 0, "y": 0}, {"t": 0.6, "x": 0, "y": 0.05},
                                    {"t": 1.2, "x": 0, "y": 0}],
                      "scale": [{"t": 0, "x": 1, "y": 1}]},
            "arm_r": {"rotate": [{"t": 0, "v": 0}, {"t": 0.3, "v": -80, "ease": "outBack"}]}
          },
          "parts": {
            "torso": {"alpha": [{"t": 0, "v": 1}],
                      "image": [{"t": 0, "v": "units/swordman/torso.svg"}]}
          }
        }
      }
    })");
}

TEST(RigLoading, TheFormatsOwnExampleLoads) {
    const RigLoadResult loaded = parse_rig(good_rig().dump(), "swordman.rig.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    // Only body and arm_r have timelines; root is in the rig but is not animated, so it is not
    // counted.
    EXPECT_EQ(loaded.value.find_animation("idle")->bones.size(), 2u);
}

// One row of the fault table. spoil edits a fresh copy of the good document in place through its
// reference; field must match the whole path in the message, while message may be just a part of
// the complaint.
struct BadRig {
    const char* what;
    std::function<void(json&)> spoil;
    const char* field;    // where the message must point
    const char* message;  // what it must say
};

// Returns a reference into the document, so edits made through it reach the text that is parsed.
// Indexing a json object with a missing key inserts a null there, so a mistyped key would add an
// entry instead of failing.
json& idle(json& rig) {
    return rig["animations"]["idle"];
}
// The body's rotate keys stand at 0, 0.6 and 1.2 s. Moving key 2 to 0.5 therefore puts it before
// key 1, and the error is expected at key 2, the later one in the list.
json& body_rotate(json& rig) {
    return idle(rig)["bones"]["body"]["rotate"];
}

TEST(RigLoading, FaultyFilesNameTheFileAndTheField) {
    // Some rows depend on where the fault is noticed. Swapping bones 1 and 2 puts arm_r at index
    // 1, before its parent body, so the error is at bones[1].parent; a bone naming itself fails
    // the same way, as it is not listed before itself. 1e39 is above the largest float, about
    // 3.4e38, and 1LL << 40 is above a 32-bit int. An unknown bone or part in an animation is
    // reported at the enclosing object with the name in the message, but an unknown timeline has
    // its name in the path.
    const BadRig cases[] = {
        {"top level is a list", [](json& r) { r = json::array(); }, "(top level)",
         "must be an object"},
        {"no name", [](json& r) { r.erase("name"); }, "name", "missing"},
        {"no bones", [](json& r) { r.erase("bones"); }, "bones", "missing"},
        {"no bones listed", [](json& r) { r["bones"] = json::array(); }, "bones",
         "at least one bone"},
        {"bone without name", [](json& r) { r["bones"][1].erase("name"); }, "bones[1].name",
         "missing"},
        {"bone listed twice", [](json& r) { r["bones"][2]["name"] = "body"; }, "bones[2].name",
         "listed twice"},
        {"misspelt parent", [](json& r) { r["bones"][2]["parent"] = "bdy"; }, "bones[2].parent",
         "unknown bone \"bdy\""},
        {"parent listed after child", [](json& r) { std::swap(r["bones"][1], r["bones"][2]); },
         "bones[1].parent", "\"body\" must be listed before its children"},
        {"bone is its own parent", [](json& r) { r["bones"][1]["parent"] = "body"; },
         "bones[1].parent", "listed before"},
        {"parent is a number", [](json& r) { r["bones"][1]["parent"] = 0; }, "bones[1].parent",
         "bone name or null"},
        {"position as text", [](json& r) { r["bones"][0]["x"] = "0"; }, "bones[0].x",
         "must be a number"},
        {"scale with one value", [](json& r) { r["bones"][0]["scale"] = json::array({1}); },
         "bones[0].scale", "pair of numbers"},
        {"number too large", [](json& r) { r["bones"][1]["y"] = 1e39; }, "bones[1].y",
         "out of range"},
        {"part on unknown bone", [](json& r) { r["parts"][0]["bone"] = "chest"; }, "parts[0].bone",
         "unknown bone \"chest\""},
        {"part listed twice", [](json& r) { r["parts"].push_back(r["parts"][0]); }, "parts[1].name",
         "listed twice"},
        {"part without width", [](json& r) { r["parts"][0].erase("width"); }, "parts[0].width",
         "missing"},
        {"negative height", [](json& r) { r["parts"][0]["height"] = -1; }, "parts[0].height",
         "negative"},
        {"image outside assets", [](json& r) { r["parts"][0]["image"] = "../../secret.png"; },
         "parts[0].image", "under assets/"},
        {"absolute image path", [](json& r) { r["parts"][0]["image"] = "/tmp/torso.svg"; },
         "parts[0].image", "under assets/"},
        {"image of another kind", [](json& r) { r["parts"][0]["image"] = "units/torso.jpg"; },
         "parts[0].image", ".svg or .png"},
        {"fractional order", [](json& r) { r["parts"][0]["order"] = 1.5; }, "parts[0].order",
         "whole number"},
        {"order too large", [](json& r) { r["parts"][0]["order"] = 1LL << 40; }, "parts[0].order",
         "out of range"},
        {"tint as text", [](json& r) { r["parts"][0]["tint"] = "yes"; }, "parts[0].tint",
         "true or false"},
        {"no animations", [](json& r) { r.erase("animations"); }, "animations", "missing"},
        {"animation without duration", [](json& r) { idle(r).erase("duration"); },
         "animations.idle.duration", "missing"},
        {"negative duration", [](json& r) { idle(r)["duration"] = -1; }, "animations.idle.duration",
         "negative"},
        {"animated bone unknown",
         [](json& r) { idle(r)["bones"]["arm"] = idle(r)["bones"]["arm_r"]; },
         "animations.idle.bones", "unknown bone \"arm\""},
        {"animated part unknown", [](json& r) { idle(r)["parts"]["head"] = json::object(); },
         "animations.idle.parts", "unknown part \"head\""},
        {"unknown bone timeline",
         [](json& r) { idle(r)["bones"]["body"]["rotation"] = json::array(); },
         "animations.idle.bones.body.rotation", "unknown timeline"},
        {"unknown part timeline",
         [](json& r) { idle(r)["parts"]["torso"]["color"] = json::array(); },
         "animations.idle.parts.torso.color", "unknown timeline"},
        {"key without time", [](json& r) { body_rotate(r)[1].erase("t"); },
         "animations.idle.bones.body.rotate[1].t", "missing"},
        {"key without value", [](json& r) { body_rotate(r)[2].erase("v"); },
         "animations.idle.bones.body.rotate[2].v", "missing"},
        {"translate key without y",
         [](json& r) { idle(r)["bones"]["body"]["translate"][1].erase("y"); },
         "animations.idle.bones.body.translate[1].y", "missing"},
        {"keys out of order", [](json& r) { body_rotate(r)[2]["t"] = 0.5; },
         "animations.idle.bones.body.rotate[2].t", "time order"},
        {"misspelt ease", [](json& r) { body_rotate(r)[1]["ease"] = "inOutSnie"; },
         "animations.idle.bones.body.rotate[1].ease", "unknown easing \"inOutSnie\""},
        {"ease as number", [](json& r) { body_rotate(r)[1]["ease"] = 3; },
         "animations.idle.bones.body.rotate[1].ease", "easing name"},
        {"alpha above one", [](json& r) { idle(r)["parts"]["torso"]["alpha"][0]["v"] = 1.5; },
         "animations.idle.parts.torso.alpha[0].v", "between 0 and 1"},
        {"swapped image outside assets",
         [](json& r) { idle(r)["parts"]["torso"]["image"][0]["v"] = "/etc/face.png"; },
         "animations.idle.parts.torso.image[0].v", "under assets/"},
        {"event without name", [](json& r) { idle(r)["events"] = json::parse(R"([{"t": 0.4}])"); },
         "animations.idle.events[0].name", "missing"},
    };
    for (const BadRig& c : cases) {
        // The rows share the same assertion lines, so this label is what tells which row failed.
        SCOPED_TRACE(c.what);
        // A new document for each row keeps the fault of one row out of the next.
        json doc = good_rig();
        c.spoil(doc);
        const RigLoadResult loaded = parse_rig(doc.dump(), "rigs/swordman.rig.json");
        // Being fatal, this ends the whole test at the first row that loads, and the rows after it
        // are not tried. The two checks below let the loop go on.
        ASSERT_FALSE(loaded.ok());
        // For the row "number too large" this gives "rigs/swordman.rig.json: bones[1].y: ". The
        // closing colon makes the path match in full: an error at bones[1].name would not pass for
        // one at bones.
        const std::string prefix = std::string("rigs/swordman.rig.json: ") + c.field + ": ";
        EXPECT_EQ(loaded.error.rfind(prefix, 0), 0u) << loaded.error;
        EXPECT_NE(loaded.error.find(c.message), std::string::npos) << loaded.error;
    }
}

}  // namespace
}  // namespace platform
