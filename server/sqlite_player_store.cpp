// Every statement here binds its values; none is assembled from request text.
#include "server/sqlite_player_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace backend {
namespace {

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE players (
    player_id      TEXT PRIMARY KEY,
    custom_id_hash TEXT NOT NULL UNIQUE,
    display_name   TEXT NOT NULL DEFAULT '',
    created_at     INTEGER NOT NULL,
    last_login_at  INTEGER NOT NULL
);
CREATE TABLE sessions (
    ticket_hash TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES players(player_id),
    expires_at  INTEGER NOT NULL
);
CREATE INDEX sessions_by_player ON sessions(player_id, expires_at);
CREATE TABLE statistics (
    player_id  TEXT NOT NULL REFERENCES players(player_id),
    name       TEXT NOT NULL,
    value      INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, name)
);
CREATE INDEX statistics_by_rank ON statistics(name, value DESC, updated_at);
CREATE TABLE user_data (
    player_id  TEXT NOT NULL REFERENCES players(player_id),
    key        TEXT NOT NULL,
    value      TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE title_data (
    key        TEXT PRIMARY KEY,
    value      TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
PRAGMA user_version = 1;
)sql";

// Leaderboard pages and ranks walk this index in its own order instead of sorting.
constexpr const char* kSchemaV2 = R"sql(
CREATE INDEX statistics_in_rank_order ON statistics(name, value DESC, updated_at, player_id);
DROP INDEX statistics_by_rank;
PRAGMA user_version = 2;
)sql";

// A write waits this long for a lock another process holds, then fails (503), so a stuck
// lock delays requests briefly instead of holding every one for seconds.
constexpr const char* kBusyTimeout = "PRAGMA busy_timeout = 500";

// Sessions a player may hold at once; logging in on a new device drops the oldest.
constexpr std::int64_t kSessionsKept = 8;

StoreStatus failed(const std::string& what, const std::string& why) {
    return StoreStatus{.error = what + ": " + why};
}

std::optional<PlayerProfile> profile_of(sqlite::Database& db, std::string_view player_id,
                                        std::string& error) {
    auto q = db.query(
        "SELECT player_id, display_name, created_at, last_login_at FROM players "
        "WHERE player_id = ?1");
    q.bind(1, player_id);
    if (!q.next_row()) {
        error = q.error().empty() ? "no such player" : q.error();
        return std::nullopt;
    }
    return PlayerProfile{.player_id = q.text(0),
                         .display_name = q.text(1),
                         .created_at = q.integer(2),
                         .last_login_at = q.integer(3)};
}

}  // namespace

class SqlitePlayerStore::ReaderLease {
  public:
    ReaderLease(SqlitePlayerStore& store, std::unique_ptr<sqlite::Database> db)
        : store_(&store), db_(std::move(db)) {}
    ReaderLease(ReaderLease&&) = default;
    ReaderLease& operator=(ReaderLease&&) = delete;
    ~ReaderLease() {
        if (!db_) return;
        {
            std::lock_guard lock(store_->readers_mutex_);
            store_->readers_.push_back(std::move(db_));
        }
        store_->reader_returned_.notify_one();
    }
    sqlite::Database* operator->() { return db_.get(); }
    sqlite::Database& operator*() { return *db_; }

  private:
    SqlitePlayerStore* store_;
    std::unique_ptr<sqlite::Database> db_;
};

SqlitePlayerStore::ReaderLease SqlitePlayerStore::reader() {
    std::unique_lock lock(readers_mutex_);
    reader_returned_.wait(lock, [this] { return !readers_.empty(); });
    auto db = std::move(readers_.back());
    readers_.pop_back();
    return ReaderLease(*this, std::move(db));
}

std::string SqlitePlayerStore::file_problem() const {
    struct stat now {};
    if (::stat(file_.c_str(), &now) != 0) {
        return "the data file " + file_.string() +
               " was removed while the service ran; writes are refused until it restarts";
    }
    if (now.st_dev != device_ || now.st_ino != inode_) {
        return "the data file " + file_.string() +
               " was replaced while the service ran; writes are refused until it restarts";
    }
    return {};
}

std::unique_ptr<SqlitePlayerStore> SqlitePlayerStore::open(const std::filesystem::path& file,
                                                           std::string& error) {
    auto db = sqlite::Database::open(file, error);
    if (!db) return nullptr;
    for (const char* pragma : {kBusyTimeout, "PRAGMA journal_mode = WAL",
                               "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
        error = db->execute(pragma);
        if (!error.empty()) {
            error = file.string() + ": " + error;
            return nullptr;
        }
    }
    std::unique_ptr<SqlitePlayerStore> store(new SqlitePlayerStore(file, std::move(db)));
    error = store->migrate();
    if (!error.empty()) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    struct stat opened {};
    if (::stat(file.c_str(), &opened) != 0) {
        error = file.string() + ": cannot read the file's identity";
        return nullptr;
    }
    store->device_ = opened.st_dev;
    store->inode_ = opened.st_ino;
    for (int i = 0; i < kReaders; ++i) {
        auto reader = sqlite::Database::open(file, error);
        if (!reader) return nullptr;
        for (const char* pragma : {kBusyTimeout, "PRAGMA query_only = ON"}) {
            if (error = reader->execute(pragma); !error.empty()) return nullptr;
        }
        store->readers_.push_back(std::move(reader));
    }
    return store;
}

std::string SqlitePlayerStore::migrate() {
    int version = 0;
    {
        auto q = db_->query("PRAGMA user_version");
        if (q.next_row()) version = static_cast<int>(q.integer(0));
        if (!q.error().empty()) return q.error();
    }
    if (version > kSchemaVersion) {
        return "the data file has schema version " + std::to_string(version) +
               ", newer than this service's " + std::to_string(kSchemaVersion);
    }
    if (version == kSchemaVersion) return "";
    sqlite::Transaction tx(*db_);
    if (!tx.ok()) return tx.error();
    // Later versions add their steps here, each from the version before it.
    if (version < 1) {
        if (auto e = db_->execute(kSchemaV1); !e.empty()) return "creating the schema: " + e;
    }
    if (version < 2) {
        if (auto e = db_->execute(kSchemaV2); !e.empty()) return "schema version 2: " + e;
    }
    return tx.commit();
}

StoreResult<LoginOutcome> SqlitePlayerStore::login(const LoginRequest& request) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty())
        return store_failure<LoginOutcome>(problem);
    sqlite::Transaction tx(*db_);
    if (!tx.ok()) return store_failure<LoginOutcome>("login: " + tx.error());

    LoginOutcome outcome;
    std::string player_id;
    {
        auto q = db_->query("SELECT player_id FROM players WHERE custom_id_hash = ?1");
        q.bind(1, request.custom_id_hash);
        if (q.next_row()) player_id = q.text(0);
        if (!q.error().empty()) return store_failure<LoginOutcome>("login: " + q.error());
    }
    if (player_id.empty()) {
        if (!request.create_account) return {.value = outcome, .error = ""};
        player_id = request.new_player_id;
        auto q = db_->query(
            "INSERT INTO players (player_id, custom_id_hash, created_at, last_login_at) "
            "VALUES (?1, ?2, ?3, ?3)");
        q.bind(1, player_id).bind(2, request.custom_id_hash).bind(3, request.now);
        if (!q.run()) return store_failure<LoginOutcome>("creating an account: " + q.error());
        outcome.status = LoginStatus::created;
    } else {
        auto q = db_->query("UPDATE players SET last_login_at = ?2 WHERE player_id = ?1");
        q.bind(1, player_id).bind(2, request.now);
        if (!q.run()) return store_failure<LoginOutcome>("recording a login: " + q.error());
        outcome.status = LoginStatus::found;
    }
    {
        auto q = db_->query(
            "INSERT INTO sessions (ticket_hash, player_id, expires_at) VALUES (?1, ?2, ?3)");
        q.bind(1, request.ticket_hash).bind(2, player_id).bind(3, request.ticket_expires_at);
        if (!q.run()) return store_failure<LoginOutcome>("opening a session: " + q.error());
    }
    {
        auto q = db_->query(
            "DELETE FROM sessions WHERE player_id = ?1 AND (expires_at <= ?2 OR ticket_hash NOT IN "
            "(SELECT ticket_hash FROM sessions WHERE player_id = ?1 "
            "ORDER BY expires_at DESC LIMIT ?3))");
        q.bind(1, player_id).bind(2, request.now).bind(3, kSessionsKept);
        if (!q.run()) return store_failure<LoginOutcome>("dropping old sessions: " + q.error());
    }
    std::string error;
    auto profile = profile_of(*db_, player_id, error);
    if (!profile) return store_failure<LoginOutcome>("login: " + error);
    outcome.profile = *profile;
    if (auto e = tx.commit(); !e.empty()) return store_failure<LoginOutcome>("login: " + e);
    return {.value = outcome, .error = ""};
}

StoreResult<std::optional<Session>> SqlitePlayerStore::find_session(std::string_view ticket_hash) {
    auto db = reader();
    auto q = db->query("SELECT player_id, expires_at FROM sessions WHERE ticket_hash = ?1");
    q.bind(1, ticket_hash);
    std::optional<Session> session;
    if (q.next_row()) session = Session{.player_id = q.text(0), .expires_at = q.integer(1)};
    if (!q.error().empty()) return store_failure<std::optional<Session>>("session: " + q.error());
    return {.value = session, .error = ""};
}

StoreStatus SqlitePlayerStore::set_display_name(std::string_view player_id, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty()) return failed("display name", problem);
    auto q = db_->query("UPDATE players SET display_name = ?2 WHERE player_id = ?1");
    q.bind(1, player_id).bind(2, name);
    if (!q.run()) return failed("display name", q.error());
    return {};
}

StoreStatus SqlitePlayerStore::set_statistics(std::string_view player_id,
                                              const std::vector<StatisticValue>& values,
                                              std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty()) return failed("statistics", problem);
    sqlite::Transaction tx(*db_);
    if (!tx.ok()) return failed("statistics", tx.error());
    for (const auto& v : values) {
        // An unchanged value keeps the time it was first reached, which orders equal ranks.
        auto q = db_->query(
            "INSERT INTO statistics (player_id, name, value, updated_at) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, "
            "updated_at = CASE WHEN value = excluded.value THEN updated_at "
            "ELSE excluded.updated_at END");
        q.bind(1, player_id).bind(2, v.name).bind(3, std::int64_t{v.value}).bind(4, now);
        if (!q.run()) return failed("statistics", q.error());
    }
    if (auto e = tx.commit(); !e.empty()) return failed("statistics", e);
    return {};
}

StoreResult<UserDataWrite> SqlitePlayerStore::set_user_data(std::string_view player_id,
                                                            const TextMap& entries,
                                                            std::size_t max_keys,
                                                            std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty()) {
        return store_failure<UserDataWrite>("user data: " + problem);
    }
    sqlite::Transaction tx(*db_);
    if (!tx.ok()) return store_failure<UserDataWrite>("user data: " + tx.error());
    for (const auto& [key, value] : entries) {
        auto q = db_->query(
            "INSERT INTO user_data (player_id, key, value, updated_at) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
            "updated_at = excluded.updated_at");
        q.bind(1, player_id).bind(2, key).bind(3, value).bind(4, now);
        if (!q.run()) return store_failure<UserDataWrite>("user data: " + q.error());
    }
    std::int64_t held = 0;
    {
        auto q = db_->query("SELECT COUNT(*) FROM user_data WHERE player_id = ?1");
        q.bind(1, player_id);
        if (q.next_row()) held = q.integer(0);
        if (!q.error().empty()) return store_failure<UserDataWrite>("user data: " + q.error());
    }
    if (held > static_cast<std::int64_t>(max_keys)) {
        return {.value = UserDataWrite::too_many_keys, .error = ""};  // rolled back
    }
    if (auto e = tx.commit(); !e.empty()) return store_failure<UserDataWrite>("user data: " + e);
    return {.value = UserDataWrite::written, .error = ""};
}

StoreResult<TextMap> SqlitePlayerStore::title_data() {
    auto db = reader();
    auto q = db->query("SELECT key, value FROM title_data ORDER BY key");
    TextMap data;
    while (q.next_row()) data.emplace(q.text(0), q.text(1));
    if (!q.error().empty()) return store_failure<TextMap>("title data: " + q.error());
    return {.value = data, .error = ""};
}

StoreStatus SqlitePlayerStore::set_title_data(std::string_view key, std::string_view value,
                                              std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty()) return failed("title data", problem);
    auto q = db_->query(
        "INSERT INTO title_data (key, value, updated_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    q.bind(1, key).bind(2, value).bind(3, now);
    if (!q.run()) return failed("title data", q.error());
    return {};
}

StoreResult<bool> SqlitePlayerStore::remove_title_data(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto problem = file_problem(); !problem.empty()) return store_failure<bool>(problem);
    auto q = db_->query("DELETE FROM title_data WHERE key = ?1");
    q.bind(1, key);
    if (!q.run()) return store_failure<bool>("title data: " + q.error());
    return {.value = sqlite3_changes(db_->handle()) > 0, .error = ""};
}

StoreResult<std::vector<LeaderboardEntry>> SqlitePlayerStore::leaderboard(
    std::string_view statistic, int start, int count) {
    auto db = reader();
    // The order is the rank index's own, so a page reads start + count index entries.
    auto q = db->query(
        "SELECT s.player_id, p.display_name, s.value FROM statistics s "
        "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 "
        "ORDER BY s.value DESC, s.updated_at, s.player_id LIMIT ?2 OFFSET ?3");
    q.bind(1, statistic).bind(2, std::int64_t{count}).bind(3, std::int64_t{start});
    std::vector<LeaderboardEntry> entries;
    while (q.next_row()) {
        entries.push_back({.position = start + static_cast<int>(entries.size()) + 1,
                           .player_id = q.text(0),
                           .display_name = q.text(1),
                           .value = static_cast<std::int32_t>(q.integer(2))});
    }
    if (!q.error().empty()) {
        return store_failure<std::vector<LeaderboardEntry>>("leaderboard: " + q.error());
    }
    return {.value = entries, .error = ""};
}

StoreResult<std::optional<LeaderboardEntry>> SqlitePlayerStore::leaderboard_position(
    std::string_view statistic, std::string_view player_id) {
    using Result = std::optional<LeaderboardEntry>;
    auto db = reader();
    // Both reads in one snapshot, so the count agrees with the value it is counted against.
    if (auto e = db->execute("BEGIN"); !e.empty()) return store_failure<Result>(e);
    struct EndRead {
        sqlite::Database& db;
        ~EndRead() { (void)db.execute("COMMIT"); }
    } end_read{*db};
    std::int64_t value = 0;
    std::int64_t updated = 0;
    std::string name;
    {
        auto q = db->query(
            "SELECT s.value, s.updated_at, p.display_name FROM statistics s "
            "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 AND s.player_id = ?2");
        q.bind(1, statistic).bind(2, player_id);
        if (!q.next_row()) {
            if (!q.error().empty()) return store_failure<Result>("leaderboard: " + q.error());
            return {.value = std::nullopt, .error = ""};
        }
        value = q.integer(0);
        updated = q.integer(1);
        name = q.text(2);
    }
    auto q = db->query(
        "SELECT (SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value > ?2) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?2 AND updated_at < ?3) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?2 AND updated_at = ?3 "
        "AND player_id < ?4)");
    q.bind(1, statistic).bind(2, value).bind(3, updated).bind(4, player_id);
    if (!q.next_row()) return store_failure<Result>("leaderboard: " + q.error());
    return {.value = LeaderboardEntry{.position = static_cast<int>(q.integer(0)) + 1,
                                      .player_id = std::string(player_id),
                                      .display_name = name,
                                      .value = static_cast<std::int32_t>(value)},
            .error = ""};
}

StoreResult<std::optional<PlayerDetails>> SqlitePlayerStore::player(std::string_view player_id) {
    using Result = std::optional<PlayerDetails>;
    auto db = reader();
    std::string error;
    auto profile = profile_of(*db, player_id, error);
    if (!profile) {
        if (error == "no such player") return {.value = std::nullopt, .error = ""};
        return store_failure<Result>("player: " + error);
    }
    PlayerDetails details{.profile = *profile, .statistics = {}, .user_data = {}};
    {
        auto q = db->query("SELECT name, value FROM statistics WHERE player_id = ?1 ORDER BY name");
        q.bind(1, player_id);
        while (q.next_row()) {
            details.statistics.push_back(
                {.name = q.text(0), .value = static_cast<std::int32_t>(q.integer(1))});
        }
        if (!q.error().empty()) return store_failure<Result>("player: " + q.error());
    }
    {
        auto q = db->query("SELECT key, value FROM user_data WHERE player_id = ?1 ORDER BY key");
        q.bind(1, player_id);
        while (q.next_row()) details.user_data.emplace(q.text(0), q.text(1));
        if (!q.error().empty()) return store_failure<Result>("player: " + q.error());
    }
    return {.value = details, .error = ""};
}

StoreResult<std::optional<std::string>> SqlitePlayerStore::player_id_for_custom_id_hash(
    std::string_view custom_id_hash) {
    auto db = reader();
    auto q = db->query("SELECT player_id FROM players WHERE custom_id_hash = ?1");
    q.bind(1, custom_id_hash);
    std::optional<std::string> id;
    if (q.next_row()) id = q.text(0);
    if (!q.error().empty()) return store_failure<std::optional<std::string>>(q.error());
    return {.value = id, .error = ""};
}

StoreResult<std::vector<PlayerProfile>> SqlitePlayerStore::list_players(int offset, int limit) {
    auto db = reader();
    auto q = db->query(
        "SELECT player_id, display_name, created_at, last_login_at FROM players "
        "ORDER BY created_at, rowid LIMIT ?1 OFFSET ?2");
    q.bind(1, std::int64_t{limit}).bind(2, std::int64_t{offset});
    std::vector<PlayerProfile> players;
    while (q.next_row()) {
        players.push_back({.player_id = q.text(0),
                           .display_name = q.text(1),
                           .created_at = q.integer(2),
                           .last_login_at = q.integer(3)});
    }
    if (!q.error().empty()) return store_failure<std::vector<PlayerProfile>>(q.error());
    return {.value = players, .error = ""};
}

StoreStatus SqlitePlayerStore::check() {
    if (auto problem = file_problem(); !problem.empty()) return failed("health", problem);
    struct statvfs disk {};
    const auto folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    if (::statvfs(folder.c_str(), &disk) == 0 &&
        std::uint64_t{disk.f_bavail} * disk.f_frsize < min_free_bytes_) {
        return failed("health", "the disk holding " + file_.string() + " is full");
    }
    {
        // Taking the write lock proves no other process holds it.
        std::lock_guard lock(mutex_);
        sqlite::Transaction tx(*db_);
        if (!tx.ok()) return failed("health", "cannot take the write lock: " + tx.error());
    }
    auto db = reader();
    auto q = db->query("SELECT 1");
    if (!q.next_row()) return failed("health", q.error().empty() ? "no row" : q.error());
    return {};
}

}  // namespace backend
