// The "LevelPlayer" statistic and the menu's leaderboard panel, on the game's own scenes against
// the real service on loopback, and without a service.
#include <gtest/gtest.h>

#include <fstream>

#include "../server/running_service.h"
#include "app/game_setup.h"
#include "backend_environment.h"
#include "battle/game_manager.h"
#include "online/level_reporter.h"
#include "platform/store/progress_store.h"
#include "real_menu.h"
#include "server/crypto.h"

using namespace std::chrono_literals;
using backend::testing::ScratchFolder;
using online::testing::RealMenu;

namespace {

// The object at "Root/child/child", shown or not.
platform::GameObject* at_path(platform::Engine& engine, std::string_view path) {
    // The path is walked one name at a time. The first name is looked for only among scene objects
    // that have no parent, and each later name only among the children of the object found before
    // it. A name that isn't found ends the walk with null.
    platform::GameObject* found = nullptr;
    std::size_t from = 0;
    while (from <= path.size()) {
        // After the last slash find() gives npos, which min() turns into the path's length. For
        // "Canvas/a" the second name runs from 7 to 8, and from then becomes 9, past the size of
        // 8, which ends the loop.
        const std::size_t end = std::min(path.find('/', from), path.size());
        const std::string_view name = path.substr(from, end - from);
        const std::vector<platform::GameObject*>* among =
            found ? &found->children() : &engine.scene()->objects();
        platform::GameObject* next = nullptr;
        // There is no break, so among siblings of the same name the last one is taken.
        for (platform::GameObject* o : *among)
            if (o->name() == name && (found || !o->parent())) next = o;
        if (!next) return nullptr;
        found = next;
        from = end + 1;
    }
    return found;
}

// A missing object fails the test here, naming the path, yet the caller still gets an empty string
// and runs on. An object without a Text gives the same empty string as a blank label.
std::string text_at(platform::Engine& engine, std::string_view path) {
    platform::GameObject* o = at_path(engine, path);
    EXPECT_NE(o, nullptr) << path;
    auto* t = o ? o->get_component<platform::Text>() : nullptr;
    return t ? t->text : std::string();
}

// Fills the board by writing other players into the service's store, then reads back from that
// store what the game sent for its own device.
class Leaderboard : public online::testing::RealMenuAgainstService {
  protected:
    // Another player, straight into the service's store.
    void add_player(const std::string& name, int level) {
        // The number makes every id and hash differ, so no two calls land on the same account: the
        // first call makes "player-1" at time 1001, the second "player-2" at 1002.
        const std::string n = std::to_string(++players_);
        const auto made =
            service_->store().login({.custom_id_hash = backend::sha256_hex("other-" + n),
                                     .create_account = true,
                                     .new_player_id = "player-" + n,
                                     .ticket_hash = backend::sha256_hex("t-" + n),
                                     .now = 1000 + players_,
                                     .ticket_expires_at = 100000});
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on with a player short, and is marked as failed.
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(service_->store().set_display_name("player-" + n, name).ok());
        ASSERT_TRUE(service_->store()
                        .set_statistics("player-" + n, {{"LevelPlayer", level}}, 1000 + players_)
                        .ok());
    }

    // The level the service holds for this game's device; -1 when it holds none.
    int reported_level() {
        // No account and an account without the statistic both give -1, so a check for a real
        // level fails in either case.
        const auto details = player();
        if (!details) return -1;
        for (const auto& s : details->statistics)
            if (s.name == "LevelPlayer") return s.value;
        return -1;
    }

    static std::string text(RealMenu& menu, std::string_view path) {
        return text_at(menu.engine(), path);
    }

    // GoogleTest builds a new fixture for each test, so the numbering starts again from 1 in every
    // one.
    int players_ = 0;
};

constexpr std::string_view kBody = "Canvas/panel_leaderboard/panel_leaderboard_body";

// The string_view parts are copied into strings because + doesn't join a string_view to a string
// here.
std::string in_body(std::string_view rest) {
    return std::string(kBody) + "/" + std::string(rest);
}

// The own level of 20 falls between 40 and 12, so the board runs 55, 40, 20, 12 and this game's
// player comes third.
TEST_F(Leaderboard, TheLoginSendsTheLevelAndThePanelShowsTheBoardWithTheOwnPlace) {
    add_player("رستم", 40);
    add_player("گردآفرید", 55);
    add_player("سهراب", 12);
    RealMenu menu(game_dir_.path());
    // Set before the first settle(), so that the login already finds this level to send.
    menu.engine().store().set("levelG", 20);
    menu.engine().store().set("username", 1);  // named already: no name panel over the menu
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(reported_level(), 20) << "sent after the login";

    ASSERT_TRUE(menu.engine().tap_ui("btn_leaderboard"));
    // The panel has to be open after two frames, before settle() has waited for the board's
    // answer.
    menu.frames(2);
    EXPECT_TRUE(menu.shown("panel_leaderboard"));
    ASSERT_TRUE(menu.settle());
    // Listed in board order as name and rank. The empty name stands for this game's own player,
    // who was given none, so the loop checks only the rank of that row.
    const std::pair<const char*, const char*> expected[] = {
        {"گردآفرید", "1"}, {"رستم", "2"}, {"", "3"}, {"سهراب", "4"}};
    for (int i = 0; i < 4; ++i) {
        const std::string row = "lb_rows/lb_row_" + std::to_string(i + 1);
        EXPECT_EQ(text(menu, in_body(row + "/rank")), expected[i].second);
        if (*expected[i].first) {
            EXPECT_EQ(text(menu, in_body(row + "/name")), expected[i].first);
        }
    }
    EXPECT_NE(text(menu, in_body("lb_rows/lb_row_3/level")).find("20"), std::string::npos);
    EXPECT_EQ(text(menu, in_body("lb_rows/lb_row_5/rank")), "") << "only four players";
    const std::string own = text(menu, in_body("lb_own"));
    // The spaces on both sides make the 3 stand alone: a 13 or a 30 in the line wouldn't match.
    EXPECT_NE(own.find(" 3 "), std::string::npos) << own;
    EXPECT_EQ(text(menu, in_body("lb_status")), "");

    ASSERT_TRUE(menu.engine().tap_ui("btn_leaderboard_close"));
    menu.frames(2);
    EXPECT_FALSE(menu.shown("panel_leaderboard"));
    EXPECT_EQ(menu.errors(), 0);
}

// The store takes these straight, as a service that checks nothing would send them.
TEST_F(Leaderboard, HostileNamesAreShownShortAndWithoutControlOrDirectionCharacters) {
    // Each round adds three bytes of override and two letters, so the name comes to 3500 bytes
    // with 1400 letters among them.
    std::string endless;
    for (int i = 0; i < 700; ++i)
        endless +=
            "\xe2\x80\xae"
            "ab";  // a right-to-left override each
    add_player(endless, 50);
    // Only the escape byte is a control character. The "[31m" after it is plain text and stays in
    // the expected name, while the newline, the tab and the two direction marks go.
    add_player("آرش\n\x1b[31mکمانگیر\t\xe2\x81\xa6!\xe2\x80\x8f", 40);
    add_player("\xe2\x80\xae\r\n", 30);  // nothing left to show
    RealMenu menu(game_dir_.path());
    menu.engine().store().set("username", 1);
    ASSERT_TRUE(menu.settle());
    ASSERT_TRUE(menu.engine().tap_ui("btn_leaderboard"));
    ASSERT_TRUE(menu.settle());
    std::string first_letters;
    // Twelve pairs make the 24 letters. The overrides mustn't count towards the limit: if they
    // did, 24 characters would hold eight groups of three and leave only 16 letters.
    for (int i = 0; i < 12; ++i) first_letters += "ab";
    EXPECT_EQ(text(menu, in_body("lb_rows/lb_row_1/name")), first_letters) << "24 letters at most";
    EXPECT_EQ(text(menu, in_body("lb_rows/lb_row_2/name")), "آرش[31mکمانگیر!");
    EXPECT_EQ(text(menu, in_body("lb_rows/lb_row_3/name")),
              menu.engine().strings().get("online.leaderboard_unnamed"));
}

TEST_F(Leaderboard, AVictoryInABattleSendsTheNextLevel) {
    platform::EngineConfig config;
    // The engine runs in the fixture's own folder, so reported_level() finds the account of this
    // same device.
    config.data_dir = game_dir_.path();
    config.log_to_stderr = false;
    platform::Engine engine(config);
    app::build_game(engine);
    engine.store().set("levelG", 1);
    engine.load_scene(1);
    // The scene asked for is in place only after a frame, so the objects are looked up after this
    // step.
    engine.step();
    auto* manager = engine.scene()->find_object_of_type<battle::GameManager>();
    auto* reporter = engine.scene()->find_object_of_type<online::levelReporter>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(reporter, nullptr) << "every level scene has one";
    manager->show_Victory();
    engine.step();
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Stepping the engine lets the request go on, and the sleep gives the service time to answer.
    // After five seconds the loop gives up, and the level checks below decide the result.
    do {
        engine.step();
        std::this_thread::sleep_for(2ms);
    } while (reporter->requests_in_flight() > 0 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(engine.store().get("levelG"), 2);
    EXPECT_EQ(reported_level(), 2);
}

TEST_F(Leaderboard, AReplayedLevelKeepsTheHighestLevelOnTheBoard) {
    // Level 5 replayed by a player who has reached level 30: "levelG" holds 5 while it is played.
    RealMenu menu(game_dir_.path());
    menu.engine().store().set("levelG", 5);
    // The two keys differ on purpose: sending "levelG" would put 5 on the board, and the check
    // wants 30.
    menu.engine().store().set("levelReached", 30);
    menu.engine().store().set("username", 1);
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(reported_level(), 30);
}

TEST(LeaderboardWithoutService, ThePanelSaysSoAndShowsNoRows) {
    // Clears backend settings from the environment, so that the menu really has no service to talk
    // to.
    online::testing::clear_backend_environment();
    ScratchFolder game_dir;
    RealMenu menu(game_dir.path());
    menu.engine().store().set("username", 1);
    ASSERT_TRUE(menu.settle());
    ASSERT_TRUE(menu.engine().tap_ui("btn_leaderboard"));
    ASSERT_TRUE(menu.settle());
    EXPECT_TRUE(menu.shown("panel_leaderboard"));
    // Offline the whole group of rows is hidden, and the status line, blank when the board is
    // shown, carries the message.
    EXPECT_FALSE(menu.shown("lb_rows"));
    EXPECT_EQ(text_at(menu.engine(), in_body("lb_status")),
              menu.engine().strings().get("online.leaderboard_offline"));
}

}  // namespace
