// The game's scenes as the game builds them, and the templates each scene file holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace content_test {

// An engine with the game's build list (menu at 0, then every level), a quiet log and a
// fresh data folder.
std::unique_ptr<platform::Engine> game_engine();

// Makes scene `index` the active one and runs a frame; false when it did not become active.
bool open_scene(platform::Engine& engine, int index);

// The warnings and errors among the engine's recent log lines.
std::vector<std::string> logged_problems(platform::Engine& engine);

// A scene file of content/ loaded with the game's types, with every template it can clone (its
// own and those of its template files) kept at hand. Templates are stored objects that are
// never shown or found, so they are looked up here by name as scene data names them.
struct TemplateScene {
    std::unique_ptr<platform::Engine> engine;
    std::vector<const platform::GameObject*> templates;
    std::vector<std::string> errors;  // the loader's and the look-up's complaints
};
TemplateScene load_templates(const std::string& scene_file);

}  // namespace content_test
