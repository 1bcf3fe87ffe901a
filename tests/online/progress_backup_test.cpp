// The progress backup through the game's own menu against the real service: changes reach the
// service as one backup; a new phone that enters the old phone's transfer code finds every
// value; a damaged store on a phone with a backup is told and offered the backup; a victory
// reaches the backup at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "app/game_setup.h"
#include "battle/game_manager.h"
#include "daily/kept_run.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/campaign.h"
#include "progress/keys.h"
#include "real_menu.h"
#include "server/backup_record.h"
#include "server/crypto.h"

using namespace std::chrono_literals;
using backend::testing::ScratchFolder;
using online::testing::RealMenu;
using online::testing::RealMenuAgainstService;

namespace {

// A campaign well on its way: levels won, coins and gems, upgrades and power-ups bought.
void play_a_while(platform::ProgressStore& store) {
    const std::pair<const char*, std::int32_t> values[] = {
        {"levelG", 12},          {"Coin", 4810},         {"Gem", 31},
        {"Level_ArraowMan", 4},  {"Health_Arrowman", 9}, {"power_Arrowman", 4},
        {"Level_BlackSmith", 3}, {"LvL_Smith", 3},       {"PowerUp_Fire", 14},
        {"castel", 7},           {"levelcastel", 3},     {"username", 1}};
    auto whole = store.transaction();
    for (const auto& [key, value] : values) store.set(key, value);
}

// The whole campaign won: every level's stars, challenge and tutorial mark beside the rest.
void finish_the_campaign(platform::ProgressStore& store) {
    play_a_while(store);
    auto whole = store.transaction();
    store.set(progress::kLevel, progress::kLastLevelNumber);
    for (std::int32_t level = 1; level <= progress::kLastLevelNumber; ++level) {
        store.set(progress::stars_key(level), 1 + level % 3);
        store.set(progress::challenge_key(level), 1);
        store.set(progress::tutorial_read_key(level), 1);
    }
}

// A daily run of some minutes: its record is kept four bytes a stored value.
daily::RunRecord a_daily_run(std::int32_t score) {
    daily::RunRecord run{.day = 20000, .content_version = 1, .score = score, .frames = 9000};
    for (std::uint32_t i = 0; i < 600; ++i)
        run.events.push_back({.frame = 10 + i * 14,
                              .kind = i % 2 ? daily::EventKind::release : daily::EventKind::press,
                              .x8 = static_cast<std::int32_t>(800 + i * 37 % 9000),
                              .y8 = static_cast<std::int32_t>(900 + i * 53 % 7000)});
    return run;
}

bool belongs_to_the_phone(const std::string& key) {
    return key.starts_with("DailyRun_") || key == "UnsentRecord_DailyRun";
}

// The first run asks for a name; the player closes the panel for now.
void close_name_panel(RealMenu& menu) {
    if (!menu.shown("panel_displayname")) return;
    ASSERT_TRUE(menu.engine().tap_ui("btn_name_close"));
    menu.frames(40);
}

std::string text_of(RealMenu& menu, const char* name) {
    return menu.object(name)->get_component<platform::Text>()->text;
}

class ProgressBackupAgainstService : public RealMenuAgainstService {
  protected:
    // The backup the service keeps for the device of `dir`, as the values it holds.
    std::optional<backend::ProgressValues> backup_of(const std::filesystem::path& dir) {
        std::ifstream in(dir / "device_id");
        std::string device;
        std::getline(in, device);
        auto id = service_->store().player_id_for_custom_id_hash(backend::sha256_hex(device));
        if (!id.ok() || !id.value) return std::nullopt;
        auto kept = service_->store().backup(*id.value);
        if (!kept.ok() || !kept.value) return std::nullopt;
        return nlohmann::json::parse(kept.value->values).get<backend::ProgressValues>();
    }
    static backend::ProgressValues values_of(RealMenu& menu) {
        const auto& v = menu.engine().store().values();
        return {v.begin(), v.end()};
    }
    // Past the two seconds between saves, then until every request is answered.
    static void let_it_save(RealMenu& menu) {
        menu.frames(150);
        ASSERT_TRUE(menu.settle());
    }
};

TEST_F(ProgressBackupAgainstService, ANewPhoneWithTheOldPhonesCodeFindsEveryValue) {
    RealMenu old_phone(game_dir_.path());
    ASSERT_TRUE(old_phone.settle());
    play_a_while(old_phone.engine().store());
    let_it_save(old_phone);
    const backend::ProgressValues kept = values_of(old_phone);
    ASSERT_EQ(backup_of(game_dir_.path()), kept) << "every change reaches the service";

    close_name_panel(old_phone);
    ASSERT_TRUE(old_phone.engine().tap_ui("btn_transfer"));
    old_phone.frames(3);
    ASSERT_TRUE(old_phone.settle());
    EXPECT_TRUE(old_phone.shown("panel_transfer"));
    std::smatch found;
    const std::string shown = text_of(old_phone, "transfer_code");
    ASSERT_TRUE(std::regex_search(shown, found, std::regex("[A-Z2-9]{5}-[A-Z2-9]{5}"))) << shown;
    const std::string code = found.str();

    ScratchFolder new_dir;
    std::filesystem::copy_file(game_dir_.path() / "backend.conf", new_dir.path() / "backend.conf");
    RealMenu new_phone(new_dir.path());
    ASSERT_TRUE(new_phone.settle());
    EXPECT_FALSE(new_phone.shown("panel_restore")) << "the new phone's own account has no backup";
    close_name_panel(new_phone);
    ASSERT_TRUE(new_phone.engine().tap_ui("btn_transfer"));
    new_phone.frames(3);
    ASSERT_TRUE(new_phone.settle());
    ASSERT_TRUE(new_phone.engine().tap_ui("code_field"));
    new_phone.frames(3);
    // Typed in lower case with the digits as a Persian keyboard gives them.
    std::string typed;
    for (const char c : code) {
        if (c >= '2' && c <= '9') {
            typed += "\xDB";
            typed += static_cast<char>(0xB0 + (c - '0'));
        } else {
            typed += static_cast<char>(std::tolower(c));
        }
    }
    new_phone.engine().type_text(typed);
    new_phone.frames(2);
    ASSERT_TRUE(new_phone.engine().tap_ui("btn_transfer_ok"));
    new_phone.frames(3);
    ASSERT_TRUE(new_phone.settle());
    new_phone.frames(5);
    ASSERT_TRUE(new_phone.settle());
    for (const auto& [key, value] : kept)
        EXPECT_EQ(new_phone.engine().store().get(key), value) << key;
    EXPECT_EQ(values_of(new_phone), kept) << "every level, star, coin and upgrade, nothing else";
    EXPECT_EQ(text_of(new_phone, "txtlevel"), "12") << "the menu reads the restored progress";
    EXPECT_FALSE(backup_of(game_dir_.path())) << "the old phone is no key to the account";
    EXPECT_EQ(backup_of(new_dir.path()), kept);
}

TEST_F(ProgressBackupAgainstService, ADamagedStoreIsToldAndOfferedTheBackup) {
    backend::ProgressValues kept;
    {
        RealMenu phone(game_dir_.path());
        ASSERT_TRUE(phone.settle());
        play_a_while(phone.engine().store());
        let_it_save(phone);
        kept = values_of(phone);
        ASSERT_EQ(backup_of(game_dir_.path()), kept);
    }
    std::filesystem::resize_file(game_dir_.path() / "progress.db", 0);  // cut to nothing

    RealMenu phone(game_dir_.path());
    EXPECT_EQ(phone.engine().store().recovery_notice_key(), "engine.store_recovered");
    ASSERT_TRUE(phone.settle());
    ASSERT_TRUE(phone.shown("panel_restore"));
    EXPECT_NE(text_of(phone, "restore_text").find("4810"), std::string::npos)
        << text_of(phone, "restore_text");
    phone.frames(200);
    EXPECT_EQ(backup_of(game_dir_.path()), kept) << "nothing overwrites the backup unasked";

    ASSERT_TRUE(phone.engine().tap_ui("btn_restore_yes"));
    phone.frames(5);
    ASSERT_TRUE(phone.settle());
    EXPECT_EQ(values_of(phone), kept);
    EXPECT_FALSE(phone.shown("panel_restore"));
}

// A finished campaign holds some 650 values, and a kept daily run some hundreds more: the backup
// carries the campaign whole and leaves the run, which belongs to its phone, out; a restore keeps
// the phone's own kept run.
TEST_F(ProgressBackupAgainstService, AFinishedCampaignIsBackedUpWholeAndThePhoneKeepsItsDailyRun) {
    backend::ProgressValues campaign;
    {
        RealMenu phone(game_dir_.path());
        ASSERT_TRUE(phone.settle());
        finish_the_campaign(phone.engine().store());
        ASSERT_TRUE(daily::keep_run(phone.engine().store(), a_daily_run(700)));
        let_it_save(phone);
        for (const auto& [key, value] : values_of(phone))
            if (!belongs_to_the_phone(key)) campaign.emplace(key, value);
        ASSERT_GT(values_of(phone).size(), campaign.size() + 500) << "the run is kept";
        ASSERT_GT(campaign.size(), 600u);
        EXPECT_EQ(backup_of(game_dir_.path()), campaign);
    }
    std::filesystem::resize_file(game_dir_.path() / "progress.db", 0);

    RealMenu phone(game_dir_.path());
    const daily::RunRecord own_run = a_daily_run(900);
    ASSERT_TRUE(daily::keep_run(phone.engine().store(), own_run));
    ASSERT_TRUE(phone.settle());
    ASSERT_TRUE(phone.shown("panel_restore"));
    ASSERT_TRUE(phone.engine().tap_ui("btn_restore_yes"));
    phone.frames(5);
    ASSERT_TRUE(phone.settle());
    EXPECT_EQ(phone.engine().store().get(progress::kLevel), progress::kLastLevelNumber);
    EXPECT_EQ(daily::kept_run(phone.engine().store()), own_run);
    backend::ProgressValues restored;
    for (const auto& [key, value] : values_of(phone))
        if (!belongs_to_the_phone(key)) restored.emplace(key, value);
    EXPECT_EQ(restored, campaign);
}

TEST_F(ProgressBackupAgainstService, KeepingTheLocalProgressReplacesTheBackupWithIt) {
    {
        RealMenu phone(game_dir_.path());
        ASSERT_TRUE(phone.settle());
        play_a_while(phone.engine().store());
        let_it_save(phone);
    }
    std::filesystem::remove(game_dir_.path() / "progress.db");
    RealMenu phone(game_dir_.path());
    ASSERT_TRUE(phone.settle());
    ASSERT_TRUE(phone.shown("panel_restore")) << "a store made new is offered the backup too";
    ASSERT_TRUE(phone.engine().tap_ui("btn_restore_no"));
    phone.frames(3);
    let_it_save(phone);
    EXPECT_FALSE(phone.shown("panel_restore"));
    EXPECT_EQ(phone.engine().store().get("Coin"), 0);
    EXPECT_EQ(backup_of(game_dir_.path()), values_of(phone));
}

}  // namespace

namespace {

TEST_F(ProgressBackupAgainstService, AVictoryInABattleIsBackedUpAtOnce) {
    platform::EngineConfig config;
    config.data_dir = game_dir_.path();
    config.log_to_stderr = false;
    platform::Engine engine(config);
    app::build_game(engine);
    engine.load_scene(0);
    // The menu learns the service has no backup yet and sends its own.
    const auto run_until = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.step();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    };
    ASSERT_TRUE(run_until([&] { return backup_of(game_dir_.path()).has_value(); }));
    EXPECT_FALSE(engine.store().backup_unsettled());

    engine.load_scene(1);  // at the end of the next frame; the frame after starts the battle
    engine.step();
    engine.step();
    auto* manager = engine.scene()->find_object_of_type<battle::GameManager>();
    ASSERT_NE(manager, nullptr);
    manager->show_Victory();
    ASSERT_TRUE(run_until([&] {
        const auto kept = backup_of(game_dir_.path());
        return kept && kept->count("levelG") && kept->at("levelG") == 2;
    })) << "the next level is in the backup before the menu is seen again";
}

}  // namespace
