// Scene-data names of the online behaviour, its fields and its control operations.
#include "online/register.h"

#include "online/backend_manager.h"
#include "online/daily_panel.h"
#include "online/leaderboard_panel.h"
#include "online/progress_backup.h"

namespace online {

// Describes four behaviours to the scene loader, one block each: a field table is filled, handed
// over under the behaviour's name, and the handle that comes back takes the operations. The order
// inside a block matters, since the table is moved into the registration and a field listed
// afterwards would miss it. The blocks do not depend on one another.
void register_types(platform::SceneTypes& types) {
    platform::Fields<backendManager> f;
    SCENE_FIELD(f, Displaynamee);
    SCENE_FIELD(f, panel_displayname);
    SCENE_FIELD(f, packoffone);
    SCENE_FIELD(f, pack_Limited1);
    SCENE_FIELD(f, pack_Limited2);
    SCENE_FIELD(f, popup_packoff);
    SCENE_FIELD(f, name_problem);
    auto backend = types.behaviour("backendManager", std::move(f));
    SCENE_OPERATION(backend, SubmitDisplayname);
    SCENE_OPERATION(backend, CloseDisplayname);
    SCENE_OPERATION(backend, SendLeaderBoard);

    platform::Fields<leaderboardPanel> board;
    SCENE_FIELD(board, manager);
    SCENE_FIELD(board, panel);
    SCENE_FIELD(board, rows);
    SCENE_FIELD(board, ranks);
    SCENE_FIELD(board, names);
    SCENE_FIELD(board, levels);
    SCENE_FIELD(board, status);
    SCENE_FIELD(board, own);
    auto leaderboard = types.behaviour("leaderboardPanel", std::move(board));
    SCENE_OPERATION(leaderboard, Open);
    SCENE_OPERATION(leaderboard, Close);

    // Lists just what the scene connects. The phase, the offered backup and the checksum of the
    // last save are private run-time state and start from their defaults.
    platform::Fields<progressBackup> backup;
    // While this is unset, update() returns at once, so no backup is read or sent.
    SCENE_FIELD(backup, manager);
    SCENE_FIELD(backup, restore_panel);
    SCENE_FIELD(backup, restore_text);
    SCENE_FIELD(backup, transfer_panel);
    SCENE_FIELD(backup, transfer_code);
    SCENE_FIELD(backup, code_field);
    SCENE_FIELD(backup, transfer_problem);
    auto kept = types.behaviour("progressBackup", std::move(backup));
    // Restore and KeepLocal do nothing outside the offering phase, so a second press is harmless.
    SCENE_OPERATION(kept, Restore);
    SCENE_OPERATION(kept, KeepLocal);
    SCENE_OPERATION(kept, OpenTransfer);
    SCENE_OPERATION(kept, CloseTransfer);
    // Needs `manager` and `code_field` both set; without either it returns with no message.
    SCENE_OPERATION(kept, SubmitCode);

    platform::Fields<dailyPanel> day;
    SCENE_FIELD(day, manager);
    SCENE_FIELD(day, button);
    SCENE_FIELD(day, panel);
    SCENE_FIELD(day, rows);
    SCENE_FIELD(day, ranks);
    SCENE_FIELD(day, names);
    SCENE_FIELD(day, scores);
    SCENE_FIELD(day, status);
    SCENE_FIELD(day, own);
    SCENE_FIELD(day, day_label);
    SCENE_FIELD(day, watch_best);
    SCENE_FIELD(day, watch_mine);
    auto daily_panel = types.behaviour("dailyPanel", std::move(day));
    SCENE_OPERATION(daily_panel, Open);
    SCENE_OPERATION(daily_panel, Close);
    SCENE_OPERATION(daily_panel, Play);
    SCENE_OPERATION(daily_panel, WatchMine);
    SCENE_OPERATION(daily_panel, WatchBest);
}

}  // namespace online
