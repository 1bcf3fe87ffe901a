// Leaderboard ranks and deep pages from the count trees, on both stores, against the order
// worked out here from every value written: highest first, then earliest reached, then id.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "postgres_schema.h"
#include "running_service.h"
#include "server/postgres_player_store.h"
#include "server/sqlite_player_store.h"

using namespace backend;
using backend::testing::PostgresSchema;
using backend::testing::ScratchFolder;

namespace {

constexpr const char* kStat = "LevelPlayer";

enum class StoreKind { sqlite, postgres };

struct Held {
    std::int32_t value = 0;
    std::int64_t reached = 0;
};

class RankTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        if (GetParam() == StoreKind::postgres && !schema_.available()) {
            GTEST_SKIP() << "no test PostgreSQL server (run under tools/with-postgres.sh)";
        }
        store_ = open_store();
        ASSERT_TRUE(store_);
    }
    std::unique_ptr<PlayerStore> open_store() {
        std::string error;
        std::unique_ptr<PlayerStore> store;
        if (GetParam() == StoreKind::postgres) {
            store = PostgresPlayerStore::open(schema_.conninfo(), 4, error);
        } else {
            store = SqlitePlayerStore::open(folder_.path() / "b.db", error);
        }
        EXPECT_TRUE(store) << error;
        return store;
    }
    void add_players(int count) {
        for (int i = 0; i < count; ++i) {
            // Ids out of creation order, so the id tie-break is not the creation order.
            const std::string id = "p" + std::to_string((i * 37) % 211 + 100);
            const auto made = store_->login({.custom_id_hash = "hash-" + id,
                                             .create_account = true,
                                             .new_player_id = id,
                                             .ticket_hash = "ticket-" + id,
                                             .now = 1,
                                             .ticket_expires_at = 1000});
            ASSERT_TRUE(made.ok()) << made.error;
            ids_.push_back(id);
        }
    }
    void set(const std::string& id, std::int32_t value, std::int64_t now) {
        ASSERT_TRUE(store_->set_statistics(id, {{.name = kStat, .value = value}}, now).ok());
        auto [held, added] = model_.try_emplace(id, Held{value, now});
        if (!added && held->second.value != value) held->second = Held{value, now};
    }
    std::vector<std::string> expected_order() const {
        std::vector<std::string> order;
        for (const auto& [id, held] : model_) order.push_back(id);
        std::sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
            const Held& x = model_.at(a);
            const Held& y = model_.at(b);
            if (x.value != y.value) return x.value > y.value;
            if (x.reached != y.reached) return x.reached < y.reached;
            return a < b;
        });
        return order;
    }
    // Every page of every depth and every player's own place agree with `order`.
    void expect_board(const std::vector<std::string>& order, int page = 7) {
        const int n = static_cast<int>(order.size());
        for (int start = 0; start <= n + 1; ++start) {
            const auto got = store_->leaderboard(kStat, start, page);
            ASSERT_TRUE(got.ok()) << got.error;
            const int want = std::clamp(n - start, 0, page);
            ASSERT_EQ(static_cast<int>(got.value.size()), want) << "start " << start;
            for (int i = 0; i < want; ++i) {
                const auto& e = got.value[static_cast<std::size_t>(i)];
                EXPECT_EQ(e.position, start + i + 1);
                EXPECT_EQ(e.player_id, order[static_cast<std::size_t>(start + i)])
                    << "start " << start << ", row " << i;
            }
        }
        for (int i = 0; i < n; ++i) {
            const auto own = store_->leaderboard_entry(kStat, order[static_cast<std::size_t>(i)]);
            ASSERT_TRUE(own.ok()) << own.error;
            ASSERT_TRUE(own.value.has_value());
            EXPECT_EQ(own.value->position, i + 1) << order[static_cast<std::size_t>(i)];
        }
    }

    ScratchFolder folder_;
    PostgresSchema schema_;
    std::unique_ptr<PlayerStore> store_;
    std::vector<std::string> ids_;
    std::map<std::string, Held> model_;
};

INSTANTIATE_TEST_SUITE_P(Stores, RankTest,
                         ::testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         [](const auto& store) {
                             return store.param == StoreKind::sqlite ? "sqlite" : "postgres";
                         });

TEST_P(RankTest, RanksAndDeepPagesFollowEveryChange) {
    // More players than the first pages kept in memory hold, so pages read both ways, and
    // across the edge between them.
    add_players(130);
    std::mt19937 random(23);
    // Few values and few seconds, so most players tie on value and many on the second too;
    // the extremes of the value range and bucket edges (15, 16, 255, 256) among them.
    const std::int32_t values[] = {
        std::numeric_limits<std::int32_t>::min(), -1, 0, 15, 16, 255, 256, 5, 5, 200,
        std::numeric_limits<std::int32_t>::max()};
    std::int64_t now = 1'700'000'000;
    for (int step = 0; step < 300; ++step) {
        const auto& id = ids_[random() % ids_.size()];
        if (random() % 3 == 0) now += static_cast<std::int64_t>(random() % 20);
        set(id, values[random() % std::size(values)], now);
        if (step == 40 || step == 150) expect_board(expected_order());
    }
    expect_board(expected_order());
}

TEST_P(RankTest, MovesLeaveNoEmptiedBucketsBehind) {
    add_players(12);
    // On PostgreSQL two stores on one database stand for two instances, each counting into
    // its own stripe of the count rows: a player counted in by one and out by the other leaves
    // stripes that only sum to nothing.
    auto second = GetParam() == StoreKind::postgres ? open_store() : nullptr;
    // Values that part at low and at high levels of the value key, each reached in a new
    // second, and moved back and forth, so old buckets empty at every level of both trees.
    const std::int32_t values[] = {3, 4, 19, 300, -70000, 3};
    std::int64_t now = 1'000;
    for (int round = 0; round < 3; ++round) {
        for (const auto& id : ids_) {
            ++now;
            if (second && now % 2 == 0) std::swap(store_, second);
            set(id, values[static_cast<std::size_t>(now + round) % std::size(values)], now);
        }
    }
    // At the end every player on one of two values, so the others are held by no one.
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (second) std::swap(store_, second);
        set(ids_[i], 7 + static_cast<int>(i % 2), ++now);
    }
    expect_board(expected_order());
    // What is left is exactly what the stored values make: no bucket (its stripes summed) that
    // counts no one, one level-0 bucket per value held, and per value one per second.
    const char* const checks[][2] = {
        {"SELECT COUNT(*) FROM (SELECT 1 FROM rank_by_value GROUP BY name, level, bucket "
         "HAVING SUM(players) <= 0) e",
         "SELECT 0"},
        {"SELECT COUNT(*) FROM (SELECT 1 FROM rank_by_time GROUP BY name, value, level, bucket "
         "HAVING SUM(players) <= 0) e",
         "SELECT 0"},
        {"SELECT COUNT(DISTINCT bucket) FROM rank_by_value WHERE level = 0",
         "SELECT COUNT(DISTINCT value) FROM statistics"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT value, bucket FROM rank_by_time WHERE level = 0) e",
         "SELECT COUNT(*) FROM (SELECT DISTINCT value, updated_at FROM statistics) e"},
    };
    if (GetParam() == StoreKind::postgres) {
        // Rows of a stripe that sum to nothing with the others' are gone too.
        const auto zero = schema_.admin().run(
            ("SELECT COUNT(*) FROM " + schema_.name() + ".rank_by_time WHERE players = 0").c_str());
        ASSERT_TRUE(zero.ok()) << zero.error();
        EXPECT_EQ(zero.integer(0, 0), 0);
        for (const auto& [got, want] : checks) {
            const auto in_schema = [this](std::string sql) {
                for (const char* table : {"rank_by_value", "rank_by_time", "statistics"}) {
                    const std::string plain = std::string("FROM ") + table;
                    if (auto at = sql.find(plain); at != std::string::npos)
                        sql.replace(at, plain.size(), "FROM " + schema_.name() + "." + table);
                }
                const auto r = schema_.admin().run(sql.c_str());
                EXPECT_TRUE(r.ok()) << r.error();
                return r.ok() ? r.integer(0, 0) : -1;
            };
            EXPECT_EQ(in_schema(got), in_schema(want)) << got;
        }
        return;
    }
    store_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.path() / "b.db").c_str(), &db), SQLITE_OK);
    const auto count = [db](const char* sql) {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK) << sql;
        EXPECT_EQ(sqlite3_step(q), SQLITE_ROW) << sql;
        const auto n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    };
    for (const auto& [got, want] : checks) EXPECT_EQ(count(got), count(want)) << got;
    sqlite3_close(db);
}

TEST_P(RankTest, TheFirstPageShowsANewNameAtOnce) {
    add_players(3);
    set(ids_[0], 6, 100);
    set(ids_[1], 4, 100);
    ASSERT_TRUE(store_->leaderboard(kStat, 0, 10).ok());  // the first page is kept from here on
    set(ids_[2], 1, 101);
    ASSERT_TRUE(store_->set_display_name(ids_[1], "گردآفرید").ok());
    const auto page = store_->leaderboard(kStat, 0, 10);
    ASSERT_TRUE(page.ok()) << page.error;
    ASSERT_EQ(page.value.size(), 3u);
    EXPECT_EQ(page.value[1].player_id, ids_[1]);
    EXPECT_EQ(page.value[1].display_name, "گردآفرید");
    EXPECT_EQ(page.value[2].player_id, ids_[2]);
}

TEST_P(RankTest, AnUnchangedValueSentAgainKeepsItsPlace) {
    add_players(3);
    set(ids_[0], 6, 100);
    set(ids_[1], 6, 200);
    set(ids_[2], 6, 300);
    set(ids_[0], 6, 400);  // sent again: still reached at 100
    set(ids_[1], 6, 500);
    const std::vector<std::string> order{ids_[0], ids_[1], ids_[2]};
    EXPECT_EQ(expected_order(), order);
    expect_board(order, 2);
    // Leaving the value and coming back counts as reaching it anew.
    set(ids_[0], 7, 600);
    set(ids_[0], 6, 700);
    expect_board({ids_[1], ids_[2], ids_[0]}, 2);
}

TEST_P(RankTest, CountsSurviveARestartAndAreRebuiltFromOlderData) {
    add_players(20);
    for (int i = 0; i < 20; ++i) set(ids_[static_cast<std::size_t>(i)], i % 4, 1000 + i % 3);
    const auto order = expected_order();
    store_.reset();
    store_ = open_store();
    ASSERT_TRUE(store_);
    expect_board(order);

    // Data written before the counts existed: the upgrade counts what is stored.
    store_.reset();
    if (GetParam() == StoreKind::sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder_.path() / "b.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP TABLE rank_by_value; DROP TABLE rank_by_time; "
                               "PRAGMA user_version = 2",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else {
        ASSERT_TRUE(schema_.admin()
                        .execute(("SET search_path = " + schema_.name() +
                                  "; DROP TABLE rank_by_value; DROP TABLE rank_by_time; "
                                  "DELETE FROM schema_migrations WHERE version >= 2")
                                     .c_str())
                        .empty());
    }
    store_ = open_store();
    ASSERT_TRUE(store_);
    expect_board(order);
}

// A file of schema 3 held the same count tables with 16 children a node and a level more
// per tree: opening it counts them anew in the current layout, and later moves keep them.
TEST_P(RankTest, CountsOfTheEarlierLayoutAreCountedAnew) {
    if (GetParam() != StoreKind::sqlite) GTEST_SKIP() << "writes the SQLite file's tables";
    add_players(40);
    std::int64_t now = 1'700'000'000;
    const std::int32_t values[] = {-300, 0, 7, 255, 256, 70000};
    for (int i = 0; i < 40; ++i) {
        now += i % 3;
        set(ids_[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i) % 6], now);
    }
    store_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.path() / "b.db").c_str(), &db), SQLITE_OK);
    std::string old_layout =
        "DELETE FROM rank_by_value; DELETE FROM rank_by_time; "
        "INSERT INTO rank_by_value SELECT name, 0, 2147483647 - value, COUNT(*) "
        "FROM statistics GROUP BY name, value; "
        "INSERT INTO rank_by_time SELECT name, value, 0, updated_at, COUNT(*) "
        "FROM statistics GROUP BY name, value, updated_at; ";
    for (int level = 1; level < 9; ++level) {
        const std::string l = std::to_string(level);
        const std::string below = std::to_string(level - 1);
        if (level < 8) {
            old_layout += "INSERT INTO rank_by_value SELECT name, " + l +
                          ", bucket >> 4, SUM(players) FROM rank_by_value WHERE level = " + below +
                          " GROUP BY name, bucket >> 4; ";
        }
        old_layout += "INSERT INTO rank_by_time SELECT name, value, " + l +
                      ", bucket >> 4, SUM(players) FROM rank_by_time WHERE level = " + below +
                      " GROUP BY name, value, bucket >> 4; ";
    }
    old_layout += "PRAGMA user_version = 3;";
    ASSERT_EQ(sqlite3_exec(db, old_layout.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    store_ = open_store();
    ASSERT_TRUE(store_);
    expect_board(expected_order());
    for (int i = 0; i < 40; i += 3) {
        set(ids_[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i + 1) % 6], ++now);
    }
    expect_board(expected_order());
    store_.reset();
    ASSERT_EQ(sqlite3_open((folder_.path() / "b.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT (SELECT MAX(level) FROM rank_by_value), "
                           "(SELECT MAX(level) FROM rank_by_time), "
                           "(SELECT COUNT(*) FROM rank_by_time WHERE level = 0), "
                           "(SELECT COUNT(*) FROM (SELECT DISTINCT value, updated_at "
                           "FROM statistics)), (SELECT user_version FROM pragma_user_version)",
                           -1, &q, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 3) << "four levels over values";
    EXPECT_EQ(sqlite3_column_int(q, 1), 3) << "four levels over seconds";
    EXPECT_EQ(sqlite3_column_int(q, 2), sqlite3_column_int(q, 3));
    EXPECT_EQ(sqlite3_column_int(q, 4), SqlitePlayerStore::kSchemaVersion);
    sqlite3_finalize(q);
    sqlite3_close(db);
}

TEST_P(RankTest, ConcurrentWritersLeaveCountsThatAgreeWithTheValues) {
    add_players(30);
    // Two stores on one database (on SQLite, one file) stand for two instances.
    auto second = open_store();
    ASSERT_TRUE(second);
    PlayerStore& other = *second;
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            std::mt19937 random(static_cast<unsigned>(w));
            PlayerStore& store = w % 2 == 0 ? *store_ : other;
            for (int i = 0; i < 60; ++i) {
                const auto& id = ids_[random() % ids_.size()];
                const auto value = static_cast<std::int32_t>(random() % 5);
                EXPECT_TRUE(
                    store.set_statistics(id, {{.name = kStat, .value = value}}, 50 + i % 4).ok());
            }
        });
    }
    for (auto& t : writers) t.join();
    // The full page read in index order is the truth the counts must agree with.
    const auto all = store_->leaderboard(kStat, 0, 1000);
    ASSERT_TRUE(all.ok()) << all.error;
    std::vector<std::string> order;
    for (const auto& e : all.value) order.push_back(e.player_id);
    ASSERT_FALSE(order.empty());
    expect_board(order);
    std::swap(store_, second);
    expect_board(order);
}

// The daily best: a proof's score counts only when it beats the player's, and its record goes
// with it in the same write.
TEST_P(RankTest, ARaiseKeepsTheHigherValueAndItsDataOnly) {
    add_players(1);
    const std::string& id = ids_[0];
    const struct {
        std::int32_t value;
        const char* data;
        std::int32_t best;
        const char* kept;
    } steps[] = {
        {100, "first", 100, "first"},    // none held: raised
        {50, "lower", 100, "first"},     // lower: nothing changes
        {100, "equal", 100, "first"},    // equal: the earlier keeps its place and record
        {150, "higher", 150, "higher"},  // higher: both change
    };
    for (const auto& step : steps) {
        const auto best = store_->raise_statistic(id, {.name = kStat, .value = step.value},
                                                  {{"Run", step.data}}, 10, 10);
        ASSERT_TRUE(best.ok()) << best.error;
        EXPECT_EQ(best.value, step.best) << step.data;
        const auto details = store_->player(id);
        ASSERT_TRUE(details.ok() && details.value) << details.error;
        EXPECT_EQ(details.value->user_data.at("Run"), step.kept) << step.data;
        const auto own = store_->leaderboard_entry(kStat, id);
        ASSERT_TRUE(own.ok() && own.value) << own.error;
        EXPECT_EQ(own.value->value, step.best) << step.data;
    }
    // A player at their key limit: the value rises, the new key is not written.
    const auto full =
        store_->raise_statistic(id, {.name = kStat, .value = 200}, {{"Other", "x"}}, 1, 11);
    ASSERT_TRUE(full.ok()) << full.error;
    EXPECT_EQ(full.value, 200);
    const auto details = store_->player(id);
    ASSERT_TRUE(details.ok() && details.value);
    EXPECT_EQ(details.value->user_data.count("Other"), 0u);
}

TEST_P(RankTest, RacingRaisesKeepEachPlayersHighest) {
    add_players(6);
    auto second = GetParam() == StoreKind::postgres ? open_store() : nullptr;
    PlayerStore& other = second ? *second : *store_;
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            // Every writer raises every player through values in its own order; the highest
            // of all is 100 + 4 * 11 + 3, raised by writer 3 at some point.
            std::vector<std::int32_t> values;
            for (int i = 0; i < 12; ++i) values.push_back(100 + 4 * i + w);
            std::shuffle(values.begin(), values.end(), std::mt19937(static_cast<unsigned>(w)));
            PlayerStore& store = w % 2 == 0 ? *store_ : other;
            for (const std::int32_t v : values)
                for (const auto& id : ids_)
                    EXPECT_TRUE(store
                                    .raise_statistic(id, {.name = kStat, .value = v},
                                                     {{"Run", std::to_string(v)}}, 10, 20)
                                    .ok());
        });
    }
    for (auto& t : writers) t.join();
    for (const auto& id : ids_) {
        const auto own = store_->leaderboard_entry(kStat, id);
        ASSERT_TRUE(own.ok() && own.value) << own.error;
        EXPECT_EQ(own.value->value, 147) << id;
        const auto details = store_->player(id);
        ASSERT_TRUE(details.ok() && details.value);
        EXPECT_EQ(details.value->user_data.at("Run"), "147") << id;
    }
}

}  // namespace

namespace {

// Writes queued all at once, so the store takes them together (one batch, one commit): one
// player's writes in order, a value sent again unchanged, a list naming one statistic twice,
// and a player the store does not know, which fails alone.
TEST_P(RankTest, WritesTakenTogetherEndAsTheyWouldOneByOne) {
    add_players(40);
    for (std::size_t i = 0; i < ids_.size(); ++i)
        set(ids_[i], static_cast<std::int32_t>(i % 5), 100 + static_cast<std::int64_t>(i % 3));
    struct Queued {
        std::string id;
        std::vector<StatisticValue> values;
        std::int64_t now;
    };
    std::vector<Queued> queued;
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const auto& id = ids_[random() % 10];  // few players, so each has several writes
        const auto v = static_cast<std::int32_t>(random() % 6);
        const std::int64_t now = 200 + i / 20;
        if (i % 17 == 0) {
            // The same statistic twice in one list: the last one stays, reached now.
            queued.push_back({id, {{kStat, v + 10}, {kStat, v}}, now});
        } else {
            queued.push_back({id, {{kStat, v}}, now});
        }
    }
    // The others reach values later than those players, then those players send their last
    // value again: still reached when it was first, so still ahead of the others on it.
    for (std::size_t i = 10; i < ids_.size(); ++i)
        queued.push_back({ids_[i], {{kStat, static_cast<std::int32_t>(i % 6)}}, 250});
    for (std::size_t i = 0; i < 10; ++i) {
        for (auto q = queued.rbegin(); q != queued.rend(); ++q) {
            if (q->id != ids_[i]) continue;
            queued.push_back({ids_[i], {q->values.back()}, 400});
            break;
        }
    }
    queued.push_back({"nobody", {{kStat, 3}}, 300});
    std::vector<std::promise<StoreStatus>> answers(queued.size());
    for (std::size_t i = 0; i < queued.size(); ++i) {
        store_->set_statistics_later(queued[i].id, queued[i].values, queued[i].now,
                                     [&answers, i](StoreStatus s) { answers[i].set_value(s); });
    }
    for (std::size_t i = 0; i + 1 < queued.size(); ++i) {
        EXPECT_TRUE(answers[i].get_future().get().ok()) << i;
        for (const auto& v : queued[i].values) {
            auto [held, added] = model_.try_emplace(queued[i].id, Held{v.value, queued[i].now});
            if (!added && held->second.value != v.value)
                held->second = Held{v.value, queued[i].now};
        }
    }
    EXPECT_FALSE(answers.back().get_future().get().ok()) << "a write for no player";
    expect_board(expected_order());
}

// Writes that refuse (a user-data write over its key limit) among writes that succeed, all at
// once, so they meet in the same commits: each refusal undoes itself alone.
TEST_P(RankTest, ARefusedWriteAmongOthersUndoesOnlyItself) {
    add_players(16);
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i) {
                const auto& id = ids_[static_cast<std::size_t>(w * 2 + i % 2)];
                if (i % 4 == 3) {
                    const auto refused = store_->set_user_data(id, {{"k", "v"}}, 0, 10 + i);
                    EXPECT_TRUE(refused.ok()) << refused.error;
                    EXPECT_EQ(refused.value, UserDataWrite::too_many_keys);
                } else {
                    EXPECT_TRUE(
                        store_->set_statistics(id, {{.name = kStat, .value = 100 * w + i}}, 10 + i)
                            .ok());
                }
            }
        });
    }
    for (auto& t : writers) t.join();
    for (int w = 0; w < 8; ++w) {
        for (int k = 0; k < 2; ++k) {
            const auto details = store_->player(ids_[static_cast<std::size_t>(w * 2 + k)]);
            ASSERT_TRUE(details.ok() && details.value) << details.error;
            EXPECT_TRUE(details.value->user_data.empty());
            ASSERT_EQ(details.value->statistics.size(), 1u);
            // The last statistic each player was sent: i = 38 (k = 0) or 37 (k = 1).
            EXPECT_EQ(details.value->statistics[0].value, 100 * w + (k == 0 ? 38 : 37));
        }
    }
}

}  // namespace
