// A small battlefield for the units' tests: tests/units/units_scene.json with the real unit
// templates, run headless at a fixed 60 Hz. Each test patches the level's values into it.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/store/progress_store.h"

namespace units::testing {

inline constexpr float kLaneY[] = {3.8f, 1.8f, -0.2f, -2.2f, -4.2f};  // lanes "1" to "5"
inline float lane_y(const std::string& lane) {
    return kLaneY[lane[0] - '1'];
}

struct BattlefieldSetup {
    nlohmann::json level = nlohmann::json::object();    // LevelManager fields
    nlohmann::json manager = nlohmann::json::object();  // GameManager fields
    std::vector<std::string> active_points{"1", "2", "3", "4", "5"};
    uint64_t seed = 1;
    bool menu_first = false;  // a plain scene 0 before the battlefield, which is then scene 1
};

// A field whose battle never ends on its own: a hundred enemies still to fall.
inline BattlefieldSetup quiet_field(double start_fight_time = 0) {
    BattlefieldSetup s;
    s.level = {{"SumSoldiers", 100}, {"wavs", {1}}, {"Start_Fight_Time", start_fight_time}};
    return s;
}

class Battlefield {
  public:
    explicit Battlefield(BattlefieldSetup setup = {});

    platform::Engine& engine() { return *engine_; }
    platform::Scene& scene() { return *engine_->scene(); }
    const std::vector<std::string>& load_errors() const { return *errors_; }
    void run(double seconds) { engine_->run_seconds(seconds); }

    // A friendly soldier of the template `name` on lane `lane` at x, as placement makes it.
    platform::GameObject& place(const std::string& name, const std::string& lane, float x,
                                int health, int power = 1);
    // An enemy of the template `kind` on lane `lane` at x, as the spawner makes it.
    platform::GameObject& enemy(const std::string& kind, const std::string& lane, float x,
                                int health, float speed = 0, int damage = 1, int iron = 10);
    std::vector<platform::GameObject*> tagged(const std::string& tag) {
        return scene().find_all_with_tag(tag);
    }

  private:
    platform::GameObject& clone(const std::string& name, const std::string& lane, float x, float z);
    std::shared_ptr<platform::SceneTypes> types_;
    std::shared_ptr<std::map<std::string, platform::ObjectRef>> templates_;
    std::shared_ptr<std::vector<std::string>> errors_;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace units::testing
