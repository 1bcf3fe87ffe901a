/*
 * Sets up a battle that keeps its size while frames are timed. A constructor first writes a
 * private content folder holding one level, then build() starts an engine on that folder, loads
 * the level, taps a soldier onto each of the 45 tiles and runs the game while the enemies come
 * out. The counts and the fingerprint read the scene afresh at each call. The folder has to
 * outlast the engine, so the destructor ends the engine first.
 */
#include "crowded_battle.h"

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "battle/game_manager.h"
#include "battle/level_scene.h"
#include "battle/register.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"
#include "units/register.h"

namespace bench {
namespace {

using nlohmann::json;

// The process id and the running number keep folders apart, both between processes and between
// several battles in one process, as when the scaling benchmark builds one for each crowd size.
std::filesystem::path crowded_content(int enemies, const std::vector<std::string>& kinds) {
    static int made = 0;
    const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("battle_bench_content_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
    // A folder left under the same name has to go first: copy_file fails when its target exists.
    std::filesystem::remove_all(dir);
    for (const char* f : {"scenes/level.json", "templates/units.json", "strings.fa.txt"}) {
        std::filesystem::create_directories((dir / f).parent_path());
        std::filesystem::copy_file(real / f, dir / f);
    }
    // The crowd's archers never run out of arrows: they shoot all along.
    json templates = json::parse(std::ifstream(dir / "templates/units.json"));
    for (json& t : templates.at("templates")) {
        if (!t.contains("behaviours")) continue;
        for (json& b : t.at("behaviours"))
            if (b.value("type", "") == "charecter_enemy" &&
                b.at("fields").value("isArrowman", false))
                b.at("fields")["quiver"] = 0;
    }
    std::ofstream(dir / "templates/units.json") << templates.dump();
    // Whole shares only: 200 enemies of five kinds give 40 each, while 202 also give 40 each and
    // the other two are dropped. An empty list of kinds would divide by zero.
    const int share = enemies / static_cast<int>(kinds.size());
    auto wave = [&](const std::string& kind) {
        return json{{"kind", kind}, {"Number_to_Create", share}, {"Health", 1000000},
                    {"speed", 1.5}, {"PowerDamage", 1},          {"Iron_After_Die", 1}};
    };
    json level{{"Start_Fight_Time", 0},
               {"wavs", {0.02}},
               {"active_lanes", {"1", "2", "3", "4", "5"}},
               {"battle", {{"getIrons_user", 100000}}},
               {"enemy", json::array()}};
    for (const std::string& kind : kinds) level["enemy"].push_back(wave(kind));
    std::filesystem::create_directories(dir / "levels");
    std::ofstream(dir / "levels/level_01.json") << level.dump();
    return dir;
}

// Plays and records nothing, for the browser's crowd page. The engine's default headless back
// end keeps the last clips it was asked for, for the tests to read.
class QuietAudio final : public platform::AudioBackend {
  public:
    platform::VoiceId play(const std::string&, float, bool) override { return ++next_; }
    void stop(platform::VoiceId) override {}
    void set_volume(platform::VoiceId, float) override {}
    bool is_playing(platform::VoiceId) const override { return false; }

  private:
    platform::VoiceId next_ = 0;
};

}  // namespace

CrowdedBattle::CrowdedBattle(int enemies, bool quiet_audio)
    : content_(crowded_content(enemies, {"enemy_sword", "enemy_archer"})) {
    build(enemies, quiet_audio);
}

CrowdedBattle::CrowdedBattle(int enemies, const std::vector<std::string>& kinds)
    : content_(crowded_content(enemies, kinds)) {
    // Passes on the number the level really holds, 200 for 202 enemies of five kinds; with 202,
    // build() would wait its full 600 seconds of game time for two that never come.
    build(enemies / static_cast<int>(kinds.size()) * static_cast<int>(kinds.size()), false);
}

void CrowdedBattle::build(int enemies, bool quiet_audio) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    config.content_dir = content_;
    engine_ = std::make_unique<platform::Engine>(config);
    platform::Engine& engine = *engine_;
    if (quiet_audio) engine.set_audio(std::make_unique<QuietAudio>());
    auto types = std::make_shared<platform::SceneTypes>();
    battle::register_types(*types);
    units::register_types(*types);
    engine.add_scene("Menu", [](platform::Scene& s) { s.create("menu"); });
    battle::add_level_scenes(engine, types, 1);
    // The soldiers' health goes into the store before the level loads, to match the million the
    // enemies get from the level file.
    for (const progress::SoldierKeys& k : progress::kSoldiers)
        engine.store().set(k.health, 1000000);
    engine.load_scene(1);
    engine.run_frames(1);
    auto* gm = engine.scene()->find_object_of_type<battle::GameManager>();

    int placed = 0;
    for (const char* lane : {"1", "2", "3", "4", "5"})
        for (int i = 1; i <= 9; ++i) {
            // The six types in turn over 45 tiles: seven full rounds make 42, so types 0 to 2 are
            // placed eight times and types 3 to 5 seven times. The second lane starts at type 3,
            // since 9 % 6 is 3.
            const int type = placed++ % 6;
            for (auto& c : gm->charecter) c.bar->set_fill_amount(0);
            gm->index_ch = type;
            gm->charecter[static_cast<size_t>(type)].bar->object().child(0)->set_active(true);
            platform::GameObject* tile =
                engine.scene()->find("tile_" + std::string(lane) + "_" + std::to_string(i));
            engine.tap_world({tile->position().x, tile->position().y});
            // Lets the game handle this tap before the next turn of the loop overwrites index_ch.
            engine.run_frames(3);
        }
    // The spawner makes at most one enemy a frame; once all are out, the last walk up too.
    for (int second = 0; second < 600 && this->enemies() < enemies; ++second) engine.run_seconds(1);
    engine.run_seconds(6);
}

CrowdedBattle::~CrowdedBattle() {
    // Members are destroyed only after this body, so without the reset the folder would be deleted
    // under a living engine. The error code keeps a failed removal from throwing out of the
    // destructor.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(content_, ec);
}

int CrowdedBattle::soldiers() const {
    return static_cast<int>(engine_->scene()->find_all_with_tag("frinds").size() +
                            engine_->scene()->find_all_with_tag("frinds_arrow").size());
}

int CrowdedBattle::enemies() const {
    return static_cast<int>(engine_->scene()->find_all_with_tag("enemy").size());
}

std::uint64_t CrowdedBattle::fingerprint() const {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes below
    auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (const platform::GameObject* o : engine_->scene()->objects()) {
        if (o->is_removed()) continue;
        mix(o->name().data(), o->name().size());
        const platform::Vec3 p = o->position();
        // The raw bytes are hashed, so the smallest drift in a coordinate changes the figure, and
        // even 0.0 and -0.0 differ.
        mix(&p, sizeof p);
        const bool active = o->active_in_hierarchy();
        mix(&active, sizeof active);
    }
    return h;
}

}  // namespace bench
