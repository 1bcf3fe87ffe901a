// The menu's daily challenge: a button shown once level 10 is won, and a panel with the day's
// rules, its board (the first places by display name and the player's own best and place),
// and the controls that play today's battle or watch a run. At the menu's start it sends the
// kept run the service has not yet acknowledged.
#pragma once

#include <string>
#include <vector>

#include "online/backend_client.h"
#include "online/backend_manager.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace online {

class dailyPanel : public platform::BehaviourOf<dailyPanel> {
  public:
    // Set in the scene data.
    platform::Ref<backendManager> manager;
    platform::ObjectRef button;  // the menu's daily button
    platform::ObjectRef panel;
    platform::ObjectRef rows;  // hidden while the status speaks instead
    std::vector<platform::Ref<platform::Text>> ranks;
    std::vector<platform::Ref<platform::Text>> names;
    std::vector<platform::Ref<platform::Text>> scores;
    platform::Ref<platform::Text> status;
    platform::Ref<platform::Text> own;
    platform::Ref<platform::Text> day_label;
    platform::ObjectRef watch_best;  // shown when the board's first place can be watched
    platform::ObjectRef watch_mine;  // shown when the player has a run of the day

    void start() override;
    // The menu's daily button; the panel's controls.
    void Open();
    void Close();
    void Play();
    void WatchMine();
    void WatchBest();

  private:
    void send_kept_run();
    void show_board(const DailyBoardResult& result);
    void show_own();
    void say(const char* key);
    const std::string& text(const char* key);
    std::string date_in_words(int32_t day);

    int asked_ = 0;  // answers to an earlier opening are not shown
    std::string best_player_;
    std::string own_place_;
};

}  // namespace online
