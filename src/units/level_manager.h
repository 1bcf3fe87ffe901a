// The level's waves and the count of enemies still to fall. The waves come from the level's
// data file (content/levels/level_NN.json) when the scene names a folder, else from scene data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "units/level_file.h"

namespace units {

// One wave: `Number_to_Create` enemies cloned from one template with one set of values.
struct Enemeys {
    std::string name_;
    platform::ObjectRef Prefabs_enemy;
    int32_t Iron_After_Die = 0;
    int32_t Health = 0;
    float speed = 0;
    int32_t PowerDamage = 0;
    int32_t Number_to_Create = 0;
};

class LevelManager : public platform::BehaviourOf<LevelManager> {
  public:
    int32_t SumSoldiers = 0;  // enemies still to fall
    float Start_Fight_Time = 0;
    std::vector<float> wavs;
    std::vector<Enemeys> enemy;

    // Where level files live, relative to content/ ("levels"); empty: waves from scene data.
    std::string levels_folder;
    // A file to read instead of the one named by the level number (tests, tools).
    std::string level_file;
    // The enemy templates a level file may name by their template names.
    std::vector<platform::ObjectRef> enemy_kinds;

    void awake() override;
    void start() override;

    // The level file as read, when there was one and it was sound.
    const std::optional<LevelFile>& level_data() const { return level_data_; }
    // Why the level file could not be used; empty when all is well.
    const std::string& load_error() const { return load_error_; }

  private:
    platform::Routine showcountenemy();
    void read_level_file();
    bool take_level(const LevelFile& level, const std::string& shown_name);
    void apply_active_lanes(const std::vector<std::string>& lanes);

    std::optional<LevelFile> level_data_;
    std::string load_error_;
};

}  // namespace units
