// The menu scene's backend connection against the real service on loopback, and against a
// service that is down, hangs or answers garbage: the game goes on in every case.
#include "online/backend_manager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../server/running_service.h"
#include "backend_environment.h"
#include "menu_scene.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "self_signed.h"
#include "server/crypto.h"

using namespace std::chrono_literals;
using backend::testing::RunningService;
using backend::testing::ScratchFolder;
using online::testing::Shown;

namespace {

// Runs the menu scene's backend connection in a real engine and checks its effect on panels,
// stored values, log lines and the service's own records. A test writes backend.conf into a data
// folder, builds a Menu on that folder, and steps frames until no request is in flight. The
// address has to be written before the menu scene loads, and the login goes out only after a
// second of game time, so tests place their actions before, during or after it by counting frames.
// The data folder also holds the device's id, which ties successive menus to one account.
constexpr const char* kErrorLine = "Error to Login";

// Everything a test needs to find the state of the menu scene.
class Menu {
  public:
    // The starting state is captured by value because the builder runs again at each later load of
    // the menu, after this constructor has returned. A reload therefore puts the panels back to
    // `at_start`.
    Menu(const std::filesystem::path& data_dir, Shown at_start) {
        platform::EngineConfig config;
        config.data_dir = data_dir;
        config.log_to_stderr = false;
        engine_ = std::make_unique<platform::Engine>(config);
        engine_->add_scene(
            "Menu", [at_start](platform::Scene& s) { online::testing::build_menu(s, at_start); });
        // An empty scene at index 1, standing for a battle: loading it ends the menu scene and
        // leaves no backend object behind.
        engine_->add_scene("Level1", [](platform::Scene&) {});
        engine_->load_scene(0);
    }

    platform::Engine& engine() { return *engine_; }
    platform::ProgressStore& store() { return engine_->store(); }
    // Searches the current scene on each call, because a scene load replaces its objects and a
    // kept pointer would dangle. Gives null for an unknown name; shown() does not check for that,
    // so it takes only names the menu scene has.
    platform::GameObject* object(std::string_view name) const {
        for (platform::GameObject* o : engine_->scene()->objects())
            if (o->name() == name) return o;
        return nullptr;
    }
    bool shown(std::string_view name) const { return object(name)->active_self(); }
    // The values are positional and must keep the order of Shown's fields: panel, packoffone,
    // popup, limited1, limited2.
    Shown state() const {
        return {shown("panel_displayname"), shown("packoffone"), shown("popup_packoff"),
                shown("pack_Limited1"), shown("pack_Limited2")};
    }
    // Null once the menu has been left for Level1, which has no backend object.
    online::backendManager* manager() const {
        auto* o = object("backend");
        return o ? o->get_component<online::backendManager>() : nullptr;
    }
    // Counts over the engine's whole recent log, so the number keeps growing across scene loads;
    // tests that act in several steps compare running totals.
    int errors() const {
        int n = 0;
        for (const std::string& line : engine_->log().recent())
            if (line.find(kErrorLine) != std::string::npos) ++n;
        return n;
    }
    // The failure lines that give `why` as their reason.
    int errors_for(const std::string& why) const {
        // The reason has to follow the error text and a colon directly; the same words elsewhere
        // in a line do not count.
        int n = 0;
        for (const std::string& line : engine_->log().recent())
            if (line.find(std::string(kErrorLine) + ": " + why) != std::string::npos) ++n;
        return n;
    }
    // Without a manager nothing can be in flight, so waiting for zero ends at once in Level1.
    std::size_t in_flight() const { return manager() ? manager()->requests_in_flight() : 0; }

    // Frames at the fixed 60 Hz, giving the loopback service real time to answer.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->step();
            ++frames_run_;
            // Game time moves by a sixtieth of a second per step whatever the wall clock does.
            // Without this pause sixty steps could be over before the service had answered
            // anything.
            std::this_thread::sleep_for(1ms);
        }
    }
    // Frames until `done` holds; false when it has not after `limit` of wall time.
    template <class Pred>
    bool frames_until(Pred done, std::chrono::milliseconds limit = 5000ms) {
        // The limit is wall time because the answers come in real time. The condition is tested
        // before the clock, so one that already holds costs no frame, and one that comes true on
        // the last frame still counts.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
        }
        return true;
    }
    // Frames for `wall` of real time.
    void frames_for(std::chrono::milliseconds wall) {
        const auto end = std::chrono::steady_clock::now() + wall;
        while (std::chrono::steady_clock::now() < end) frames(1);
    }
    // Past the one-second wait, until every request has been answered.
    bool settle() {
        // Sixty frames make the one second of waiting and the next one fires the login. Without
        // them nothing would be in flight yet, and the wait below would succeed before the login
        // had begun.
        frames(61);
        return frames_until([this] { return in_flight() == 0; });
    }
    int frames_run() const { return frames_run_; }

    // The tap gives the field the focus that typing needs, and the frames let each input be
    // handled. ASSERT_TRUE leaves only this helper, so after a failed tap the calling test still
    // runs on.
    void type_name(const std::string& name) {
        ASSERT_TRUE(engine_->tap_ui("Displaynamee"));
        frames(3);
        engine_->type_text(name);
        frames(2);
    }
    void tap_confirm() {
        ASSERT_TRUE(engine_->tap_ui("btn_confirm_name"));
        frames(3);
    }
    void tap_close() {
        ASSERT_TRUE(engine_->tap_ui("btn_close_name"));
        frames(3);
    }
    std::string name_problem() const {
        return object("name_problem")->get_component<platform::Text>()->text;
    }

  private:
    std::unique_ptr<platform::Engine> engine_;
    int frames_run_ = 0;
};

// Replaces any earlier backend.conf. The stream closes on return, so the file is complete before a
// Menu reads it. The ca_file line is written only when a path is given; otherwise the system's
// authorities apply.
void point_game_at(const std::filesystem::path& data_dir, const std::string& url,
                   long timeout_ms = 3000, const std::string& ca_file = "") {
    std::ofstream conf(data_dir / "backend.conf");
    conf << "# test service\nurl = " << url << "\ntimeout_ms = " << timeout_ms << "\n";
    if (!ca_file.empty()) conf << "ca_file = " << ca_file << "\n";
}

// Gives the first line without its line break, which would otherwise change the hash made from the
// device id. A file that cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

// Gives each test a data folder of its own, and clears the environment before any engine exists,
// since a backend named there would win over backend.conf. Fixtures that override SetUp have to
// call this one first.
class BackendEnvironment : public ::testing::Test {
  protected:
    void SetUp() override { online::testing::clear_backend_environment(); }
    ScratchFolder game_dir_;
};

class MenuAgainstService : public BackendEnvironment {
  protected:
    void SetUp() override {
        BackendEnvironment::SetUp();
        service_ = std::make_unique<RunningService>(service_dir_.path() / "backend.db",
                                                    backend::testing::unlimited_settings());
        ASSERT_TRUE(service_->ok()) << service_->error();
        point_game_at(game_dir_.path(), service_->url());
    }
    // Finds the account the way the service knows it: the id in the game's data folder is hashed
    // with SHA-256 and looked up in the service's store. Empty when the lookup fails or no account
    // exists, so it also tells whether a login has reached the service.
    std::optional<backend::PlayerDetails> player() {
        const std::string device = read_file(game_dir_.path() / "device_id");
        auto id = service_->store().player_id_for_custom_id_hash(backend::sha256_hex(device));
        if (!id.ok() || !id.value) return std::nullopt;
        return service_->store().player(*id.value).value;
    }
    // Writes to the service's store directly, without a request. Call it before the login, whose
    // answer decides the offers.
    void title(const backend::TextMap& data) {
        for (const auto& [k, v] : data) ASSERT_TRUE(service_->store().set_title_data(k, v, 1).ok());
    }

    // Declared before the service so that it is destroyed after it: the database file's folder
    // must outlast the server that has it open.
    ScratchFolder service_dir_;
    std::unique_ptr<RunningService> service_;
};

TEST_F(MenuAgainstService, FirstRunCreatesTheAccountAndAsksForAName) {
    Menu menu(game_dir_.path(), Shown{});
    // Fifty frames are about 0.83 seconds, still short of the login.
    menu.frames(50);
    EXPECT_FALSE(player()) << "the login waits one second";
    ASSERT_TRUE(menu.settle());
    const auto account = player();
    ASSERT_TRUE(account) << "the first login made the account";
    EXPECT_EQ(account->profile.display_name, "");
    EXPECT_TRUE(menu.shown("panel_displayname"));
    EXPECT_FALSE(menu.store().has_key("username"));
    EXPECT_EQ(menu.errors(), 0);
}

TEST_F(MenuAgainstService, OfferSwitchesApplyOnlyWhenAllThreeArePresent) {
    struct Case {
        const char* what;
        backend::TextMap title;
        Shown at_start;
        Shown expected;
    };
    // The panel is shown after each of these logins: the device never named itself.
    const Shown start{
        .panel = false, .packoffone = false, .popup = false, .limited1 = true, .limited2 = true};
    // An offer follows its switch only when all three keys came, and then only for exactly "on" or
    // "off"; another spelling leaves the object as it was. "On" leaves packoffone hidden because
    // it started hidden, and "OFF" leaves pack_Limited2 shown because it started shown. With a key
    // missing, even the valid "off" for pack_Limited1 changes nothing. In the fourth case "off"
    // hides the pop-up along with packoffone.
    const Case cases[] = {
        {"on, off, off: the pop-up waits for the name panel",
         {{"Pack_Offone", "on"}, {"pack_Limited1", "off"}, {"pack_Limited2", "off"}},
         start,
         {true, true, false, false, false}},
        {"one key missing",
         {{"Pack_Offone", "on"}, {"pack_Limited1", "off"}},
         start,
         {true, false, false, true, true}},
        {"a value differing in case",
         {{"Pack_Offone", "On"}, {"pack_Limited1", "off"}, {"pack_Limited2", "off"}},
         start,
         {true, false, false, false, false}},
        {"off hides, other keys ignored",
         {{"Pack_Offone", "off"},
          {"pack_Limited1", "on"},
          {"pack_Limited2", "OFF"},
          {"news", "on"}},
         {false, true, true, false, true},
         {true, false, false, true, true}},
        {"no title data", {}, start, {true, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own service and data folder, so no title data, account or device id
        // carries over. Both are declared ahead of the service and the menu that use them, and so
        // outlive them.
        ScratchFolder service_dir;
        ScratchFolder game_dir;
        RunningService service(service_dir.path() / "backend.db",
                               backend::testing::unlimited_settings());
        ASSERT_TRUE(service.ok());
        for (const auto& [k, v] : c.title)
            ASSERT_TRUE(service.store().set_title_data(k, v, 1).ok());
        point_game_at(game_dir.path(), service.url());
        Menu menu(game_dir.path(), c.at_start);
        ASSERT_TRUE(menu.settle());
        const Shown s = menu.state();
        EXPECT_EQ(s.panel, c.expected.panel);
        EXPECT_EQ(s.packoffone, c.expected.packoffone);
        EXPECT_EQ(s.popup, c.expected.popup);
        EXPECT_EQ(s.limited1, c.expected.limited1);
        EXPECT_EQ(s.limited2, c.expected.limited2);
        EXPECT_EQ(menu.errors(), 0);
    }
}

TEST_F(MenuAgainstService, TheNamePanelAndTheOfferPopUpShowOneAtATime) {
    title({{"Pack_Offone", "on"}, {"pack_Limited1", "on"}, {"pack_Limited2", "on"}});
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    // Two more frames after the answer give a pop-up that wrongly ignored the open panel the
    // chance to appear.
    menu.frames(2);
    EXPECT_TRUE(menu.shown("panel_displayname"));
    EXPECT_TRUE(menu.shown("packoffone"));
    EXPECT_FALSE(menu.shown("popup_packoff")) << "never stacked over the name panel";
    menu.tap_close();
    menu.frames(1);
    EXPECT_FALSE(menu.shown("panel_displayname"));
    EXPECT_TRUE(menu.shown("popup_packoff")) << "the offer follows once the panel is closed";
}

TEST_F(MenuAgainstService, ANameGivenBeforeTheLoginAnsweredIsNotAskedForAgain) {
    Menu menu(game_dir_.path(), Shown{.panel = true});  // the scene shows the panel itself
    menu.frames(2);
    // The whole entry takes ten frames, 2 before it, 5 for typing and 3 for confirming, so the
    // name is given well before the login at sixty.
    menu.type_name("گردآفرید");
    menu.tap_confirm();  // waits for the login
    ASSERT_TRUE(menu.settle());
    // Half a second more, to catch a panel that the login's answer would open late.
    menu.frames(30);
    EXPECT_EQ(player()->profile.display_name, "گردآفرید");
    EXPECT_FALSE(menu.shown("panel_displayname"));
    EXPECT_EQ(menu.errors(), 0);
}

TEST_F(MenuAgainstService, AnEmptyNameSendsNothingAndAGoodOneIsKept) {
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    ASSERT_TRUE(menu.shown("panel_displayname"));

    menu.tap_confirm();
    EXPECT_TRUE(menu.shown("panel_displayname")) << "an empty name keeps the panel";
    EXPECT_EQ(menu.in_flight(), 0u) << "and sends nothing";

    // The name ends in a space and a no-break space, U+00A0, which is two bytes in UTF-8. Trimming
    // only ASCII spaces would leave it on, and the comparison with the stored name would fail.
    menu.type_name("  رستم دستان \u00a0");  // the spaces around it are not part of the name
    menu.tap_confirm();
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    menu.frames(1);
    EXPECT_FALSE(menu.shown("panel_displayname")) << "closed once the name is taken";
    EXPECT_EQ(menu.store().get("username"), 1);
    EXPECT_EQ(player()->profile.display_name, "رستم دستان");
    EXPECT_EQ(menu.errors(), 0);

    // The same data folder means the same account and store, so this login is a returning
    // player's. The reload starts the second of waiting afresh, which settle() counts on.
    menu.engine().load_scene("Menu");  // a later visit to the menu
    menu.frames(1);
    ASSERT_TRUE(menu.settle());
    EXPECT_FALSE(menu.shown("panel_displayname")) << "an accepted name is not asked for again";
}

TEST_F(MenuAgainstService, ARefusedNameKeepsThePanelSaysWhyAndIsAskedForAgainAtTheNextLogin) {
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    menu.type_name("<script>");
    menu.tap_confirm();
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    menu.frames(1);
    // The login succeeded, so the one error line is the refusal of the name.
    EXPECT_EQ(menu.errors(), 1);
    EXPECT_FALSE(menu.store().has_key("username"));
    EXPECT_TRUE(menu.shown("panel_displayname")) << "the player can try another name";
    EXPECT_EQ(menu.name_problem(), menu.engine().strings().get("online.name_refused_rules"));

    menu.tap_close();
    EXPECT_FALSE(menu.shown("panel_displayname"));
    // Time for anything in the running scene to reopen the panel. Only the reload further down,
    // with its new login, may do that, because no accepted name was stored.
    menu.frames(30);
    EXPECT_FALSE(menu.shown("panel_displayname")) << "closed stays closed in this visit";

    menu.engine().load_scene("Menu");
    menu.frames(1);
    ASSERT_TRUE(menu.settle());
    EXPECT_TRUE(menu.shown("panel_displayname"));
}

TEST_F(MenuAgainstService, SpecialPacksLeaveTheirRecords) {
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    // The shop's packs 6 to 9.
    for (const char* key : {"PackOff", "pack_Limited1", "pack_Limited2", "for u"})
        menu.manager()->SendDataPlayer(key, "orvane");
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    // Comparing the whole map also rules out extra records, and shows that the key "for u" reaches
    // the service with its space.
    EXPECT_EQ(player()->user_data, (backend::TextMap{{"PackOff", "orvane"},
                                                     {"for u", "orvane"},
                                                     {"pack_Limited1", "orvane"},
                                                     {"pack_Limited2", "orvane"}}));
    EXPECT_EQ(menu.errors(), 0);
}

TEST_F(MenuAgainstService, TheStatisticCarriesTheLevelLastPlayed) {
    Menu menu(game_dir_.path(), Shown{});
    // Set higher before the login and lowered after it, so a 3 at the service shows that the level
    // is read when the statistic is sent and that a lower value is not held back by a higher one.
    menu.store().set("levelG", 7);
    ASSERT_TRUE(menu.settle());
    menu.store().set("levelG", 3);  // a battle replaying level 3 stores its number
    menu.manager()->SendLeaderBoard();
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    const auto stats = player()->statistics;
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].name, "LevelPlayer");
    EXPECT_EQ(stats[0].value, 3);
    EXPECT_EQ(menu.errors(), 0);
}

TEST_F(MenuAgainstService, ARecordMadeWhileTheLoginIsOnItsWayFollowsIt) {
    Menu menu(game_dir_.path(), Shown{});
    menu.frames(60);
    // The login routine fires within this frame; the record waits for its ticket.
    menu.frames(1);
    // Makes sure that the login really is on its way; otherwise the record would take the path of
    // one made before or after it, which other tests cover.
    ASSERT_GT(menu.in_flight(), 0u);
    menu.manager()->SendDataPlayer("for u", "orvane");
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    EXPECT_EQ(player()->user_data.at("for u"), "orvane");
    EXPECT_EQ(menu.errors(), 0);
}

TEST_F(MenuAgainstService, ARecordBeforeTheLoginWaitsForIt) {
    Menu menu(game_dir_.path(), Shown{});
    menu.frames(2);
    menu.manager()->SendDataPlayer("PackOff", "orvane");
    // With the two frames above this is about half a second, so the record is still waiting and
    // neither an error nor an account may exist.
    menu.frames(30);
    EXPECT_EQ(menu.errors(), 0);
    EXPECT_FALSE(player()) << "nothing is sent before the login";
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(player()->user_data.at("PackOff"), "orvane");
    EXPECT_EQ(menu.errors(), 0);
}

class MenuOverHttps : public BackendEnvironment {
  protected:
    // Called by each test rather than from SetUp, because the tests differ in how they point the
    // game at the service afterwards. Its assertions leave only this helper, not the test.
    void start_service() {
        ASSERT_TRUE(online::testing::write_self_signed(tls_dir_.path()));
        service_ = std::make_unique<RunningService>(
            service_dir_.path() / "backend.db", backend::testing::unlimited_settings(),
            backend::seconds_since_epoch, backend::AccessLog{},
            backend::testing::TlsFiles{tls_dir_.path() / "cert.pem", tls_dir_.path() / "key.pem"});
        ASSERT_TRUE(service_->ok()) << service_->error();
        // rfind with position 0 can match only at the start, so this tests the prefix; a service
        // that fell back to plain HTTP would make both tests meaningless.
        ASSERT_EQ(service_->url().rfind("https://", 0), 0u);
    }
    ScratchFolder tls_dir_;
    ScratchFolder service_dir_;
    std::unique_ptr<RunningService> service_;
};

TEST_F(MenuOverHttps, LogsInWhenTheCertificateIsTrusted) {
    start_service();
    // A self-signed certificate is its own issuer, so the service's certificate file also serves
    // as the authority to check it against.
    point_game_at(game_dir_.path(), service_->url(), 3000, (tls_dir_.path() / "cert.pem").string());
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(menu.errors(), 0);
    EXPECT_TRUE(menu.shown("panel_displayname"));
    EXPECT_EQ(service_->store().list_players(0, 10).value.size(), 1u);
}

TEST_F(MenuOverHttps, RefusesAServiceItCannotVerify) {
    start_service();
    point_game_at(game_dir_.path(), service_->url());  // the system's authorities only
    Menu menu(game_dir_.path(), Shown{});
    ASSERT_TRUE(menu.settle());
    // The failed login is one line, and no other request was made.
    EXPECT_EQ(menu.errors(), 1);
    EXPECT_FALSE(menu.shown("panel_displayname"));
    EXPECT_TRUE(service_->store().list_players(0, 10).value.empty())
        << "nothing was sent to a service that could not be verified";
}

// A port that refuses connections: bound once to learn a free number, then closed.
int closed_port() {
    // The zeroed address asks for port 0, for which the system picks a free one; getsockname then
    // reads the number back in network byte order, hence ntohs. With no listener on it, a
    // connection is refused at once instead of running into the timeout.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Takes connections into its backlog and never answers.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The system completes connections to a listening socket by itself, up to the backlog. As
        // accept is never called, a client connects, sends its request and waits until its own
        // timeout ends it.
        listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Answers every request with the same status and body.
class FixedAnswer {
  public:
    // The handlers copy the status and body because they run after the constructor has returned.
    // Binding comes before the thread starts, so the port is known to url() at once. The
    // constructor then waits up to about two seconds for the server to run, so that a test's first
    // request finds it listening.
    FixedAnswer(int status, std::string body) {
        server_.Post(".*", [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
        server_.Get(".*", [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // Stopping has to come first: listen_after_bind holds the thread until then, and join would
    // wait for ever. The join has to come before the members go, since the thread uses server_.
    ~FixedAnswer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(MenuAgainstService, ARecordNotYetAcknowledgedIsKeptAndSentAtTheNextLogin) {
    const std::string unsent = "UnsentRecord_PackOff";
    {
        // Granted while the login is still on its way, and the game quits before any answer.
        Menu menu(game_dir_.path(), Shown{});
        // Sixty frames of waiting and the one that sends the login; the record made next can only
        // wait for the ticket.
        menu.frames(61);
        menu.manager()->SendDataPlayer("PackOff", "orvane");
        EXPECT_EQ(menu.store().get(unsent), 1);
    }
    // The login itself may or may not have made the account before the quit, so both no account
    // and an account without the record are accepted.
    EXPECT_FALSE(player() && player()->user_data.count("PackOff")) << "nothing reached it";
    {
        Menu menu(game_dir_.path(), Shown{});
        EXPECT_EQ(menu.store().get(unsent), 1) << "kept across the quit";
        ASSERT_TRUE(menu.settle());
        ASSERT_TRUE(player());
        EXPECT_EQ(player()->user_data.at("PackOff"), "orvane") << "sent at the next login";
        EXPECT_EQ(menu.store().get(unsent), 0) << "no longer kept once acknowledged";
        EXPECT_EQ(menu.errors(), 0);
    }
    {
        // Granted just before leaving the menu for a battle, with the service slow to answer.
        SilentListener slow;
        // The short timeout keeps the test quick; this service never answers, so the record cannot
        // be acknowledged from here.
        point_game_at(game_dir_.path(), slow.url(), 400);
        Menu menu(game_dir_.path(), Shown{});
        menu.frames(62);
        menu.manager()->SendDataPlayer("for u", "orvane");
        menu.engine().load_scene("Level1");
        menu.frames(2);
        // The stored key has an underscore where the record's name has a space: "for u" is kept as
        // UnsentRecord_for_u.
        EXPECT_EQ(menu.store().get("UnsentRecord_for_u"), 1);
        // Rewritten while the engine runs. The menu reads the address again when it loads, so the
        // next login goes to the real service and takes the kept record with it.
        point_game_at(game_dir_.path(), service_->url());
        menu.engine().load_scene("Menu");
        menu.frames(1);
        ASSERT_TRUE(menu.settle());
        EXPECT_EQ(player()->user_data.at("for u"), "orvane");
        EXPECT_EQ(menu.store().get("UnsentRecord_for_u"), 0);
        // The requests dropped on leaving for Level1 leave no error line, although they were never
        // answered.
        EXPECT_EQ(menu.errors(), 0);
    }
}

using MenuWithoutService = BackendEnvironment;

// Every request the game makes, once, after the login has had its go.
void make_every_write(Menu& menu) {
    // Makes three requests: a record, the statistic and a name. The name panel has to be shown
    // beforehand, since the name goes through its field and button.
    menu.manager()->SendDataPlayer("PackOff", "orvane");
    menu.manager()->SendLeaderBoard();
    menu.type_name("آرش");
    menu.tap_confirm();
}

TEST_F(MenuWithoutService, DownServiceCostsOneLinePerRequestAndNothingElse) {
    point_game_at(game_dir_.path(), "http://127.0.0.1:" + std::to_string(closed_port()));
    const Shown start{
        .panel = true, .packoffone = true, .popup = false, .limited1 = true, .limited2 = false};
    Menu menu(game_dir_.path(), start);
    // Only two frames in, so the record below is made before the login and shares its fate.
    menu.frames(2);
    menu.manager()->SendDataPlayer("for u", "orvane");  // waits for the login, then fails with it
    ASSERT_TRUE(menu.settle());
    EXPECT_EQ(menu.errors(), 2) << "the login and the record";
    EXPECT_EQ(menu.errors_for("no connection"), 1) << "the login says why";
    EXPECT_EQ(menu.errors_for("not sent"), 1) << "the record never went out";
    const Shown s = menu.state();
    EXPECT_TRUE(s.panel && s.packoffone && !s.popup && s.limited1 && !s.limited2)
        << "the scene's own state";

    // The login is over and has failed, so these three have no ticket to wait for; each adds its
    // own line, taking the total from 2 to 5.
    make_every_write(menu);
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    EXPECT_EQ(menu.errors(), 5) << "one line for each of the three writes";
    EXPECT_TRUE(menu.shown("panel_displayname")) << "the name was not taken";
    EXPECT_EQ(menu.name_problem(), menu.engine().strings().get("online.name_no_connection"));
    EXPECT_FALSE(menu.store().has_key("username"));
    // Two seconds of game time, twice the login's wait, in which a retry would have added a line.
    menu.frames(120);
    EXPECT_EQ(menu.errors(), 5) << "nothing is retried";
}

// Without an address the game is played offline: every request ends at once, and that is
// information said once, not an error.
TEST_F(MenuWithoutService, NoAddressIsOfflinePlayNotAnError) {
    Menu menu(game_dir_.path(), Shown{.panel = true});
    // Past the login at frame 61, so that it has already ended for want of an address when the
    // writes are made.
    menu.frames(63);
    make_every_write(menu);
    menu.frames(2);
    EXPECT_EQ(menu.errors(), 0);
    EXPECT_EQ(menu.in_flight(), 0u);
    int offline = 0, errors = 0;
    for (const std::string& line : menu.engine().log().recent()) {
        // Each comparison is a bool that adds 1 for a matching line. The second one counts lines
        // with ERROR for whatever reason, which is wider than errors().
        offline += line.find("INFO backend: no service address is set") != std::string::npos;
        errors += line.find("ERROR") != std::string::npos;
    }
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(MenuWithoutService, AHangingServiceTimesOutWithoutHoldingAFrame) {
    SilentListener silent;
    constexpr long kTimeoutMs = 600;
    point_game_at(game_dir_.path(), silent.url(), kTimeoutMs);
    Menu menu(game_dir_.path(), Shown{});
    // One frame past the login. These frames need only a fraction of the timeout in real time, so
    // the request is still open, as the next line requires.
    menu.frames(62);
    ASSERT_EQ(menu.in_flight(), 1u);
    menu.manager()->SendDataPlayer("pack_Limited1", "orvane");  // waits on the login
    EXPECT_EQ(menu.errors(), 0);
    // Counted from here to leave out the frames of the login's wait. At roughly a millisecond or
    // more each, hundreds can fit into what is left of the 600 ms, so more than 10 is a modest
    // demand.
    const int before = menu.frames_run();
    ASSERT_TRUE(menu.frames_until([&] { return menu.in_flight() == 0; }));
    EXPECT_EQ(menu.errors(), 2) << "the login timed out, and the record that waited on it failed";
    EXPECT_EQ(menu.errors_for("time-out"), 1);
    // A frame that waited for the network would have used up the timeout in one or two frames.
    EXPECT_GT(menu.frames_run() - before, 10) << "frames went on while the request hung";
    EXPECT_FALSE(menu.shown("panel_displayname"));
}

TEST_F(MenuWithoutService, GarbageAnswersAreFailures) {
    struct Case {
        const char* what;
        int status;
        const char* body;
        const char* why;  // in the log line
    };
    // The reason shows which check turned the answer down. The 500 carries a well-formed ticket
    // and still has to be "refused", so the status counts before the body. In the ticket with a
    // line break, the raw string keeps \r\n as written and the JSON parser turns it into a real
    // one, which would end the header line the ticket is sent in.
    const Case cases[] = {
        {"not JSON", 200, "<html>welcome</html>", "bad answer"},
        {"a list", 200, "[1, 2, 3]", "bad answer"},
        {"no ticket", 200, R"({"player_id": "p"})", "bad answer"},
        {"a ticket of the wrong type", 200, R"({"player_id": "p", "session_ticket": 5})",
         "bad answer"},
        {"a server error", 500, R"({"session_ticket": "t", "player_id": "p"})", "refused"},
        {"a ticket that would break its header", 200,
         R"({"player_id": "p", "session_ticket": "0123456789abcdef\r\nX-Evil: 1"})", "bad answer"},
        {"empty", 200, "", "bad answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        // Declared before the menu so that the server outlives the engine that talks to it.
        FixedAnswer answer(c.status, c.body);
        point_game_at(dir.path(), answer.url());
        Menu menu(dir.path(), Shown{.panel = true, .packoffone = true});
        ASSERT_TRUE(menu.settle());
        // A bad answer to the login ends the matter with one line, and the panels checked below
        // keep the state they started in.
        EXPECT_EQ(menu.errors(), 1);
        EXPECT_EQ(menu.errors_for(c.why), 1);
        EXPECT_TRUE(menu.shown("panel_displayname"));
        EXPECT_TRUE(menu.shown("packoffone"));
    }
}

TEST_F(MenuWithoutService, LeavingTheMenuDropsRequestsStillWaiting) {
    SilentListener silent;
    point_game_at(game_dir_.path(), silent.url(), 400);
    Menu menu(game_dir_.path(), Shown{});
    menu.frames(62);
    ASSERT_EQ(menu.in_flight(), 1u);
    menu.engine().load_scene("Level1");
    // More than twice the 400 ms timeout, and the engine keeps stepping throughout, so a callback
    // that survived the scene would have had its chance to run.
    menu.frames_for(900ms);  // well past the timeout
    // Index 1 is Level1, the second scene added. The manager went with the menu, so in_flight()
    // would read 0 here in any case; the log is what can show a late callback.
    EXPECT_EQ(menu.engine().active_scene_index(), 1);
    EXPECT_EQ(menu.errors(), 0) << "no callback reaches the ended scene";
}

}  // namespace
