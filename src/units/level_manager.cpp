// The level's waves from its file, and the count of enemies still to fall.
#include "units/level_manager.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "units/battle_link.h"
#include "units/spawn_enemy.h"
#include "units/unit_parts.h"

namespace units {

void LevelManager::awake() {
    if (!levels_folder.empty() || !level_file.empty()) read_level_file();
}

void LevelManager::read_level_file() {
    const std::string relative =
        !level_file.empty() ? level_file : level_file_name(levels_folder, scene().build_index());
    // Messages name the file as the player's copy of the game lays it out.
    const std::string shown =
        std::filesystem::path(relative).is_absolute() ? relative : "content/" + relative;
    LevelFileResult read = load_level_file(engine().content_path(relative), shown);
    if (read.ok() && take_level(read.value, shown)) return;
    if (!read.ok()) load_error_ = read.error;
    // Nothing of a broken level is used: no waves, and the player goes back to the menu.
    enemy.clear();
    engine().log().error(load_error_);
    engine().notices().push_back(engine().strings().get("units.level_broken") + "\n" + load_error_);
}

bool LevelManager::take_level(const LevelFile& level, const std::string& shown_name) {
    std::vector<Enemeys> waves;
    for (size_t i = 0; i < level.enemy.size(); ++i) {
        const WaveSpec& w = level.enemy[i];
        auto kind =
            std::find_if(enemy_kinds.begin(), enemy_kinds.end(),
                         [&](const platform::ObjectRef& t) { return t && t->name() == w.kind; });
        if (kind == enemy_kinds.end()) {
            load_error_ = shown_name + ": enemy[" + std::to_string(i) +
                          "].kind: no enemy kind named \"" + w.kind + "\"";
            return false;
        }
        waves.push_back({w.name_, *kind, w.Iron_After_Die, w.Health, w.speed, w.PowerDamage,
                         w.Number_to_Create});
    }
    enemy = std::move(waves);
    Start_Fight_Time = level.Start_Fight_Time;
    wavs = level.wavs;
    SumSoldiers = level.SumSoldiers;
    apply_active_lanes(level.active_lanes);
    level_data_ = level;
    return true;
}

// The spawner collects the shown spawn points at its start-up, after every creation step.
void LevelManager::apply_active_lanes(const std::vector<std::string>& lanes) {
    auto* spawner = scene().find_object_of_type<spawn_enemy>();
    if (!spawner) return;
    for (const platform::ObjectRef& point : spawner->Pointspawn)
        if (platform::GameObject* p = point.get())
            p->set_active(std::find(lanes.begin(), lanes.end(), p->name()) != lanes.end());
}

void LevelManager::start() {
    if (!load_error_.empty()) {
        engine().clock().set_time_scale(1);
        if (scene().build_index() != 0) engine().load_scene(0);
        return;
    }
    // Added up wide and held at the largest count, so a sum that cannot fit never wraps round
    // to a count of enemies at or below 0, which would win the level at once.
    int64_t sum = SumSoldiers;
    for (const Enemeys& wave : enemy)
        if (wave.Number_to_Create >= 1) sum += wave.Number_to_Create;
    SumSoldiers = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    start_routine(showcountenemy());
}

platform::Routine LevelManager::showcountenemy() {
    co_await platform::wait_seconds(1);
    if (BattleLink* battle = battle_link(object())) battle->enemies_left_changed();
}

}  // namespace units
