// Scene-data names of the online behaviour, its fields and its control operations.
#include "online/register.h"

#include "online/backend_manager.h"
#include "online/leaderboard_panel.h"

namespace online {

void register_types(platform::SceneTypes& types) {
    types.behaviour<backendManager>("backendManager",
                                    [](backendManager& b, const platform::FieldReader& f) {
                                        f.read("Displaynamee", b.Displaynamee);
                                        f.read("panel_displayname", b.panel_displayname);
                                        f.read("packoffone", b.packoffone);
                                        f.read("pack_Limited1", b.pack_Limited1);
                                        f.read("pack_Limited2", b.pack_Limited2);
                                        f.read("popup_packoff", b.popup_packoff);
                                    });
    types.operation<backendManager>("backendManager", "SubmitDisplayname",
                                    &backendManager::SubmitDisplayname);
    types.operation<backendManager>("backendManager", "SendLeaderBoard",
                                    &backendManager::SendLeaderBoard);

    types.behaviour<leaderboardPanel>("leaderboardPanel",
                                      [](leaderboardPanel& b, const platform::FieldReader& f) {
                                          f.read("manager", b.manager);
                                          f.read("panel", b.panel);
                                          f.read("rows", b.rows);
                                          f.read("ranks", b.ranks);
                                          f.read("names", b.names);
                                          f.read("levels", b.levels);
                                          f.read("status", b.status);
                                          f.read("own", b.own);
                                      });
    types.operation<leaderboardPanel>("leaderboardPanel", "Open", &leaderboardPanel::Open);
    types.operation<leaderboardPanel>("leaderboardPanel", "Close", &leaderboardPanel::Close);
}

}  // namespace online
