// The menu's leaderboard panel: the first places of "LevelPlayer" by display name and the
// player's own place, asked for each time the panel opens, with a plain state while the answer
// is on its way and when the game plays offline.
#pragma once

#include <vector>

#include "online/backend_client.h"
#include "online/backend_manager.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace online {

class leaderboardPanel : public platform::BehaviourOf<leaderboardPanel> {
  public:
    // Set in the scene data.
    platform::Ref<backendManager> manager;
    platform::ObjectRef panel;
    platform::ObjectRef rows;  // hidden while the status speaks instead
    // One text of each list per row, the first place first.
    std::vector<platform::Ref<platform::Text>> ranks;
    std::vector<platform::Ref<platform::Text>> names;
    std::vector<platform::Ref<platform::Text>> levels;
    platform::Ref<platform::Text> status;
    platform::Ref<platform::Text> own;

    // The menu's leaderboard control; the panel's close control.
    void Open();
    void Close();

  private:
    void show_places(const LeaderboardResult& result);
    void show_own(const OwnEntryResult& result);
    void show_offline();
    void clear_rows();
    void say(const char* key);
    const std::string& text(const char* key);

    int asked_ = 0;  // answers to an earlier opening are not shown
};

}  // namespace online
