// Several service instances on one PostgreSQL database, as behind a load balancer: a ticket
// from one works on the others, and concurrent writes for one player from all of them land.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "postgres_schema.h"
#include "running_service.h"
#include "server/admin.h"
#include "server/postgres_player_store.h"

using nlohmann::json;
using namespace backend;
using backend::testing::PostgresSchema;
using backend::testing::RunningService;

namespace {

// Runs two service instances in one process, each over its own store, with both stores opened on
// the same PostgreSQL schema, so state can pass between them only through the database. The
// fixture opens the stores and services before each test body. Most tests then log in over HTTP,
// carry the returned ticket in a bearer header and send requests to either instance. Some also
// read a store or a direct connection to check what was really written. Without a test server the
// tests are skipped.
class SharedPostgres : public ::testing::Test {
  protected:
    static constexpr int kInstances = 2;

    void SetUp() override {
        if (!schema_.available()) {
            GTEST_SKIP() << "no test PostgreSQL server (run under tools/with-postgres.sh)";
        }
        // Each service gets a reference to the store just opened, so the store must come first. A
        // failed ASSERT here ends the setup, and the test body does not run.
        for (int i = 0; i < kInstances; ++i) {
            std::string error;
            stores_.push_back(PostgresPlayerStore::open(schema_.conninfo(), 4, error));
            ASSERT_TRUE(stores_.back()) << error;
            services_.push_back(std::make_unique<RunningService>(
                *stores_.back(), backend::testing::unlimited_settings()));
            ASSERT_TRUE(services_.back()->ok()) << services_.back()->error();
        }
    }
    // Services go first because they hold references to the stores. This also runs after a skipped
    // setup, when both vectors are still empty.
    void TearDown() override {
        services_.clear();
        stores_.clear();
    }
    // Every call makes a separate client, so each thread can have its own connection instead of
    // sharing one.
    std::unique_ptr<httplib::Client> client(int instance) {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", services_[instance]->port());
        c->set_read_timeout(10, 0);
        return c;
    }
    // A failed login is recorded as a test failure but does not stop the caller. No response gives
    // a null value, and an unparsable body gives a discarded one, not an exception.
    static json login(httplib::Client& c, const std::string& device) {
        const auto r = c.Post("/v1/login", json{{"custom_id", device}}.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 200);
        return r ? json::parse(r->body, nullptr, false) : json();
    }
    // Needs a JSON object: value() throws on the null that a failed login returns. An object
    // without a ticket gives an empty bearer token.
    static httplib::Headers bearer(const json& login) {
        return {{"Authorization", "Bearer " + login.value("session_ticket", "")}};
    }

    // Declared first so that it is destroyed last, after the stores and services that use it.
    PostgresSchema schema_;
    std::vector<std::unique_ptr<PostgresPlayerStore>> stores_;
    std::vector<std::unique_ptr<RunningService>> services_;
};

TEST_F(SharedPostgres, ATicketFromOneInstanceWorksOnTheOther) {
    auto a = client(0);
    auto b = client(1);
    const json first = login(*a, "device-shared-1");
    const auto named = b->Post("/v1/display-name", bearer(first), R"({"display_name":"گردآفرید"})",
                               "application/json");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->status, 200);
    // The name was set through instance 1, so seeing it in a login on instance 0 shows that the
    // profile is read from shared state.
    const json again = login(*a, "device-shared-1");
    EXPECT_EQ(again["player_id"], first["player_id"]);
    EXPECT_EQ(again["info"]["profile"]["display_name"], "گردآفرید");
    // A ticket that no instance issued must be refused, which shows that the success above did not
    // come from accepting any token.
    const auto forged =
        b->Get("/v1/title-data", {{"Authorization", "Bearer " + std::string(64, 'a')}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);
}

TEST_F(SharedPostgres, OneNewDeviceLoggingInOnBothAtOnceGetsOneAccount) {
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes only its own slot and needs no lock.
    std::vector<json> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Even threads use instance 0 and odd ones instance 1, four logins each.
            auto c = client(t % kInstances);
            answers[t] = login(*c, "device-racing-1");
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> players;
    int created = 0;
    for (const json& a : answers) {
        // A missing id enters the set as an empty string, so an answer without one also breaks the
        // single-player check.
        players.insert(a.value("player_id", ""));
        created += a.value("newly_created", false) ? 1 : 0;
    }
    EXPECT_EQ(players.size(), 1u);
    EXPECT_EQ(created, 1);
}

TEST_F(SharedPostgres, ConcurrentWritesForOnePlayerFromBothInstancesAllLand) {
    auto first = client(0);
    const json player = login(*first, "device-shared-2");
    constexpr int kWritesEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int instance = 0; instance < kInstances; ++instance) {
        threads.emplace_back([&, instance] {
            auto c = client(instance);
            for (int i = 0; i < kWritesEach; ++i) {
                // The instance number is part of the key, so the threads never write the same key
                // and a lost write shows up as a missing one.
                const std::string key = "k" + std::to_string(instance) + "_" + std::to_string(i);
                const auto r = c->Post("/v1/user-data", bearer(player),
                                       json{{"data", {{key, "v"}}}}.dump(), "application/json");
                const auto s =
                    c->Post("/v1/statistics", bearer(player),
                            json{{"statistics", {{{"name", "LevelPlayer"}, {"value", i}}}}}.dump(),
                            "application/json");
                if (!r || r->status != 200 || !s || s->status != 200) ++refused;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(refused, 0);
    // Read straight from a store once both threads have joined, so no write is still under way.
    const auto details = stores_[1]->player(player["player_id"].get<std::string>());
    ASSERT_TRUE(details.ok() && details.value);
    EXPECT_EQ(details.value->user_data.size(), std::size_t{kInstances * kWritesEach});
    ASSERT_EQ(details.value->statistics.size(), 1u);
    // Each thread sends 0 to 24 in order, so whichever request lands last overall carries 24.
    EXPECT_EQ(details.value->statistics[0].value, kWritesEach - 1);

    // The key limit holds across instances too: both race to fill the last free keys.
    std::vector<std::thread> fillers;
    std::atomic<int> written{0};
    // 50 keys are stored already and 20 more are tried. The check on successes can hold only if
    // the limit lies between 50 and 70.
    for (int instance = 0; instance < kInstances; ++instance) {
        fillers.emplace_back([&, instance] {
            auto c = client(instance);
            for (int i = 0; i < 10; ++i) {
                const std::string key = "f" + std::to_string(instance) + "_" + std::to_string(i);
                const auto r = c->Post("/v1/user-data", bearer(player),
                                       json{{"data", {{key, "v"}}}}.dump(), "application/json");
                if (r && r->status == 200) ++written;
            }
        });
    }
    for (auto& t : fillers) t.join();
    const auto full = stores_[0]->player(player["player_id"].get<std::string>());
    EXPECT_EQ(full.value->user_data.size(), ServiceSettings{}.max_user_data_keys);
    // Exactly the free places must be reported as written: an extra success would mean a key
    // accepted beyond the limit or an answer that did not match the data.
    EXPECT_EQ(written,
              static_cast<int>(ServiceSettings{}.max_user_data_keys) - kInstances * kWritesEach);
}

TEST_F(SharedPostgres, TheAdminCommandSwitchesOffersForEveryInstance) {
    const std::string conninfo = schema_.conninfo();
    // Supplies just the connection setting and reports every other variable as unset, so the real
    // environment has no part in the result.
    const auto env = [&conninfo](std::string_view name) -> std::optional<std::string> {
        if (name == "DEZHBAN_SERVER_POSTGRES") return conninfo;
        return std::nullopt;
    };
    const char* argv[] = {"dezhban-admin", "offers", "off", "on", "off"};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_admin(5, argv, env, out, err), 0) << err.str();
    // Both services were started before the command ran, so they must pick up the change without a
    // restart.
    for (int instance = 0; instance < kInstances; ++instance) {
        auto c = client(instance);
        const json player = login(*c, "device-admin-" + std::to_string(instance));
        const auto title = c->Get("/v1/title-data", bearer(player));
        ASSERT_TRUE(title && title->status == 200);
        // Compares the whole object, so an additional or missing key fails as well as a wrong
        // value.
        EXPECT_EQ(
            json::parse(title->body)["data"],
            (json{{"Pack_Offone", "off"}, {"pack_Limited1", "on"}, {"pack_Limited2", "off"}}));
    }
}

TEST_F(SharedPostgres, MigrationsRunOnceAndANewerSchemaIsRefused) {
    std::string error;
    // The setup has already opened this schema twice, so this open finds the migrations done and
    // must not record them again.
    EXPECT_TRUE(PostgresPlayerStore::open(schema_.conninfo(), 1, error)) << error;
    auto direct = pg::Connection::open(schema_.conninfo(), error);
    ASSERT_TRUE(direct) << error;
    const auto count = direct->run("SELECT COUNT(*), MAX(version) FROM schema_migrations");
    ASSERT_TRUE(count.ok()) << count.error();
    EXPECT_EQ(count.integer(0, 0), PostgresPlayerStore::kSchemaVersion) << "one row per step";
    EXPECT_EQ(count.integer(0, 1), PostgresPlayerStore::kSchemaVersion);
    // Poses as a later schema; this works as long as 99 is above kSchemaVersion.
    ASSERT_TRUE(direct->run("INSERT INTO schema_migrations (version) VALUES (99)").ok());
    EXPECT_FALSE(PostgresPlayerStore::open(schema_.conninfo(), 1, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

}  // namespace

namespace {

// Array parameters carry any text: quotes, backslashes, commas, braces, the word NULL and the
// empty string arrive as they were sent, and in their order.
TEST_F(SharedPostgres, ArrayParametersArriveAsSent) {
    pg::Connection& db = schema_.admin();
    const std::vector<std::string> texts{"plain", "with \"quotes\"", "back\\slash\\",
                                         "a,b",   "{braces}",        "",
                                         "NULL",  " spaced ",        "نام"};
    // The last number is -(2^53 + 1), which a double cannot hold exactly, so a detour through
    // floating point would show.
    const std::vector<std::int64_t> numbers{0, -1, 2147483647, -9007199254740993};
    // WITH ORDINALITY numbers the elements as they arrive, and sorting by that number makes the
    // order testable. The subquery does not depend on the row, so its value repeats and row 0 is
    // enough.
    const auto r = db.run(
        "SELECT t.x, t.n, (SELECT array_agg(v ORDER BY i) FROM unnest($2::bigint[]) "
        "WITH ORDINALITY AS u(v, i))::text FROM unnest($1::text[]) WITH ORDINALITY AS t(x, n) "
        "ORDER BY t.n",
        {pg::text_array(texts), pg::integer_array(numbers)});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.rows(), static_cast<int>(texts.size()));
    for (int i = 0; i < r.rows(); ++i) EXPECT_EQ(r.text(i, 0), texts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(r.text(0, 2), "{0,-1,2147483647,-9007199254740993}");
    // An empty list must arrive as an array of zero elements; for a NULL array, cardinality would
    // give NULL rather than 0.
    const auto empty = db.run("SELECT cardinality($1::text[])", {pg::text_array({})});
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(empty.integer(0, 0), 0);
}

}  // namespace
