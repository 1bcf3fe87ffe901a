// Building a level scene: one scene file (content/scenes/level.json) serves every level; the
// level's own data file supplies what differs per level.
//
//     auto types = std::make_shared<platform::SceneTypes>();
//     battle::register_types(*types);
//     units::register_types(*types);
//     battle::add_level_scenes(engine, types, 20);   // build indices 1 to 20
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {
class Engine;
class Scene;
class SceneTypes;
class PhysicsLayers;
}  // namespace platform

namespace units {
struct LevelFile;
}

namespace battle {

inline constexpr const char* kLevelSceneFile = "scenes/level.json";
inline constexpr const char* kChaptersFile = "chapters.json";

// Writes the level's battle values (starting iron, castle default, tutorial pages, active
// spawn points) into the scene document. Tutorial pages are keys of the strings file and are
// replaced by their Persian texts. Errors name the file and the field.
bool apply_level_values(nlohmann::json& scene_doc, const units::LevelFile& level,
                        const std::string& level_source, const platform::Engine& engine,
                        std::string& error);

// Takes the cards and power-ups the level does not offer off the bars (the offered ones close
// up) and adds the level's challenge to the battle manager's object. A level without an offer
// keeps every card. Errors name the level file and the field.
bool apply_level_offer(nlohmann::json& scene_doc, const units::LevelFile& level,
                       const std::string& level_source, std::string& error);

// Gives the scene document the look of the chapter that holds `level` (content/chapters.json):
// each picture the chapter replaces is swapped wherever the scene names it. False with an
// error naming the file when the chapter list cannot be used; the document is then unchanged.
bool apply_chapter_look(nlohmann::json& scene_doc, int32_t level, const platform::Engine& engine,
                        std::string& error);

// Builds the level of `scene`'s build index. A broken scene or level file leaves an empty
// scene that tells the player what is wrong and goes back to the menu; nothing is stored.
void build_level_scene(platform::Scene& scene, const platform::SceneTypes& types);

// A level that is not one of the level files (the daily challenge).
struct GivenLevel {
    const units::LevelFile& level;
    std::string source;  // how errors name it
    // Where the scene's LevelManager reads the same level (an absolute path).
    std::string file;
    int32_t look_level = 1;  // the chapter whose look the battlefield takes
};
void build_level_scene_from(platform::Scene& scene, const platform::SceneTypes& types,
                            const GivenLevel& given);

// Which physics layers of the battle meet: enemies meet soldiers, blades, arrows, power-ups and
// the contact zones; enemies never meet enemies, nor soldiers soldiers; tiles and pickups meet
// nothing (they are found by point queries). Engine-wide; add_level_scenes applies it.
void set_battle_layers(platform::PhysicsLayers& layers);

// Adds the levels 1..count to the build list (the menu must already be scene 0). `extend`, when
// given, adds to each level scene once it is built.
void add_level_scenes(platform::Engine& engine,
                      const std::shared_ptr<const platform::SceneTypes>& types, int count,
                      const std::function<void(platform::Scene&)>& extend = {});

}  // namespace battle
