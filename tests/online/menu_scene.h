// A menu scene holding only what the backend connection touches: the display-name panel with
// its input, confirm and close buttons and refusal text, the three pack items and the pop-up,
// and `backendManager`.
// Built from scene data through online::register_types, as the game's own menu is.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "online/register.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace online::testing {

// Builds a small two-root scene as a JSON document in memory and loads it into a scene the caller
// supplies. The flags of Shown choose which objects start active: menu_document passes them on as
// the active value of each box, and build_menu hands the finished document to the scene loader.
// The two roots are tied together by plain strings, since button targets name the backend object
// and the backend's fields hold slash-separated paths into the canvas. Renaming an object
// therefore means changing the matching strings as well.
struct Shown {
    bool panel = false;
    bool packoffone = false;
    bool popup = false;
    bool limited1 = false;
    bool limited2 = false;
};

// Gives every object the same centred 200 by 80 rectangle and white image, so a caller states only
// what differs.
inline nlohmann::json box(const char* name, bool active,
                          nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json o{{"name", name},
                     {"active", active},
                     {"rect", {{"anchor", {0.5, 0.5}}, {"pos", {0, 0}}, {"size", {200, 80}}}},
                     {"image", {{"color", "#ffffffff"}}}};
    // update replaces whole top-level keys and does not merge inside them. An extra "rect" must
    // therefore bring its anchor, pos and size together; giving only a size would lose the other
    // two.
    o.update(extra);
    return o;
}

inline nlohmann::json menu_document(const Shown& at_start) {
    using nlohmann::json;
    json panel = box("panel_displayname", at_start.panel);
    // The first three children go through box and start active, so they depend on the panel's own
    // flag to be hidden. name_problem is written out by hand and has neither an image nor an
    // active key.
    panel["children"] = json::array({
        box("Displaynamee", true,
            {{"input", {{"limit", 24}}},
             {"rect", {{"anchor", {0.5, 0.5}}, {"pos", {0, 100}}, {"size", {600, 80}}}}}),
        box("btn_confirm_name", true,
            {{"button",
              {{"on_click",
                json::array({{{"target", "backend"}, {"call", "SubmitDisplayname"}}})}}},
             {"rect", {{"anchor", {0.5, 0.5}}, {"pos", {0, -100}}, {"size", {300, 80}}}}}),
        box("btn_close_name", true,
            {{"button",
              {{"on_click", json::array({{{"target", "backend"}, {"call", "CloseDisplayname"}}})}}},
             {"rect", {{"anchor", {1, 1}}, {"pos", {-30, -30}}, {"size", {50, 50}}}}}),
        {{"name", "name_problem"},
         {"rect", {{"anchor", {0.5, 0.5}}, {"pos", {0, -20}}, {"size", {600, 60}}}},
         {"text", {{"text", ""}}}},
    });
    json canvas{
        {"name", "Canvas"},
        {"canvas", {{"sort", 0}}},
        {"rect", {{"stretch", 0}}},
        {"children",
         json::array(
             {panel,
              box("packoffone", at_start.packoffone,
                  {{"rect", {{"anchor", {0.1, 0.1}}, {"pos", {0, 0}}, {"size", {50, 50}}}}}),
              box("popup_packoff", at_start.popup,
                  {{"rect", {{"anchor", {0.2, 0.1}}, {"pos", {0, 0}}, {"size", {50, 50}}}}}),
              box("pack_Limited1", at_start.limited1,
                  {{"rect", {{"anchor", {0.3, 0.1}}, {"pos", {0, 0}}, {"size", {50, 50}}}}}),
              box("pack_Limited2", at_start.limited2,
                  {{"rect", {{"anchor", {0.4, 0.1}}, {"pos", {0, 0}}, {"size", {50, 50}}}}})})}};
    // The backend is a root beside the canvas, so its paths start from "Canvas" and not from its
    // own place in the tree.
    json backend{{"name", "backend"},
                 {"behaviours",
                  json::array({{{"type", "backendManager"},
                                {"fields",
                                 {{"Displaynamee", "Canvas/panel_displayname/Displaynamee"},
                                  {"panel_displayname", "Canvas/panel_displayname"},
                                  {"packoffone", "Canvas/packoffone"},
                                  {"pack_Limited1", "Canvas/pack_Limited1"},
                                  {"pack_Limited2", "Canvas/pack_Limited2"},
                                  {"popup_packoff", "Canvas/popup_packoff"},
                                  {"name_problem", "Canvas/panel_displayname/name_problem"}}}}})}};
    return json{{"objects", json::array({canvas, backend})}};
}

inline void build_menu(platform::Scene& scene, const Shown& at_start) {
    platform::SceneTypes types;
    // The document names backendManager only as a string, so the type has to be registered before
    // the load.
    online::register_types(types);
    platform::SceneLoader loader(scene, types);
    const auto result = loader.load_json(menu_document(at_start), "test menu");
    // A failed load marks the test as failed but still returns to the caller, which carries on
    // with whatever the scene then holds.
    EXPECT_TRUE(result.ok()) << result.message();
}

}  // namespace online::testing
