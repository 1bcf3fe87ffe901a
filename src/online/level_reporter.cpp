// Sends "LevelPlayer" to the service after a victory moves "levelG" on.
#include "online/level_reporter.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/device_id.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/backup_values.h"
#include "progress/campaign.h"
#include "progress/keys.h"

namespace online {

std::int32_t leaderboard_level(const platform::ProgressStore& store) {
    return std::max(store.get(progress::kLevel), store.get(progress::kHighestLevel));
}

void levelReporter::start() {
    // The level found at the start counts as reported, so only a later change sends anything.
    reported_ = leaderboard_level(engine().store());
}

void levelReporter::update() {
    if (slot_.client) slot_.client->pump();
    const std::int32_t level = leaderboard_level(engine().store());
    if (level == reported_) return;
    // Stored before the attempt, so a failed or offline report is not repeated on every frame.
    reported_ = level;
    report(level);
}

void levelReporter::report(std::int32_t level) {
    if (!slot_.client) {
        auto loaded = load_backend_settings(engine().config().data_dir);
        if (!loaded.settings.configured()) return;  // offline: the menu says so once
        slot_.client = std::make_unique<BackendClient>(std::move(loaded.settings));
    }
    auto on_error = [this](const BackendError& error) {
        engine().log().error("Error to Login: " + describe(error));
    };
    const std::string device =
        platform::device_identifier(engine().config().data_dir, engine().log());
    slot_.client->login_with_custom_id(
        device, [](const LoginResult&) {}, on_error);
    slot_.client->update_statistic(
        "LevelPlayer", level, [](const UpdateResult&) {}, on_error);
    // The victory's progress as the new backup, unless the menu has yet to learn whether the
    // service's backup should replace this device's progress.
    const platform::ProgressStore& store = engine().store();
    if (store.backup_unsettled()) return;
    slot_.client->save_backup(
        progress::backup_values(store.values()), [](const SavedBackup&) {},
        [this](const BackendError& error) {
            engine().log().warn("backend: the backup was not saved: " + error.message);
        });
}

void add_level_reporter(platform::Scene& scene) {
    scene.create("LevelReporter").add_component<levelReporter>();
}

}  // namespace online
