// Sends the player's level ("LevelPlayer") and the progress as its backup to the service
// whenever a battle moves "levelG" on, so the leaderboard and the backup follow a victory
// without waiting for the next visit to the menu (which sends them again). A battle left before the
// answer comes drops the request; the menu's login then carries the same value.
#pragma once

#include <cstdint>
#include <memory>

#include "online/backend_client.h"
#include "online/backend_manager.h"
#include "platform/behaviour.h"

namespace platform {
class ProgressStore;
class Scene;
}  // namespace platform

namespace online {

class levelReporter : public platform::BehaviourOf<levelReporter> {
  public:
    void start() override;
    void update() override;

    std::size_t requests_in_flight() const { return slot_.client ? slot_.client->in_flight() : 0; }

  private:
    void report(std::int32_t level);

    std::int32_t reported_ = 0;
    ClientSlot slot_;
};

// Adds the reporter to a level scene; the game's build list calls it for every level.
void add_level_reporter(platform::Scene& scene);

// The level the leaderboard shows: "levelG", or the highest level reached when the player is
// replaying an earlier one ("levelG" then holds the level being played).
std::int32_t leaderboard_level(const platform::ProgressStore& store);

}  // namespace online
