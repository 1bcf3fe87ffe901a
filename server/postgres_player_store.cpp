// Every statement here binds its values; none is assembled from request text. A request that
// changes more than one row runs in one transaction; rows of one player are serialised by the
// player's row lock, so two instances writing for the same player lose nothing.
#include "server/postgres_player_store.h"

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

#include "server/rank_counts.h"

namespace backend {
namespace {

// The count trees' layout (see rank_counts.h). The statements below spell it out: 4 bits a
// level (`>> (4 * l)`, `& ~15`, `* 16`), levels 0 to 7 over values and 0 to 8 over seconds.
constexpr rank_counts::Layout kLayout = kPostgresLayout;
static_assert(kLayout.fanout_bits == 4 && kLayout.value_levels == 8 && kLayout.time_levels == 9,
              "the statements of this file are written for this layout");

// One schema step. migrate() runs the steps in array order, so they must stand in ascending
// version order for each to find the schema it builds on. A new step also needs kSchemaVersion
// raised: with step 2 added and the constant left at 1, the first start would record version 2 and
// the next start would refuse the database.
struct Migration {
    int version;
    // Run as a whole through execute(), so it may hold several statements separated by semicolons,
    // but it takes no parameters.
    const char* sql;
};

// Each step takes the schema from the version before it. Steps are never edited once shipped.
constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE players (
    player_id      TEXT PRIMARY KEY,
    custom_id_hash TEXT NOT NULL UNIQUE,
    display_name   TEXT NOT NULL DEFAULT '',
    created_at     BIGINT NOT NULL,
    last_login_at  BIGINT NOT NULL
);
CREATE TABLE sessions (
    ticket_hash TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES players(player_id),
    expires_at  BIGINT NOT NULL
);
CREATE INDEX sessions_by_player ON sessions (player_id, expires_at);
CREATE TABLE statistics (
    player_id  TEXT NOT NULL REFERENCES players(player_id),
    name       TEXT NOT NULL,
    value      INTEGER NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (player_id, name)
);
CREATE INDEX statistics_by_rank ON statistics (name, value DESC, updated_at, player_id);
CREATE TABLE user_data (
    player_id  TEXT NOT NULL REFERENCES players(player_id),
    key        TEXT NOT NULL,
    value      TEXT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE title_data (
    key        TEXT PRIMARY KEY,
    value      TEXT NOT NULL,
    updated_at BIGINT NOT NULL
);
)sql"},
    // Counts of players per rank-key bucket (see rank_counts.h), filled from what is stored.
    {2, R"sql(
CREATE TABLE rank_by_value (
    name    TEXT NOT NULL,
    level   INTEGER NOT NULL,
    bucket  BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (name, level, bucket)
);
CREATE TABLE rank_by_time (
    name    TEXT NOT NULL,
    value   INTEGER NOT NULL,
    level   INTEGER NOT NULL,
    bucket  BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (name, value, level, bucket)
);
-- The exact keys, then each level from the one below it.
INSERT INTO rank_by_value (name, level, bucket, players)
SELECT name, 0, 2147483647 - value::bigint, COUNT(*) FROM statistics GROUP BY name, value;
INSERT INTO rank_by_time (name, value, level, bucket, players)
SELECT name, value, 0, LEAST(GREATEST(updated_at, 0), 68719476735), COUNT(*)
FROM statistics GROUP BY 1, 2, 4;
DO $$ BEGIN
    FOR l IN 1..8 LOOP
        IF l < 8 THEN
            INSERT INTO rank_by_value (name, level, bucket, players)
            SELECT name, l, bucket >> 4, SUM(players) FROM rank_by_value WHERE level = l - 1
            GROUP BY name, bucket >> 4;
        END IF;
        INSERT INTO rank_by_time (name, value, level, bucket, players)
        SELECT name, value, l, bucket >> 4, SUM(players) FROM rank_by_time WHERE level = l - 1
        GROUP BY name, value, bucket >> 4;
    END LOOP;
END $$;
)sql"},
    // Each instance counts into a stripe of its own (postgres_statistics_writer.h); what was
    // counted before is stripe 0.
    {3, R"sql(
ALTER TABLE rank_by_value ADD COLUMN stripe SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE rank_by_value DROP CONSTRAINT rank_by_value_pkey,
    ADD PRIMARY KEY (name, level, bucket, stripe);
ALTER TABLE rank_by_time ADD COLUMN stripe SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE rank_by_time DROP CONSTRAINT rank_by_time_pkey,
    ADD PRIMARY KEY (name, value, level, bucket, stripe);
)sql"},
};

// Sessions a player may hold at once; logging in on a new device drops the oldest.
constexpr std::int64_t kSessionsKept = 8;
// Any constant: instances starting together take turns migrating.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7461287)";
// Held by a statistics writer for as long as its connection lasts: the stripe it counts into.
constexpr const char* kTakeStripe = "SELECT pg_try_advisory_lock(7461288, $1::integer)";

// Builds the error of methods that return a bare StoreStatus; those with a value use
// store_failure. `what` names the operation and goes in front of the database's message.
StoreStatus failed(const std::string& what, const std::string& why) {
    return StoreStatus{.error = what + ": " + why};
}

// Reads columns by position, so a query passed here must select player_id, display_name,
// created_at and last_login_at first and in this order. login() adds its created flag behind them,
// as column 4.
PlayerProfile profile_of(const pg::Result& r, int row) {
    return PlayerProfile{.player_id = r.text(row, 0),
                         .display_name = r.text(row, 1),
                         .created_at = r.integer(row, 2),
                         .last_login_at = r.integer(row, 3)};
}

}  // namespace

std::unique_ptr<PostgresPlayerStore> PostgresPlayerStore::open(const std::string& conninfo,
                                                               int connections,
                                                               std::string& error) {
    const auto connect = [&]() -> std::unique_ptr<pg::Connection> {
        auto conn = pg::Connection::open(conninfo, error);
        if (!conn) return nullptr;
        // No statement holds a request thread for long, whatever holds a lock it needs. None
        // reads enough rows to gain from parallel workers, and starting them costs a few
        // milliseconds (the generic plan of a deep page's rows below its first value chose
        // two: 6 to 8 ms instead of under one).
        if (auto e = conn->execute("SET client_min_messages = warning; "
                                   "SET statement_timeout = 5000; SET lock_timeout = 2000; "
                                   "SET max_parallel_workers_per_gather = 0");
            !e.empty()) {
            error = e;
            return nullptr;
        }
        return conn;
    };
    std::vector<std::unique_ptr<pg::Connection>> pool;
    for (int i = 0; i < std::max(connections, 1); ++i) {
        auto conn = connect();
        if (!conn) return nullptr;
        pool.push_back(std::move(conn));
    }
    std::vector<std::unique_ptr<pg::Connection>> writing;
    for (int i = 0; i < kWriters; ++i) {
        writing.push_back(connect());
        if (!writing.back()) return nullptr;
    }
    std::unique_ptr<PostgresPlayerStore> store(
        new PostgresPlayerStore(std::make_unique<pg::Pool>(std::move(pool))));
    error = store->migrate();
    if (error.empty()) error = store->create_backup_tables();
    if (!error.empty()) return nullptr;
    PostgresPlayerStore* self = store.get();
    int next = 0;
    for (auto& conn : writing) {
        // The first stripe no other writer holds; with more writers than stripes, some share
        // one (their writes then queue for the same rows, and count the same).
        int stripe = next;
        for (int s = next; s < kStripes; ++s) {
            const auto taken = conn->run(kTakeStripe, {std::int64_t{s}});
            if (taken.ok() && taken.rows() > 0 && taken.boolean(0, 0)) {
                stripe = s;
                break;
            }
        }
        next = std::min(stripe + 1, kStripes - 1);
        if (store->writers_.empty()) store->stripe_ = stripe;
        store->writers_.push_back(std::make_unique<PostgresStatisticsWriter>(
            std::move(conn), stripe,
            [self](pg::Connection& c, const PostgresStatisticsWriter::Write& w) {
                return self->set_statistics_alone(c, w.player_id, w.values, w.now);
            },
            [self](const std::string& name, std::int64_t value) {
                self->top_pages_.note_value(name, value);
            }));
    }
    return store;
}

std::string PostgresPlayerStore::migrate() {
    auto conn = pool_->borrow();
    pg::Transaction tx(*conn);
    if (!tx.ok()) return tx.error();
    if (auto r = conn->run(kMigrationLock); !r.ok()) return r.error();
    // An upgrade counts every stored statistic: it may take longer than a request's statement.
    if (auto e = conn->execute("SET LOCAL statement_timeout = 0"); !e.empty()) return e;
    if (auto e = conn->execute("CREATE TABLE IF NOT EXISTS schema_migrations ("
                               "version INTEGER PRIMARY KEY, applied_at TIMESTAMPTZ NOT NULL "
                               "DEFAULT now())");
        !e.empty()) {
        return "schema versions: " + e;
    }
    const auto current = conn->run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!current.ok()) return current.error();
    const auto version = current.integer(0, 0);
    if (version > kSchemaVersion) {
        return "the database has schema version " + std::to_string(version) +
               ", newer than this service's " + std::to_string(kSchemaVersion);
    }
    for (const Migration& m : kMigrations) {
        if (m.version <= version) continue;
        if (auto e = conn->execute(m.sql); !e.empty()) {
            return "schema version " + std::to_string(m.version) + ": " + e;
        }
        const auto r = conn->run("INSERT INTO schema_migrations (version) VALUES ($1)",
                                 {std::int64_t{m.version}});
        if (!r.ok()) return r.error();
    }
    return tx.commit();
}

// Returns the stored account and whether it is new. The caller supplies the hashes, the times and
// a candidate player_id; for an existing account the result has the stored id, not the candidate.
StoreResult<LoginOutcome> PostgresPlayerStore::login(const LoginRequest& request) {
    auto conn = pool_->borrow();
    // One statement, so one round trip and one atomic change: find or create the account
    // (taking its row lock, so two instances logging in one new device make one account;
    // xmax is 0 on a fresh row), open the session, and drop the player's expired sessions and
    // all but the newest ones. The statement's parts share one snapshot: the DELETE does not
    // see the session inserted beside it, which is the newest, so it keeps one fewer.
    constexpr const char* kKeepSessions =
        "opened AS (INSERT INTO sessions (ticket_hash, player_id, expires_at) "
        "SELECT $4, player_id, $5 FROM account), "
        "dropped AS (DELETE FROM sessions WHERE player_id = (SELECT player_id FROM account) "
        "AND (expires_at <= $3 OR ticket_hash NOT IN (SELECT ticket_hash FROM sessions "
        "WHERE player_id = (SELECT player_id FROM account) ORDER BY expires_at DESC "
        "LIMIT $6))) SELECT * FROM account";
    // DO UPDATE and not DO NOTHING, because RETURNING yields only rows that were inserted or
    // updated, and the later parts take player_id from that row. The text is static, so it is
    // joined once and then shared by all threads.
    static const std::string create =
        std::string(
            "WITH account AS (INSERT INTO players (player_id, custom_id_hash, "
            "created_at, last_login_at) VALUES ($1, $2, $3, $3) ON CONFLICT "
            "(custom_id_hash) DO UPDATE SET last_login_at = EXCLUDED.last_login_at "
            "RETURNING player_id, display_name, created_at, last_login_at, "
            "(xmax = 0) AS created), ") +
        kKeepSessions;
    // $1 (the new account's identifier) has no use here, but keeps the parameters' numbers.
    static const std::string existing =
        std::string(
            "WITH account AS (UPDATE players SET last_login_at = $3 "
            "WHERE custom_id_hash = $2 AND $1::text IS NOT NULL RETURNING player_id, "
            "display_name, created_at, last_login_at, false AS created), ") +
        kKeepSessions;
    // The values stand in the order of $1 to $6 for both texts. The last is 7, as kSessionsKept is
    // 8: a player with 8 live sessions keeps the 7 that expire latest, and the new one makes 8
    // again. The insert and delete parts run although the final SELECT reads only account, because
    // PostgreSQL completes every data-changing WITH part.
    const auto r = conn->run((request.create_account ? create : existing).c_str(),
                             {request.new_player_id, request.custom_id_hash, request.now,
                              request.ticket_hash, request.ticket_expires_at, kSessionsKept - 1});
    if (!r.ok()) return store_failure<LoginOutcome>("login: " + r.error());
    LoginOutcome outcome;
    // Only the UPDATE form can give no row, when the custom id is unknown and no account was to be
    // made. Its account part is then empty, so no session was added or dropped, and the outcome
    // goes back with its default fields.
    if (r.rows() == 0) return {.value = outcome, .error = ""};
    outcome.profile = profile_of(r, 0);
    outcome.status = r.boolean(0, 4) ? LoginStatus::created : LoginStatus::found;
    return {.value = outcome, .error = ""};
}

// Looks up by primary key, so there is one row or none. Expiry is not judged here: an expired row
// is returned like any other, and Service::authenticate compares it with its clock. An unknown
// ticket is a success without a value, which callers can tell from a failed query.
StoreResult<std::optional<Session>> PostgresPlayerStore::find_session(
    std::string_view ticket_hash) {
    auto conn = pool_->borrow();
    const auto r = conn->run("SELECT player_id, expires_at FROM sessions WHERE ticket_hash = $1",
                             {ticket_hash});
    if (!r.ok()) return store_failure<std::optional<Session>>("session: " + r.error());
    std::optional<Session> session;
    if (r.rows() > 0) session = Session{.player_id = r.text(0, 0), .expires_at = r.integer(0, 1)};
    return {.value = session, .error = ""};
}

StoreStatus PostgresPlayerStore::set_display_name(std::string_view player_id,
                                                  std::string_view name) {
    auto conn = pool_->borrow();
    const auto r =
        conn->run("UPDATE players SET display_name = $2 WHERE player_id = $1", {player_id, name});
    if (!r.ok()) return failed("display name", r.error());
    top_pages_.note_names_changed();
    return {};
}

namespace {

// What a statistic's write moved, for after its commit.
struct StatisticMove {
    std::string name;
    std::int64_t noted_value = 0;  // for the kept first pages: the higher of old and new
    bool had_old = false;
    std::int64_t old_value = 0;
    std::int64_t old_time = 0;
};

// One statistic's new value and its move in the count trees, inside the caller's transaction
// and under its lock of the player's row; what it moved is added to `moves`. The error, or
// empty.
std::string write_statistic(pg::Connection& conn, std::string_view player_id,
                            const StatisticValue& v, std::int64_t now, int stripe,
                            std::vector<StatisticMove>& moves) {
    using rank_counts::time_key;
    using rank_counts::value_key;
    const auto old =
        conn.run("SELECT value, updated_at FROM statistics WHERE player_id = $1 AND name = $2",
                 {player_id, v.name});
    if (!old.ok()) return old.error();
    const bool had_old = old.rows() > 0;
    const std::int64_t old_value = had_old ? old.integer(0, 0) : 0;
    const std::int64_t old_time = had_old ? old.integer(0, 1) : 0;
    // An unchanged value is not written: it keeps the time it was first reached, which
    // orders equal ranks, and its place in the count trees.
    if (had_old && old_value == v.value) return {};
    // The statistic and both trees in one statement. Bucket rows are changed in key
    // order, so two writers never wait for each other's rows in a cycle; levels where
    // the old and new keys share a bucket cancel out and are not written.
    const auto moved = conn.run(
        "WITH stat AS (INSERT INTO statistics (player_id, name, value, updated_at) "
        "VALUES ($1, $2, $3, $4) ON CONFLICT (player_id, name) DO UPDATE SET "
        "value = EXCLUDED.value, updated_at = EXCLUDED.updated_at RETURNING 1), "
        "by_value AS (INSERT INTO rank_by_value (name, level, bucket, stripe, players) "
        "SELECT $2, level, bucket, $11::smallint, SUM(delta) FROM ("
        "SELECT l AS level, $5::bigint >> (4 * l) AS bucket, 1 AS delta "
        "FROM generate_series(0, 7) l UNION ALL "
        "SELECT l, $6::bigint >> (4 * l), -1 FROM generate_series(0, 7) l WHERE $9) c "
        "GROUP BY level, bucket HAVING SUM(delta) <> 0 ORDER BY level, bucket "
        "ON CONFLICT (name, level, bucket, stripe) DO UPDATE SET "
        "players = rank_by_value.players + EXCLUDED.players RETURNING 1), "
        "by_time AS (INSERT INTO rank_by_time (name, value, level, bucket, stripe, players) "
        "SELECT $2, value, level, bucket, $11::smallint, SUM(delta) FROM ("
        "SELECT $3::integer AS value, l AS level, $7::bigint >> (4 * l) AS bucket, "
        "1 AS delta FROM generate_series(0, 8) l UNION ALL "
        "SELECT $10::integer, l, $8::bigint >> (4 * l), -1 FROM generate_series(0, 8) l "
        "WHERE $9) c GROUP BY value, level, bucket ORDER BY value, level, bucket "
        "ON CONFLICT (name, value, level, bucket, stripe) DO UPDATE SET "
        "players = rank_by_time.players + EXCLUDED.players RETURNING 1) "
        "SELECT (SELECT COUNT(*) FROM stat) + (SELECT COUNT(*) FROM by_value) + "
        "(SELECT COUNT(*) FROM by_time)",
        {player_id, v.name, std::int64_t{v.value}, now, value_key(v.value), value_key(old_value),
         time_key(now), time_key(old_time), std::string_view(had_old ? "true" : "false"), old_value,
         std::int64_t{stripe}});
    if (!moved.ok()) return moved.error();
    moves.push_back({.name = v.name,
                     .noted_value = had_old ? std::max<std::int64_t>(old_value, v.value) : v.value,
                     .had_old = had_old,
                     .old_value = old_value,
                     .old_time = old_time});
    return {};
}

// Emptied buckets go, so the trees hold what players hold now, not every key used; after the
// commit, so the transaction holding the shared upper buckets ends as soon as they are written.
void remove_emptied_buckets(pg::Connection& conn, const std::vector<StatisticMove>& moves) {
    using rank_counts::time_key;
    using rank_counts::value_key;
    std::vector<ValueBucket> by_value;
    std::vector<TimeBucket> by_time;
    for (const StatisticMove& m : moves) {
        if (!m.had_old) continue;
        for (int l = 0; l < kLayout.value_levels; ++l)
            by_value.push_back({m.name, l, kLayout.bucket(value_key(m.old_value), l)});
        for (int l = 0; l < kLayout.time_levels; ++l)
            by_time.push_back({m.name, m.old_value, l, kLayout.bucket(time_key(m.old_time), l)});
    }
    backend::remove_emptied_buckets(conn, by_value, by_time);
}

}  // namespace

StoreStatus PostgresPlayerStore::set_statistics(std::string_view player_id,
                                                const std::vector<StatisticValue>& values,
                                                std::int64_t now) {
    std::promise<StoreStatus> written;
    auto answer = written.get_future();
    set_statistics_later(std::string(player_id), values, now,
                         [&written](StoreStatus status) { written.set_value(std::move(status)); });
    return answer.get();
}

void PostgresPlayerStore::set_statistics_later(std::string player_id,
                                               std::vector<StatisticValue> values, std::int64_t now,
                                               std::function<void(StoreStatus)> done) {
    // A player's writes always go to the same writer, which keeps them in order.
    auto& writer = writers_[std::hash<std::string>{}(player_id) % writers_.size()];
    writer->submit({.player_id = std::move(player_id),
                    .values = std::move(values),
                    .now = now,
                    .done = std::move(done)});
}

StoreStatus PostgresPlayerStore::set_statistics_alone(pg::Connection& conn,
                                                      std::string_view player_id,
                                                      const std::vector<StatisticValue>& values,
                                                      std::int64_t now) {
    pg::Transaction tx(conn);
    if (!tx.ok()) return failed("statistics", tx.error());
    // The player's row lock orders two writers of one player's values, so each sees what the
    // other left in the count trees. The values are read by later statements: one statement's
    // snapshot is taken before it waits for the lock, and would miss what the writer it
    // waited for committed.
    if (const auto lock =
            conn.run("SELECT 1 FROM players WHERE player_id = $1 FOR UPDATE", {player_id});
        !lock.ok()) {
        return failed("statistics", lock.error());
    }
    // By name, so two writes of several statistics change the trees' rows in one order; one
    // name given twice keeps its order, so the last value wins.
    std::vector<StatisticValue> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<StatisticMove> moves;
    for (const auto& v : sorted)
        if (auto e = write_statistic(conn, player_id, v, now, stripe_, moves); !e.empty())
            return failed("statistics", e);
    if (auto e = tx.commit(); !e.empty()) return failed("statistics", e);
    for (const auto& m : moves) top_pages_.note_value(m.name, m.noted_value);
    remove_emptied_buckets(conn, moves);
    return {};
}

// Writes first and counts afterwards, so the database works out which keys are new. With max_keys
// 10 and 9 keys held, writing one held key and one new one counts 10 and is kept; two new keys
// count 11 and the whole write is dropped.
StoreResult<UserDataWrite> PostgresPlayerStore::set_user_data(std::string_view player_id,
                                                              const TextMap& entries,
                                                              std::size_t max_keys,
                                                              std::int64_t now) {
    auto conn = pool_->borrow();
    pg::Transaction tx(*conn);
    if (!tx.ok()) return store_failure<UserDataWrite>("user data: " + tx.error());
    // The player's row lock makes concurrent writes count each other's keys.
    if (auto r = conn->run("SELECT 1 FROM players WHERE player_id = $1 FOR UPDATE", {player_id});
        !r.ok()) {
        return store_failure<UserDataWrite>("user data: " + r.error());
    }
    for (const auto& [key, value] : entries) {
        const auto r = conn->run(
            "INSERT INTO user_data (player_id, key, value, updated_at) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = EXCLUDED.value, "
            "updated_at = EXCLUDED.updated_at",
            {player_id, key, value, now});
        if (!r.ok()) return store_failure<UserDataWrite>("user data: " + r.error());
    }
    // Runs inside the transaction, so it includes the rows just written, which other connections
    // cannot see yet.
    const auto held = conn->run("SELECT COUNT(*) FROM user_data WHERE player_id = $1", {player_id});
    if (!held.ok()) return store_failure<UserDataWrite>("user data: " + held.error());
    if (held.integer(0, 0) > static_cast<std::int64_t>(max_keys)) {
        return {.value = UserDataWrite::too_many_keys, .error = ""};  // rolled back
    }
    if (auto e = tx.commit(); !e.empty()) return store_failure<UserDataWrite>("user data: " + e);
    return {.value = UserDataWrite::written, .error = ""};
}

StoreResult<std::int32_t> PostgresPlayerStore::raise_statistic(std::string_view player_id,
                                                               const StatisticValue& value,
                                                               const TextMap& with,
                                                               std::size_t max_keys,
                                                               std::int64_t now) {
    const auto fail = [](const std::string& e) {
        return store_failure<std::int32_t>("statistics: " + e);
    };
    auto conn = pool_->borrow();
    pg::Transaction tx(*conn);
    if (!tx.ok()) return fail(tx.error());
    // The player's row lock orders two raises of one player: the later reads what the earlier
    // committed, so the higher value stays whichever comes first.
    if (const auto lock =
            conn->run("SELECT 1 FROM players WHERE player_id = $1 FOR UPDATE", {player_id});
        !lock.ok()) {
        return fail(lock.error());
    }
    const auto held = conn->run("SELECT value FROM statistics WHERE player_id = $1 AND name = $2",
                                {player_id, value.name});
    if (!held.ok()) return fail(held.error());
    if (held.rows() > 0 && held.integer(0, 0) >= value.value)
        return {.value = static_cast<std::int32_t>(held.integer(0, 0)), .error = ""};
    std::vector<StatisticMove> moves;
    if (auto e = write_statistic(*conn, player_id, value, now, stripe_, moves); !e.empty())
        return fail(e);
    for (const auto& [key, text] : with) {
        // A key the player lacks counts against their limit; past it the value is raised
        // without the data, as a separate write of the data would have been refused.
        const auto room = conn->run(
            "SELECT (SELECT COUNT(*) FROM user_data WHERE player_id = $1), EXISTS (SELECT 1 FROM "
            "user_data WHERE player_id = $1 AND key = $2)",
            {player_id, key});
        if (!room.ok()) return fail(room.error());
        if (!room.boolean(0, 1) && room.integer(0, 0) >= static_cast<std::int64_t>(max_keys))
            continue;
        const auto put = conn->run(
            "INSERT INTO user_data (player_id, key, value, updated_at) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = EXCLUDED.value, "
            "updated_at = EXCLUDED.updated_at",
            {player_id, key, text, now});
        if (!put.ok()) return fail(put.error());
    }
    if (auto e = tx.commit(); !e.empty()) return fail(e);
    for (const auto& m : moves) top_pages_.note_value(m.name, m.noted_value);
    remove_emptied_buckets(*conn, moves);
    return {.value = value.value, .error = ""};
}

// Reads the whole table. Service::title_data caches the answer built from it, so this runs on a
// cache miss and not for each request.
StoreResult<TextMap> PostgresPlayerStore::title_data() {
    auto conn = pool_->borrow();
    const auto r = conn->run("SELECT key, value FROM title_data ORDER BY key");
    if (!r.ok()) return store_failure<TextMap>("title data: " + r.error());
    TextMap data;
    for (int i = 0; i < r.rows(); ++i) data.emplace(r.text(i, 0), r.text(i, 1));
    return {.value = data, .error = ""};
}

// Inserts or overwrites in one statement, so two writers adding the same key do not fail on the
// primary key; the later value stays.
StoreStatus PostgresPlayerStore::set_title_data(std::string_view key, std::string_view value,
                                                std::int64_t now) {
    auto conn = pool_->borrow();
    const auto r = conn->run(
        "INSERT INTO title_data (key, value, updated_at) VALUES ($1, $2, $3) ON CONFLICT (key) "
        "DO UPDATE SET value = EXCLUDED.value, updated_at = EXCLUDED.updated_at",
        {key, value, now});
    if (!r.ok()) return failed("title data", r.error());
    return {};
}

// The value tells whether the key existed: false means there was nothing to delete, which is a
// success and not an error.
StoreResult<bool> PostgresPlayerStore::remove_title_data(std::string_view key) {
    auto conn = pool_->borrow();
    const auto r = conn->run("DELETE FROM title_data WHERE key = $1", {key});
    if (!r.ok()) return store_failure<bool>("title data: " + r.error());
    return {.value = r.affected() > 0, .error = ""};
}

namespace {

void read_page_rows(const pg::Result& r, int start, std::vector<LeaderboardEntry>& entries) {
    for (int i = 0; i < r.rows(); ++i) {
        entries.push_back({.position = start + static_cast<int>(entries.size()) + 1,
                           .player_id = r.text(i, 0),
                           .display_name = r.text(i, 1),
                           .value = static_cast<std::int32_t>(r.integer(i, 2))});
    }
}

}  // namespace

StoreResult<std::vector<LeaderboardEntry>> PostgresPlayerStore::leaderboard(
    std::string_view statistic, int start, int count) {
    using Result = std::vector<LeaderboardEntry>;
    if (auto kept = top_pages_.find(statistic, start, count)) return {.value = *kept, .error = ""};
    std::vector<LeaderboardEntry> entries;
    if (start + count <= TopPages::kEntries) {
        // The whole first page, kept for the requests after this one. One request at a time
        // reads it: those that missed the kept page meanwhile wait for that read and take its
        // page when no write was noted while it ran (then it holds every write noted before
        // they came), instead of each reading the same hundred rows.
        std::lock_guard one_reader(first_page_read_);
        if (auto kept = top_pages_.find(statistic, start, count))
            return {.value = *kept, .error = ""};
        const std::uint64_t changes = top_pages_.changes(statistic);
        auto conn = pool_->borrow();
        const auto r = conn->run(
            "SELECT s.player_id, p.display_name, s.value FROM statistics s "
            "JOIN players p ON p.player_id = s.player_id WHERE s.name = $1 "
            "ORDER BY s.value DESC, s.updated_at, s.player_id LIMIT $2",
            {statistic, std::int64_t{TopPages::kEntries}});
        if (!r.ok()) return store_failure<Result>("leaderboard: " + r.error());
        read_page_rows(r, 0, entries);
        const auto held = static_cast<int>(entries.size());
        Result page(entries.begin() + std::min(start, held),
                    entries.begin() + std::min(start + count, held));
        top_pages_.publish_if_unchanged(std::string(statistic), changes, std::move(entries));
        return {.value = std::move(page), .error = ""};
    }
    auto conn = pool_->borrow();
    // One statement, so one round trip and one snapshot for the trees and the rows. It walks
    // the count trees down from the top, at each level taking the bucket that holds the rank
    // still wanted (the running sum of its siblings passes it): first the value's tree, then
    // that value's tree of seconds, which leaves how many entries of that value and second
    // come first. The page is the rest of that value from its second on, then the values
    // below it.
    const auto r = conn->run(
        "WITH RECURSIVE by_value(level, parent, rank) AS ("
        "SELECT 7, 0::bigint, $2::bigint UNION ALL "
        "SELECT w.level - 1, pick.bucket, pick.rank FROM by_value w CROSS JOIN LATERAL ("
        "SELECT b.bucket, (w.rank - (b.running - b.players))::bigint AS rank FROM ("
        "SELECT g.bucket, g.players, SUM(g.players) OVER (ORDER BY g.bucket) AS running "
        "FROM (SELECT c.bucket, SUM(c.players) AS players FROM rank_by_value c "
        "WHERE c.name = $1 AND c.level = w.level AND c.bucket >= w.parent * 16 "
        "AND c.bucket < w.parent * 16 + 16 GROUP BY c.bucket HAVING SUM(c.players) > 0) g) b "
        "WHERE b.running > w.rank ORDER BY b.bucket LIMIT 1) pick WHERE w.level >= 0), "
        "by_time(level, value, parent, rank) AS ("
        "SELECT 8, (2147483647 - parent)::integer, 0::bigint, rank FROM by_value "
        "WHERE level = -1 UNION ALL "
        "SELECT w.level - 1, w.value, pick.bucket, pick.rank FROM by_time w CROSS JOIN LATERAL ("
        "SELECT b.bucket, (w.rank - (b.running - b.players))::bigint AS rank FROM ("
        "SELECT g.bucket, g.players, SUM(g.players) OVER (ORDER BY g.bucket) AS running "
        "FROM (SELECT c.bucket, SUM(c.players) AS players FROM rank_by_time c "
        "WHERE c.name = $1 AND c.value = w.value AND c.level = w.level AND c.bucket >= w.parent * 16 "
        "AND c.bucket < w.parent * 16 + 16 GROUP BY c.bucket HAVING SUM(c.players) > 0) g) b "
        "WHERE b.running > w.rank ORDER BY b.bucket LIMIT 1) pick WHERE w.level >= 0), "
        "found AS (SELECT value, parent AS since, rank AS skip FROM by_time WHERE level = -1) "
        "SELECT player_id, display_name, value, updated_at FROM ("
        "(SELECT s.player_id, p.display_name, s.value, s.updated_at FROM statistics s "
        "JOIN players p ON p.player_id = s.player_id WHERE s.name = $1 "
        "AND s.value = (SELECT value FROM found) AND s.updated_at >= (SELECT since FROM found) "
        "ORDER BY s.updated_at, s.player_id LIMIT $3 OFFSET (SELECT skip FROM found)) "
        "UNION ALL (SELECT s.player_id, p.display_name, s.value, s.updated_at FROM statistics s "
        "JOIN players p ON p.player_id = s.player_id WHERE s.name = $1 "
        "AND s.value < (SELECT value FROM found) "
        "ORDER BY s.value DESC, s.updated_at, s.player_id LIMIT $3)) page "
        "ORDER BY value DESC, updated_at, player_id LIMIT $3",
        {statistic, std::int64_t{start}, std::int64_t{count}});
    if (!r.ok()) return store_failure<Result>("leaderboard: " + r.error());
    read_page_rows(r, start, entries);
    return {.value = entries, .error = ""};
}

StoreResult<std::optional<LeaderboardEntry>> PostgresPlayerStore::leaderboard_entry(
    std::string_view statistic, std::string_view player_id) {
    using Result = std::optional<LeaderboardEntry>;
    auto conn = pool_->borrow();
    // One statement sees one snapshot, so the count agrees with the value it is counted
    // against. At each level, the buckets before the player's own within its parent: at most
    // 15 rows a level, whatever the number of players. Each level is its own index range (a
    // lateral sum): joined as one, the planner may read the value's whole tree of seconds,
    // every player of that value, instead of nine short ranges.
    const auto r = conn->run(
        "WITH mine AS (SELECT s.value, s.updated_at, p.display_name, "
        "2147483647 - s.value::bigint AS vkey, LEAST(GREATEST(s.updated_at, 0), 68719476735) "
        "AS tkey FROM statistics s JOIN players p ON p.player_id = s.player_id "
        "WHERE s.name = $1 AND s.player_id = $2) "
        "SELECT mine.value, mine.display_name, "
        "(SELECT COALESCE(SUM(x.n), 0) FROM generate_series(0, 7) l CROSS JOIN LATERAL ("
        "SELECT SUM(c.players) AS n FROM rank_by_value c WHERE c.name = $1 AND c.level = l "
        "AND c.bucket >= ((mine.vkey >> (4 * l)) & ~15) AND c.bucket < (mine.vkey >> (4 * l))) x) + "
        "(SELECT COALESCE(SUM(x.n), 0) FROM generate_series(0, 8) l CROSS JOIN LATERAL ("
        "SELECT SUM(c.players) AS n FROM rank_by_time c WHERE c.name = $1 AND c.value = mine.value "
        "AND c.level = l AND c.bucket >= ((mine.tkey >> (4 * l)) & ~15) "
        "AND c.bucket < (mine.tkey >> (4 * l))) x) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = $1 AND value = mine.value AND "
        "updated_at = mine.updated_at AND player_id < $2) FROM mine",
        {statistic, player_id});
    if (!r.ok()) return store_failure<Result>("leaderboard: " + r.error());
    if (r.rows() == 0) return {.value = std::nullopt, .error = ""};
    return {.value = LeaderboardEntry{.position = static_cast<int>(r.integer(0, 2)) + 1,
                                      .player_id = std::string(player_id),
                                      .display_name = r.text(0, 1),
                                      .value = static_cast<std::int32_t>(r.integer(0, 0))},
            .error = ""};
}

StoreResult<std::optional<PlayerDetails>> PostgresPlayerStore::player(std::string_view player_id) {
    using Result = std::optional<PlayerDetails>;
    auto conn = pool_->borrow();
    const auto p = conn->run(
        "SELECT player_id, display_name, created_at, last_login_at FROM players "
        "WHERE player_id = $1",
        {player_id});
    if (!p.ok()) return store_failure<Result>("player: " + p.error());
    // An unknown id ends here, before the other two queries. A known player without statistics or
    // data gets empty containers instead.
    if (p.rows() == 0) return {.value = std::nullopt, .error = ""};
    PlayerDetails details{.profile = profile_of(p, 0), .statistics = {}, .user_data = {}};
    const auto s = conn->run(
        "SELECT name, value FROM statistics WHERE player_id = $1 ORDER BY name", {player_id});
    // A later query that fails drops what was already read, so the caller gets a whole record or
    // an error.
    if (!s.ok()) return store_failure<Result>("player: " + s.error());
    for (int i = 0; i < s.rows(); ++i) {
        details.statistics.push_back(
            {.name = s.text(i, 0), .value = static_cast<std::int32_t>(s.integer(i, 1))});
    }
    const auto u = conn->run("SELECT key, value FROM user_data WHERE player_id = $1 ORDER BY key",
                             {player_id});
    if (!u.ok()) return store_failure<Result>("player: " + u.error());
    for (int i = 0; i < u.rows(); ++i) details.user_data.emplace(u.text(i, 0), u.text(i, 1));
    return {.value = details, .error = ""};
}

// The column is UNIQUE, so there is at most one id. The argument must be hashed the way
// Service::login does it, with sha256_hex over the custom id, or it will match nothing.
StoreResult<std::optional<std::string>> PostgresPlayerStore::player_id_for_custom_id_hash(
    std::string_view custom_id_hash) {
    auto conn = pool_->borrow();
    const auto r =
        conn->run("SELECT player_id FROM players WHERE custom_id_hash = $1", {custom_id_hash});
    if (!r.ok()) return store_failure<std::optional<std::string>>(r.error());
    std::optional<std::string> id;
    if (r.rows() > 0) id = r.text(0, 0);
    return {.value = id, .error = ""};
}

// Oldest accounts first. player_id breaks ties between equal creation times, so consecutive
// offsets neither repeat nor skip an account while none is added.
StoreResult<std::vector<PlayerProfile>> PostgresPlayerStore::list_players(int offset, int limit) {
    auto conn = pool_->borrow();
    const auto r = conn->run(
        "SELECT player_id, display_name, created_at, last_login_at FROM players "
        "ORDER BY created_at, player_id LIMIT $1 OFFSET $2",
        {std::int64_t{limit}, std::int64_t{offset}});
    if (!r.ok()) return store_failure<std::vector<PlayerProfile>>(r.error());
    std::vector<PlayerProfile> players;
    for (int i = 0; i < r.rows(); ++i) players.push_back(profile_of(r, i));
    return {.value = players, .error = ""};
}

// Borrows a connection and makes a real round trip, so a lost database is reported as well as a
// read-only one.
StoreStatus PostgresPlayerStore::check() {
    auto conn = pool_->borrow();
    // A standby or a database set read-only answers reads but would refuse every write.
    const auto r = conn->run(
        "SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off'");
    if (!r.ok()) return failed("health", r.error());
    if (r.rows() == 0 || !r.boolean(0, 0)) return failed("health", "the database is read-only");
    return {};
}

}  // namespace backend
