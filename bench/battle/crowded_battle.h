// A crowded battle for the benchmarks, headless and without drawing: every tile of the five
// lanes holds a soldier (the six types in turn, placed through the placement step itself) and
// `enemies` enemies, half of them archers, walk, fight and shoot. Nothing falls: every unit has
// a million health, so the crowd stays the same size while it is measured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace bench {

class CrowdedBattle {
  public:
    // Builds the battle and plays it until every enemy is on the field and the fights have
    // begun. Each instance keeps its own content folder. With `quiet_audio` the engine gets a
    // sound back end that records nothing, instead of the headless one that keeps the last
    // clips it was asked to play (for tests).
    explicit CrowdedBattle(int enemies, bool quiet_audio = false);
    // The same crowd of the given enemy kinds, in equal shares, instead of swordsmen and
    // archers.
    CrowdedBattle(int enemies, const std::vector<std::string>& kinds);
    CrowdedBattle(const CrowdedBattle&) = delete;
    CrowdedBattle& operator=(const CrowdedBattle&) = delete;
    ~CrowdedBattle();

    platform::Engine& engine() { return *engine_; }
    void frame() { engine_->step(platform::Engine::kFixedStep); }
    int soldiers() const;
    int enemies() const;
    // A hash of every live object's name, place and activity, in the scene's order: two builds
    // that play the same battle give the same figure, one that plays it differently almost
    // surely not.
    std::uint64_t fingerprint() const;

  private:
    void build(int enemies, bool quiet_audio);

    std::filesystem::path content_;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace bench
