// Every statement here binds its values; none is assembled from request text.
#include "server/sqlite_player_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "server/rank_counts.h"

namespace backend {
namespace {

// The count trees' layout this file's schema holds (see rank_counts.h).
constexpr rank_counts::Layout kLayout = rank_counts::kFanout256;

// The version is set by the script's last statement, inside the transaction that migrate() opens,
// so the tables and the number that says they exist are committed together. The UNIQUE on
// custom_id_hash also gives login its lookup index.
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

// Counts of players per rank-key bucket (see rank_counts.h), so ranks and deep pages read a
// few dozen rows whatever the number of players. Counted from the statistics stored: the exact
// keys here, each level above from the one below it (see fill_rank_levels). Version 3 held
// the same tables with 16 children a node; they are counted anew in the wider layout.
constexpr const char* kSchemaV4 = R"sql(
DROP TABLE IF EXISTS rank_by_value;
DROP TABLE IF EXISTS rank_by_time;
CREATE TABLE rank_by_value (
    name    TEXT NOT NULL,
    level   INTEGER NOT NULL,
    bucket  INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (name, level, bucket)
) WITHOUT ROWID;
CREATE TABLE rank_by_time (
    name    TEXT NOT NULL,
    value   INTEGER NOT NULL,
    level   INTEGER NOT NULL,
    bucket  INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (name, value, level, bucket)
) WITHOUT ROWID;
INSERT INTO rank_by_value (name, level, bucket, players)
SELECT name, 0, 2147483647 - value, COUNT(*) FROM statistics GROUP BY name, value;
INSERT INTO rank_by_time (name, value, level, bucket, players)
SELECT name, value, 0, MIN(MAX(updated_at, 0), 68719476735), COUNT(*)
FROM statistics GROUP BY name, value, 4;
PRAGMA user_version = 4;
)sql";
static_assert(rank_counts::kLatestTime == 68719476735, "the time keys counted above");

// A write waits this long for a lock another process holds, then fails (503), so a stuck
// lock delays requests briefly instead of holding every one for seconds.
constexpr std::chrono::milliseconds kBusyTimeout{500};

// A checkpoint pass that finds fewer new pages of log than this has caught up with the writer.
constexpr int kLogPagesCaughtUp = 64;
// The log's file is cut back to 128 MiB when it starts over from a greater length: above the
// length it is made to restart at, as cutting a file on this disk takes longer than a commit.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit = 134217728";

// The writing connection keeps its pages across its own commits (a reader's cache starts
// over after every commit): enough for the upper levels of the rank counts and the recent
// part of their lowest, which each statistic write walks down in both trees. 64 MiB.
constexpr const char* kWriterCache = "PRAGMA cache_size = -65536";

// Reading connections never write. They read pages with read(), not through a mapping of the
// file: SQLite unmaps the whole file at the next read after any commit, and each unmapping
// stops every thread of the process for a flush of its address translations.
constexpr const char* kReaderPragmas = "PRAGMA query_only = ON";

// Sessions a player may hold at once; logging in on a new device drops the oldest.
constexpr std::int64_t kSessionsKept = 8;

StoreStatus failed(const std::string& what, const std::string& why) {
    return StoreStatus{.error = what + ": " + why};
}

// Appends up to `limit` rows of a page query (player id, display name, value).
void read_page_rows(sqlite::Query& q, int start, std::vector<LeaderboardEntry>& entries) {
    while (q.next_row()) {
        entries.push_back({.position = start + static_cast<int>(entries.size()) + 1,
                           .player_id = q.text(0),
                           .display_name = q.text(1),
                           .value = static_cast<std::int32_t>(q.integer(2))});
    }
}

// The first `?2` entries of statistic `?1`, in rank order.
constexpr const char* kFirstPage =
    "SELECT s.player_id, p.display_name, s.value FROM statistics s "
    "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 "
    "ORDER BY s.value DESC, s.updated_at, s.player_id LIMIT ?2";

// Returns nullopt both for an absent player and for a failed read; only `error` tells them apart.
// player() compares that text with "no such player", so the wording here and there must change
// together.
std::optional<PlayerProfile> profile_of(sqlite::Database& db, std::string_view player_id,
                                        std::string& error) {
    auto q = db.query(
        "SELECT player_id, display_name, created_at, last_login_at FROM players "
        "WHERE player_id = ?1");
    q.bind(1, player_id);
    if (!q.next_row()) {
        // next_row() is false at the end of the rows and on failure alike, so an empty error() is
        // what marks the row as simply absent.
        error = q.error().empty() ? "no such player" : q.error();
        return std::nullopt;
    }
    return PlayerProfile{.player_id = q.text(0),
                         .display_name = q.text(1),
                         .created_at = q.integer(2),
                         .last_login_at = q.integer(3)};
}

}  // namespace

// Gives one thread sole use of a pooled connection until the lease goes out of scope. The methods
// below declare their queries after the lease, and locals are destroyed in reverse order, so a
// query is closed before its connection goes back to the pool.
class SqlitePlayerStore::ReaderLease {
  public:
    ReaderLease(SqlitePlayerStore& store, std::unique_ptr<sqlite::Database> db)
        : store_(&store), db_(std::move(db)) {}
    // Moving leaves the source's pointer null, which the destructor tests, so a connection passed
    // on by a move is put back once and not twice.
    ReaderLease(ReaderLease&&) = default;
    ReaderLease& operator=(ReaderLease&&) = delete;
    ~ReaderLease() {
        if (!db_) return;
        {
            std::lock_guard lock(store_->readers_mutex_);
            store_->readers_.push_back(std::move(db_));
        }
        // Sent after the lock is released, so the woken thread need not wait for it again. One
        // returned connection can serve one waiter, so one wake-up is enough.
        store_->reader_returned_.notify_one();
    }
    sqlite::Database* operator->() { return db_.get(); }
    sqlite::Database& operator*() { return *db_; }

  private:
    SqlitePlayerStore* store_;
    std::unique_ptr<sqlite::Database> db_;
};

// Blocks without a time limit while the pool is empty: with kReaders at 8, a ninth concurrent read
// waits for one of the eight to finish. A thread that holds a lease should not ask for a second,
// as threads each waiting for another's lease would never wake.
SqlitePlayerStore::ReaderLease SqlitePlayerStore::reader() {
    std::unique_lock lock(readers_mutex_);
    reader_returned_.wait(lock, [this] { return !readers_.empty(); });
    // Taking from the back reuses the connection returned last, whose page cache is the likeliest
    // to be warm.
    auto db = std::move(readers_.back());
    readers_.pop_back();
    return ReaderLease(*this, std::move(db));
}

// Reads only fields that open() fills before the threads start, so check() can call it without
// holding mutex_.
std::string SqlitePlayerStore::file_problem() const {
    struct stat now {};
    if (::stat(file_.c_str(), &now) != 0) {
        return "the data file " + file_.string() +
               " was removed while the service ran; writes are refused until it restarts";
    }
    // An inode number is unique only within one device, so both must match. A new file moved over
    // the path has another inode, while this process's connections would still be writing to the
    // old one.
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
    db->wait_when_busy(kBusyTimeout);
    for (const char* pragma : {kLogSizeLimit, kWriterCache, "PRAGMA journal_mode = WAL",
                               "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
        error = db->execute(pragma);
        if (!error.empty()) {
            error = file.string() + ": " + error;
            return nullptr;
        }
    }
    std::unique_ptr<SqlitePlayerStore> store(new SqlitePlayerStore(file, std::move(db)));
    error = store->migrate();
    if (error.empty()) error = store->create_backup_tables();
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
        reader->wait_when_busy(kBusyTimeout);
        if (error = reader->execute(kReaderPragmas); !error.empty()) return nullptr;
        store->readers_.push_back(std::move(reader));
    }
    auto checkpointer = sqlite::Database::open(file, error);
    if (!checkpointer) return nullptr;
    checkpointer->wait_when_busy(kBusyTimeout);
    // A connection learns the file is in WAL mode only once it reads it.
    if (error = checkpointer->execute("PRAGMA journal_mode = WAL"); !error.empty()) return nullptr;
    // The hook replaces SQLite's own checkpoints after commits: this store makes its own.
    sqlite3_wal_hook(store->db_->handle(), &SqlitePlayerStore::on_commit, store.get());
    store->checkpointer_ =
        std::thread(&SqlitePlayerStore::checkpoint_loop, store.get(), std::move(checkpointer));
    store->writer_ = std::thread(&SqlitePlayerStore::write_loop, store.get());
    return store;
}

// The writer is stopped first so that its backlog is committed while the checkpointing thread
// still runs. Callers must have finished by then: a lease still out would return its connection to
// a destroyed pool.
SqlitePlayerStore::~SqlitePlayerStore() {
    {
        // The flag is set under the mutex its waiter uses. Set without it, the change could fall
        // between the waiter's test and its sleep, and the notification would be lost.
        std::lock_guard lock(queue_mutex_);
        writer_stopping_ = true;
    }
    queued_.notify_all();
    if (writer_.joinable()) writer_.join();  // after the writes already queued
    {
        std::lock_guard lock(checkpoint_mutex_);
        stopping_ = true;
    }
    checkpoint_stop_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
}

// Called inside the commit, on the thread that commits and already holds mutex_, so a plain int is
// enough. The number is the whole log's length, not what this commit added, so it drops by itself
// once the log has started over. Another return value than SQLITE_OK would surface as an error of
// the commit.
int SqlitePlayerStore::on_commit(void* self, sqlite3*, const char*, int log_frames) {
    static_cast<SqlitePlayerStore*>(self)->log_pages_ = log_frames;
    return SQLITE_OK;
}

// checkpoint_mutex_ is held only around the wait and released during the copying, so the
// destructor can set stopping_ at once even in the middle of a long pass. The connection belongs
// to this function and closes when the loop ends.
void SqlitePlayerStore::checkpoint_loop(std::unique_ptr<sqlite::Database> db) {
    std::unique_lock lock(checkpoint_mutex_);
    auto pause = std::chrono::milliseconds(100);
    while (!checkpoint_stop_.wait_for(lock, pause, [this] { return stopping_; })) {
        lock.unlock();
        // PASSIVE copies what no reader still needs and never blocks the writer. The log only
        // starts over when a write begins with every page of it copied, which a checkpoint on
        // another thread never sees while writes keep coming. So once the log is long, passes
        // repeat until one finds almost nothing new, and the writing thread copies the last
        // few pages itself before its next write (see restart_log_if_due). A checkpoint that
        // takes the writer's lock instead (RESTART) stops every write meanwhile: it is only
        // the last resort, for a log twice as long as it should be (readers kept it going).
        const int restart_from = log_pages_before_restart_;
        // After a successful pass the first is the log's total length and the second how much of
        // it is in the database file, both counted from the log's beginning and not just for this
        // pass.
        int log_frames = 0;
        int copied = 0;
        int rc = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                           &log_frames, &copied);
        // Set again on each turn, so the short pause chosen below lasts only while the log stays
        // over its limit.
        pause = std::chrono::milliseconds(100);
        // With the default of 16384 pages, a log of 20000 takes the catching-up branch below and
        // one of 32769 or more comes here. The result is ignored: if readers outlast the busy
        // timeout, the next turn tries again.
        if (rc == SQLITE_OK && log_frames > 2 * restart_from) {
            (void)sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_RESTART,
                                            nullptr, nullptr);
        } else if (rc == SQLITE_OK && log_frames > restart_from) {
            // Each pass copies what was written during the one before. If the length goes 20000,
            // 20300, 20310, the gaps are 20000, 300 and 10, and the last ends the loop. A log that
            // started over meanwhile gives a negative gap and ends it too. Eight passes are the
            // limit, so a steady writer cannot hold the loop here.
            for (int pass = 0, before = 0;
                 pass < 8 && rc == SQLITE_OK && log_frames - before >= kLogPagesCaughtUp; ++pass) {
                before = log_frames;
                rc = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                               &log_frames, &copied);
            }
            // A reader on an old snapshot keeps the copying from passing its place in the log, so
            // `copied` stays lower and no restart is offered until a later pass.
            if (rc == SQLITE_OK && copied == log_frames) log_restart_due_ = true;
            pause = std::chrono::milliseconds(10);  // until the log has started over
        }
        lock.lock();
    }
}

// Must run outside a transaction, since SQLite refuses a checkpoint on a connection that is in the
// middle of a write. It takes mutex_ for itself because check() uses the same connection, and
// releases it before write_batch() takes it again, as the mutex is not recursive.
void SqlitePlayerStore::restart_log_if_due() {
    std::lock_guard lock(mutex_);
    // The length is tested first, so a short log leaves the flag as it is. exchange() then clears
    // it in the same step that reads it, so one offer leads to one attempt.
    if (log_pages_ <= log_pages_before_restart_ || !log_restart_due_.exchange(false)) return;
    // A few pages at most are left to copy. With all of them in the file, this thread's next
    // write starts the log over, unless a reader still reads the old log; then the next pass
    // of the checkpointing thread offers another chance.
    (void)sqlite3_wal_checkpoint_v2(db_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                    nullptr);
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
    // Version 3 held the counts in an earlier layout: version 4 counts them anew.
    if (version < 4) {
        if (auto e = db_->execute(kSchemaV4); !e.empty()) return "schema version 4: " + e;
        if (auto e = fill_rank_levels(); !e.empty()) return "schema version 4: " + e;
    }
    return tx.commit();
}

std::string SqlitePlayerStore::fill_rank_levels() {
    for (const auto tree : {rank_counts::Tree::value, rank_counts::Tree::time}) {
        for (int level = 1; level < kLayout.levels(tree); ++level) {
            auto q = tree == rank_counts::Tree::value
                         ? db_->query(
                               "INSERT INTO rank_by_value (name, level, bucket, players) "
                               "SELECT name, ?1, bucket >> ?2, SUM(players) FROM "
                               "rank_by_value WHERE level = ?1 - 1 GROUP BY name, "
                               "bucket >> ?2")
                         : db_->query(
                               "INSERT INTO rank_by_time (name, value, level, bucket, "
                               "players) SELECT name, value, ?1, bucket >> ?2, "
                               "SUM(players) FROM rank_by_time WHERE level = ?1 - 1 "
                               "GROUP BY name, value, bucket >> ?2");
            q.bind(1, std::int64_t{level}).bind(2, std::int64_t{kLayout.fanout_bits});
            if (!q.run()) return q.error();
        }
    }
    return {};
}

// The empty error makes write() report success, so a step that refuses must tell its caller why
// through a variable it has captured, as set_user_data() does.
SqlitePlayerStore::StepResult SqlitePlayerStore::undo() {
    return StepResult{.error = "", .undo = true};
}

// The caller stays blocked until its step has run, so a step may capture the caller's locals by
// reference. It must not be called from a step or a `then`: those run on the writing thread, which
// would wait for itself forever.
std::string SqlitePlayerStore::write(Step step) {
    // Shared, because the writing thread's batch may still hold the entry after this caller has
    // woken and returned.
    auto mine = std::make_shared<Pending>(Pending{.step = std::move(step)});
    std::unique_lock queue(queue_mutex_);
    queue_.push_back(mine);
    queued_.notify_one();
    // One notification wakes the waiters of every batch, so each looks at its own flag. Reading it
    // under queue_mutex_ also makes the error stored before it visible here.
    written_.wait(queue, [&mine] { return mine->done; });
    return mine->error;
}

// Both functions outlive the call, so they must own what they capture. A slow `then` delays the
// next batch and the callers waiting on this one. It may queue more work with write_later(), since
// queue_mutex_ is not held while it runs.
void SqlitePlayerStore::write_later(Step step, std::function<void(std::string error)> then) {
    auto pending =
        std::make_shared<Pending>(Pending{.step = std::move(step), .then = std::move(then)});
    std::lock_guard queue(queue_mutex_);
    queue_.push_back(std::move(pending));
    queued_.notify_one();
}

// Writes that arrive while a batch is being committed gather in queue_ and form the next one. If
// three come in during a commit, they share the following transaction, and a lone write on an idle
// store goes through at once.
void SqlitePlayerStore::write_loop() {
    std::unique_lock queue(queue_mutex_);
    for (;;) {
        queued_.wait(queue, [this] { return writer_stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and every write is done
        std::vector<std::shared_ptr<Pending>> batch;
        // The swap empties the queue in constant time, so threads adding writes are held up only
        // for a moment and not for the commit.
        batch.swap(queue_);
        queue.unlock();
        // Comes before the batch because only a new write can start the log over, and the batch
        // about to run is that write.
        restart_log_if_due();
        write_batch(batch);
        for (const auto& p : batch) {
            if (p->then) p->then(p->error);
        }
        queue.lock();
        // Set under queue_mutex_ and only after the commit, so no waiter can see `done` before its
        // error is final.
        for (const auto& p : batch) p->done = true;
        written_.notify_all();
    }
}

void SqlitePlayerStore::write_batch(const std::vector<std::shared_ptr<Pending>>& batch) {
    std::lock_guard lock(mutex_);
    const auto fail_all = [&batch](const std::string& error) {
        for (const auto& p : batch) {
            if (p->error.empty()) p->error = error;
        }
    };
    if (auto problem = file_problem(); !problem.empty()) return fail_all(problem);
    // Nearly every batch has no step that fails or refuses, so it first runs without a
    // savepoint per step (two statements less a write); a step that fails or refuses undoes
    // that attempt whole, and the batch runs again with each step undone alone. Steps only
    // write to the database and to what they report, so running one twice changes nothing.
    if (!commit_batch(batch, false)) (void)commit_batch(batch, true);
    refresh_top_pages();
}

bool SqlitePlayerStore::commit_batch(const std::vector<std::shared_ptr<Pending>>& batch,
                                     bool savepoints) {
    const auto fail_all = [&batch](const std::string& error) {
        for (const auto& p : batch) {
            if (p->error.empty()) p->error = error;
        }
        return true;
    };
    sqlite::Transaction tx(*db_);
    if (!tx.ok()) return fail_all(tx.error());
    for (const auto& p : batch) {
        if (savepoints) {
            if (auto e = db_->run("SAVEPOINT step"); !e.empty()) return fail_all(e);
        }
        const StepResult result = p->step(*db_);
        if (!result.error.empty() || result.undo) {
            if (!savepoints) return false;  // rolled back with `tx`
            p->error = result.error;
            if (auto e = db_->run("ROLLBACK TO step"); !e.empty()) return fail_all(e);
        }
        if (savepoints) {
            if (auto e = db_->run("RELEASE step"); !e.empty()) return fail_all(e);
        }
    }
    if (auto e = tx.commit(); !e.empty()) fail_all(e);
    return true;
}

void SqlitePlayerStore::refresh_top_pages() {
    for (const std::string& statistic : top_pages_.due()) {
        auto q = db_->query(kFirstPage);
        q.bind(1, statistic).bind(2, std::int64_t{TopPages::kEntries});
        std::vector<LeaderboardEntry> entries;
        read_page_rows(q, 0, entries);
        // A failed read leaves the page stale: readers then read the board themselves.
        if (q.error().empty()) top_pages_.publish(statistic, std::move(entries));
    }
}

namespace {

// Finds or creates the account, records the login and the new session, drops that player's
// expired and oldest sessions.
SqlitePlayerStore::StepResult login_step(sqlite::Database& db, const LoginRequest& request,
                                         LoginOutcome& outcome) {
    std::string player_id;
    {
        auto q = db.query("SELECT player_id FROM players WHERE custom_id_hash = ?1");
        q.bind(1, request.custom_id_hash);
        if (q.next_row()) player_id = q.text(0);
        if (!q.error().empty()) return {.error = "login: " + q.error(), .undo = false};
    }
    // An empty id stands for "not found". Two first logins with the same custom_id_hash in one
    // batch do not collide: they run in turn on one connection, so the second finds the row the
    // first has just inserted.
    if (player_id.empty()) {
        // No account and none wanted is not an error: the step succeeds with no change, and
        // `outcome` stays as the caller made it.
        if (!request.create_account) return {};
        player_id = request.new_player_id;
        auto q = db.query(
            "INSERT INTO players (player_id, custom_id_hash, created_at, last_login_at) "
            "VALUES (?1, ?2, ?3, ?3)");
        q.bind(1, player_id).bind(2, request.custom_id_hash).bind(3, request.now);
        if (!q.run()) return {.error = "creating an account: " + q.error(), .undo = false};
        outcome.status = LoginStatus::created;
    } else {
        auto q = db.query("UPDATE players SET last_login_at = ?2 WHERE player_id = ?1");
        q.bind(1, player_id).bind(2, request.now);
        if (!q.run()) return {.error = "recording a login: " + q.error(), .undo = false};
        outcome.status = LoginStatus::found;
    }
    {
        // Follows the insert of the player because the foreign key needs that row, and precedes
        // the clean-up so that the new session is counted among those kept.
        auto q = db.query(
            "INSERT INTO sessions (ticket_hash, player_id, expires_at) VALUES (?1, ?2, ?3)");
        q.bind(1, request.ticket_hash).bind(2, player_id).bind(3, request.ticket_expires_at);
        if (!q.run()) return {.error = "opening a session: " + q.error(), .undo = false};
    }
    {
        // Age is judged by expires_at. A player with eight live sessions who logs in again has
        // nine for a moment, and the one that expires soonest is deleted. A session whose expiry
        // equals `now` counts as expired.
        auto q = db.query(
            "DELETE FROM sessions WHERE player_id = ?1 AND (expires_at <= ?2 OR ticket_hash "
            "NOT IN (SELECT ticket_hash FROM sessions WHERE player_id = ?1 "
            "ORDER BY expires_at DESC LIMIT ?3))");
        q.bind(1, player_id).bind(2, request.now).bind(3, kSessionsKept);
        if (!q.run()) return {.error = "dropping old sessions: " + q.error(), .undo = false};
    }
    std::string problem;
    // Read inside the same step, so last_login_at already shows this login, and a new account
    // comes back with the display name the table gives by default.
    auto profile = profile_of(db, player_id, problem);
    if (!profile) return {.error = "login: " + problem, .undo = false};
    outcome.profile = *profile;
    return {};
}

}  // namespace

StoreResult<LoginOutcome> SqlitePlayerStore::login(const LoginRequest& request) {
    LoginOutcome outcome;
    const std::string error =
        write([&](sqlite::Database& db) -> StepResult { return login_step(db, request, outcome); });
    // The outcome is dropped on failure even if the step had filled it, because the commit that
    // would have made it true did not happen.
    if (!error.empty()) return store_failure<LoginOutcome>("login: " + error);
    return {.value = outcome, .error = ""};
}

void SqlitePlayerStore::login_later(LoginRequest request,
                                    std::function<void(StoreResult<LoginOutcome>)> done) {
    // The step and the callback both run after this function has returned, so they share the
    // outcome on the heap instead of pointing at a local.
    auto outcome = std::make_shared<LoginOutcome>();
    write_later(
        [request = std::move(request), outcome](sqlite::Database& db) -> StepResult {
            return login_step(db, request, *outcome);
        },
        [outcome, done = std::move(done)](const std::string& error) {
            if (!error.empty()) return done(store_failure<LoginOutcome>("login: " + error));
            done({.value = *outcome, .error = ""});
        });
}

// An unknown ticket gives an empty optional without an error. The row is returned whatever its
// expiry, with expires_at for the caller to compare with its own clock.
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
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query("UPDATE players SET display_name = ?2 WHERE player_id = ?1");
        q.bind(1, player_id).bind(2, name);
        if (!q.run()) return {.error = q.error(), .undo = false};
        top_pages_.note_names_changed();
        return {};
    });
    if (!error.empty()) return failed("display name", error);
    return {};
}

namespace {

// One player more in a bucket of one tree level.
std::string add_to_bucket(sqlite::Database& db, std::string_view name, rank_counts::Tree tree,
                          std::int64_t value, int level, std::int64_t bucket) {
    auto q = tree == rank_counts::Tree::value
                 ? db.query(
                       "INSERT INTO rank_by_value (name, level, bucket, players) "
                       "VALUES (?1, ?3, ?4, 1) ON CONFLICT (name, level, bucket) "
                       "DO UPDATE SET players = players + 1")
                 : db.query(
                       "INSERT INTO rank_by_time (name, value, level, bucket, players) "
                       "VALUES (?1, ?2, ?3, ?4, 1) ON CONFLICT (name, value, level, bucket) "
                       "DO UPDATE SET players = players + 1");
    q.bind(1, name).bind(3, std::int64_t{level}).bind(4, bucket);
    if (tree == rank_counts::Tree::time) q.bind(2, value);
    return q.run() ? std::string() : q.error();
}

// One player fewer; a bucket left empty goes, so the trees hold what players hold now, not
// every key ever used. A bucket already missing is left missing.
std::string take_from_bucket(sqlite::Database& db, std::string_view name, rank_counts::Tree tree,
                             std::int64_t value, int level, std::int64_t bucket) {
    const bool by_value = tree == rank_counts::Tree::value;
    bool emptied = false;
    {
        auto q = by_value ? db.query(
                                "UPDATE rank_by_value SET players = players - 1 "
                                "WHERE name = ?1 AND level = ?3 AND bucket = ?4 "
                                "RETURNING players")
                          : db.query(
                                "UPDATE rank_by_time SET players = players - 1 "
                                "WHERE name = ?1 AND value = ?2 AND level = ?3 "
                                "AND bucket = ?4 RETURNING players");
        q.bind(1, name).bind(3, std::int64_t{level}).bind(4, bucket);
        if (!by_value) q.bind(2, value);
        emptied = q.next_row() && q.integer(0) <= 0;
        if (!q.error().empty()) return q.error();
    }
    if (!emptied) return {};
    auto q = by_value ? db.query(
                            "DELETE FROM rank_by_value WHERE name = ?1 AND level = ?3 "
                            "AND bucket = ?4")
                      : db.query(
                            "DELETE FROM rank_by_time WHERE name = ?1 AND value = ?2 "
                            "AND level = ?3 AND bucket = ?4");
    q.bind(1, name).bind(3, std::int64_t{level}).bind(4, bucket);
    if (!by_value) q.bind(2, value);
    return q.run() ? std::string() : q.error();
}

// Moves one player's entry in the count trees: out of the old key (when `had_old`), into the
// new one. Levels where both keys share a bucket of the same tree cancel out and are not
// written, so a move between close values touches the value tree's lowest level alone.
std::string move_in_rank_counts(sqlite::Database& db, std::string_view name, bool had_old,
                                std::int64_t old_value, std::int64_t old_time,
                                std::int64_t new_value, std::int64_t new_time) {
    using rank_counts::Tree;
    for (const Tree tree : {Tree::value, Tree::time}) {
        const bool by_value = tree == Tree::value;
        const std::int64_t old_key =
            by_value ? rank_counts::value_key(old_value) : rank_counts::time_key(old_time);
        const std::int64_t new_key =
            by_value ? rank_counts::value_key(new_value) : rank_counts::time_key(new_time);
        // Each time tree is one value's own.
        const bool same_tree = by_value || old_value == new_value;
        for (int level = 0; level < kLayout.levels(tree); ++level) {
            const std::int64_t from = kLayout.bucket(old_key, level);
            const std::int64_t to = kLayout.bucket(new_key, level);
            if (had_old && same_tree && from == to) continue;
            if (had_old) {
                if (auto e = take_from_bucket(db, name, tree, old_value, level, from); !e.empty())
                    return e;
            }
            if (auto e = add_to_bucket(db, name, tree, new_value, level, to); !e.empty()) return e;
        }
    }
    return {};
}

// An unchanged value is not written at all: it keeps the time it was first reached, which
// orders equal ranks, and its place in the count trees.
std::string write_statistics(sqlite::Database& db, std::string_view player_id,
                             const std::vector<StatisticValue>& values, std::int64_t now,
                             TopPages& top_pages) {
    for (const auto& v : values) {
        bool had_old = false;
        std::int64_t old_value = 0;
        std::int64_t old_time = 0;
        {
            auto q = db.query(
                "SELECT value, updated_at FROM statistics WHERE player_id = ?1 AND name = ?2");
            q.bind(1, player_id).bind(2, v.name);
            if (q.next_row()) {
                had_old = true;
                old_value = q.integer(0);
                old_time = q.integer(1);
            }
            if (!q.error().empty()) return q.error();
        }
        if (had_old && old_value == v.value) continue;
        top_pages.note_value(v.name,
                             had_old ? std::max<std::int64_t>(old_value, v.value) : v.value);
        {
            auto q = db.query(
                "INSERT INTO statistics (player_id, name, value, updated_at) "
                "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (player_id, name) DO UPDATE SET "
                "value = excluded.value, updated_at = excluded.updated_at");
            q.bind(1, player_id).bind(2, v.name).bind(3, std::int64_t{v.value}).bind(4, now);
            if (!q.run()) return q.error();
        }
        if (auto e = move_in_rank_counts(db, v.name, had_old, old_value, old_time, v.value, now);
            !e.empty()) {
            return e;
        }
    }
    return {};
}

std::string put_user_data(sqlite::Database& db, std::string_view player_id, std::string_view key,
                          std::string_view value, std::int64_t now) {
    auto q = db.query(
        "INSERT INTO user_data (player_id, key, value, updated_at) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (player_id, key) DO UPDATE SET "
        "value = excluded.value, updated_at = excluded.updated_at");
    q.bind(1, player_id).bind(2, key).bind(3, value).bind(4, now);
    return q.run() ? std::string() : q.error();
}

}  // namespace

StoreStatus SqlitePlayerStore::set_statistics(std::string_view player_id,
                                              const std::vector<StatisticValue>& values,
                                              std::int64_t now) {
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        return {.error = write_statistics(db, player_id, values, now, top_pages_), .undo = false};
    });
    if (!error.empty()) return failed("statistics", error);
    return {};
}

void SqlitePlayerStore::set_statistics_later(std::string player_id,
                                             std::vector<StatisticValue> values, std::int64_t now,
                                             std::function<void(StoreStatus)> done) {
    write_later(
        [this, player_id = std::move(player_id), values = std::move(values),
         now](sqlite::Database& db) -> StepResult {
            return {.error = write_statistics(db, player_id, values, now, top_pages_),
                    .undo = false};
        },
        [done = std::move(done)](const std::string& error) {
            done(error.empty() ? StoreStatus{} : failed("statistics", error));
        });
}

StoreResult<UserDataWrite> SqlitePlayerStore::set_user_data(std::string_view player_id,
                                                            const TextMap& entries,
                                                            std::size_t max_keys,
                                                            std::int64_t now) {
    UserDataWrite outcome = UserDataWrite::written;
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        for (const auto& [key, value] : entries)
            if (auto e = put_user_data(db, player_id, key, value, now); !e.empty())
                return {.error = e, .undo = false};
        auto q = db.query("SELECT COUNT(*) FROM user_data WHERE player_id = ?1");
        q.bind(1, player_id);
        const std::int64_t held = q.next_row() ? q.integer(0) : 0;
        if (!q.error().empty()) return {.error = q.error(), .undo = false};
        if (held > static_cast<std::int64_t>(max_keys)) {
            outcome = UserDataWrite::too_many_keys;
            return undo();
        }
        return {};
    });
    if (!error.empty()) return store_failure<UserDataWrite>("user data: " + error);
    return {.value = outcome, .error = ""};
}

StoreResult<std::int32_t> SqlitePlayerStore::raise_statistic(std::string_view player_id,
                                                             const StatisticValue& value,
                                                             const TextMap& with,
                                                             std::size_t max_keys,
                                                             std::int64_t now) {
    std::int32_t best = value.value;
    // The one writer's transaction: no other write comes between the read and the raise.
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        best = value.value;
        {
            auto q = db.query("SELECT value FROM statistics WHERE player_id = ?1 AND name = ?2");
            q.bind(1, player_id).bind(2, value.name);
            const bool held = q.next_row() && q.integer(0) >= value.value;
            if (!q.error().empty()) return {.error = q.error(), .undo = false};
            if (held) {
                best = static_cast<std::int32_t>(q.integer(0));
                return {};  // not higher: nothing is written
            }
        }
        if (auto e = write_statistics(db, player_id, {value}, now, top_pages_); !e.empty())
            return {.error = e, .undo = false};
        for (const auto& [key, text] : with) {
            // A key the player lacks counts against their limit; past it the value stays raised
            // without the data, as a separate write of the data would have been refused.
            auto q = db.query(
                "SELECT (SELECT COUNT(*) FROM user_data WHERE player_id = ?1), EXISTS (SELECT 1 "
                "FROM user_data WHERE player_id = ?1 AND key = ?2)");
            q.bind(1, player_id).bind(2, key);
            if (!q.next_row()) return {.error = q.error(), .undo = false};
            if (q.integer(1) == 0 && q.integer(0) >= static_cast<std::int64_t>(max_keys)) continue;
            if (auto e = put_user_data(db, player_id, key, text, now); !e.empty())
                return {.error = e, .undo = false};
        }
        return {};
    });
    if (!error.empty()) return store_failure<std::int32_t>("statistics: " + error);
    return {.value = best, .error = ""};
}

StoreResult<TextMap> SqlitePlayerStore::title_data() {
    auto db = reader();
    auto q = db->query("SELECT key, value FROM title_data ORDER BY key");
    TextMap data;
    while (q.next_row()) data.emplace(q.text(0), q.text(1));
    // A read that breaks off halfway ends the loop just like the last row does. Without this test
    // a partial map would pass for the complete one.
    if (!q.error().empty()) return store_failure<TextMap>("title data: " + q.error());
    return {.value = data, .error = ""};
}

StoreStatus SqlitePlayerStore::set_title_data(std::string_view key, std::string_view value,
                                              std::int64_t now) {
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query(
            "INSERT INTO title_data (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT "
            "(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
        q.bind(1, key).bind(2, value).bind(3, now);
        if (!q.run()) return {.error = q.error(), .undo = false};
        return {};
    });
    if (!error.empty()) return failed("title data", error);
    return {};
}

StoreResult<bool> SqlitePlayerStore::remove_title_data(std::string_view key) {
    bool removed = false;
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query("DELETE FROM title_data WHERE key = ?1");
        q.bind(1, key);
        if (!q.run()) return {.error = q.error(), .undo = false};
        // sqlite3_changes() describes the connection's latest change, so it is read before another
        // statement runs. Deleting an absent key gives false without an error.
        removed = sqlite3_changes(db.handle()) > 0;
        return {};
    });
    if (!error.empty()) return store_failure<bool>("title data: " + error);
    return {.value = removed, .error = ""};
}

namespace {

// Ends a read snapshot opened with BEGIN on a reading connection.
struct EndRead {
    explicit EndRead(sqlite::Database& database) : db(database) {}
    sqlite::Database& db;
    EndRead(const EndRead&) = delete;
    EndRead& operator=(const EndRead&) = delete;
    ~EndRead() { (void)db.run("COMMIT"); }
};

// The non-empty buckets of one tree level, from `first` up to `end`, in order, each handed to
// `visit` until it returns false: a walk reads a node's rows only up to the one it wants.
template <class Visit>
std::string visit_value_buckets(sqlite::Database& db, std::string_view name, int level,
                                std::int64_t first, std::int64_t end, Visit&& visit) {
    auto q = db.query(
        "SELECT bucket, players FROM rank_by_value WHERE name = ?1 AND level = ?2 "
        "AND bucket >= ?3 AND bucket < ?4 AND players > 0 ORDER BY bucket");
    q.bind(1, name).bind(2, std::int64_t{level}).bind(3, first).bind(4, end);
    while (q.next_row()) {
        if (!visit(rank_counts::Bucket{.bucket = q.integer(0), .players = q.integer(1)})) break;
    }
    return q.error();
}

template <class Visit>
std::string visit_time_buckets(sqlite::Database& db, std::string_view name, std::int64_t value,
                               int level, std::int64_t first, std::int64_t end, Visit&& visit) {
    auto q = db.query(
        "SELECT bucket, players FROM rank_by_time WHERE name = ?1 AND value = ?2 AND level = ?3 "
        "AND bucket >= ?4 AND bucket < ?5 AND players > 0 ORDER BY bucket");
    q.bind(1, name).bind(2, value).bind(3, std::int64_t{level}).bind(4, first).bind(5, end);
    while (q.next_row()) {
        if (!visit(rank_counts::Bucket{.bucket = q.integer(0), .players = q.integer(1)})) break;
    }
    return q.error();
}

// The players ahead of one: at each level of both trees, the buckets before the player's own
// within its parent (the whole level at the top), one index range a level whatever the number
// of players, then those of the same value and second with a smaller id. Bound: ?1 the
// statistic, ?2 the value, ?3 the player, ?4 the second, then each level's first bucket and
// the player's own, value levels from 0, then time levels from 0.
const char* players_ahead_sql() {
    static const std::string sql = [] {
        std::string text = "SELECT 0";
        int parameter = 5;
        const auto add_levels = [&](const char* tree, int levels) {
            for (int level = 0; level < levels; ++level, parameter += 2) {
                text += " + (SELECT COALESCE(SUM(players), 0) FROM " + std::string(tree) +
                        " AND level = " + std::to_string(level) + " AND bucket >= ?" +
                        std::to_string(parameter) + " AND bucket < ?" +
                        std::to_string(parameter + 1) + ")";
            }
        };
        add_levels("rank_by_value WHERE name = ?1", kLayout.value_levels);
        add_levels("rank_by_time WHERE name = ?1 AND value = ?2", kLayout.time_levels);
        return text +
               " + (SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?2 "
               "AND updated_at = ?4 AND player_id < ?3)";
    }();
    return sql.c_str();
}

}  // namespace

StoreResult<std::vector<LeaderboardEntry>> SqlitePlayerStore::leaderboard(
    std::string_view statistic, int start, int count) {
    using Result = std::vector<LeaderboardEntry>;
    if (auto kept = top_pages_.find(statistic, start, count)) return {.value = *kept, .error = ""};
    auto db = reader();
    std::vector<LeaderboardEntry> entries;
    if (start == 0) {
        auto q = db->query(kFirstPage);
        q.bind(1, statistic).bind(2, std::int64_t{count});
        read_page_rows(q, start, entries);
        if (!q.error().empty()) return store_failure<Result>("leaderboard: " + q.error());
        return {.value = entries, .error = ""};
    }
    // The trees and the rows in one snapshot, so the positions agree with the rows read.
    if (auto e = db->run("BEGIN"); !e.empty()) return store_failure<Result>(e);
    const EndRead end_read{*db};
    // Walk the count trees down to the first entry's value, its second, and how many entries
    // of that same value and second come before it; then read the page from there.
    std::string error;
    const auto in_values = rank_counts::locate(
        kLayout, rank_counts::Tree::value, start,
        [&](int level, std::int64_t first, std::int64_t end, auto&& visit) {
            error = visit_value_buckets(*db, statistic, level, first, end, visit);
        });
    if (!error.empty()) return store_failure<Result>("leaderboard: " + error);
    if (!in_values) return {.value = entries, .error = ""};  // past the last entry
    const std::int64_t value = rank_counts::value_of_key(in_values->first);
    const auto in_times = rank_counts::locate(
        kLayout, rank_counts::Tree::time, in_values->second,
        [&](int level, std::int64_t first, std::int64_t end, auto&& visit) {
            error = visit_time_buckets(*db, statistic, value, level, first, end, visit);
        });
    if (!error.empty()) return store_failure<Result>("leaderboard: " + error);
    if (!in_times) return store_failure<Result>("leaderboard: the rank counts disagree");
    {
        auto q = db->query(
            "SELECT s.player_id, p.display_name, s.value FROM statistics s "
            "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 AND s.value = ?2 "
            "AND s.updated_at >= ?3 ORDER BY s.updated_at, s.player_id LIMIT ?4 OFFSET ?5");
        q.bind(1, statistic).bind(2, value).bind(3, in_times->first);
        q.bind(4, std::int64_t{count}).bind(5, in_times->second);
        read_page_rows(q, start, entries);
        if (!q.error().empty()) return store_failure<Result>("leaderboard: " + q.error());
    }
    if (static_cast<int>(entries.size()) < count) {
        auto q = db->query(
            "SELECT s.player_id, p.display_name, s.value FROM statistics s "
            "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 AND s.value < ?2 "
            "ORDER BY s.value DESC, s.updated_at, s.player_id LIMIT ?3");
        q.bind(1, statistic).bind(2, value);
        q.bind(3, std::int64_t{count - static_cast<int>(entries.size())});
        read_page_rows(q, start, entries);
        if (!q.error().empty()) return store_failure<Result>("leaderboard: " + q.error());
    }
    return {.value = entries, .error = ""};
}

StoreResult<std::optional<LeaderboardEntry>> SqlitePlayerStore::leaderboard_entry(
    std::string_view statistic, std::string_view player_id) {
    using Result = std::optional<LeaderboardEntry>;
    auto db = reader();
    // One snapshot, so the count agrees with the value it is counted against.
    if (auto e = db->run("BEGIN"); !e.empty()) return store_failure<Result>(e);
    const EndRead end_read{*db};
    auto mine = db->query(
        "SELECT s.value, s.updated_at, p.display_name FROM statistics s "
        "JOIN players p ON p.player_id = s.player_id WHERE s.name = ?1 AND s.player_id = ?2");
    mine.bind(1, statistic).bind(2, player_id);
    if (!mine.next_row()) {
        if (!mine.error().empty()) return store_failure<Result>("leaderboard: " + mine.error());
        return {.value = std::nullopt, .error = ""};
    }
    const std::int64_t value = mine.integer(0);
    const std::int64_t updated_at = mine.integer(1);
    auto q = db->query(players_ahead_sql());
    q.bind(1, statistic).bind(2, value).bind(3, player_id).bind(4, updated_at);
    int parameter = 5;
    for (const auto tree : {rank_counts::Tree::value, rank_counts::Tree::time}) {
        const std::int64_t key = tree == rank_counts::Tree::value
                                     ? rank_counts::value_key(value)
                                     : rank_counts::time_key(updated_at);
        for (int level = 0; level < kLayout.levels(tree); ++level) {
            const std::int64_t own = kLayout.bucket(key, level);
            q.bind(parameter, kLayout.node_start(tree, own, level)).bind(parameter + 1, own);
            parameter += 2;
        }
    }
    if (!q.next_row()) return store_failure<Result>("leaderboard: " + q.error());
    return {.value = LeaderboardEntry{.position = static_cast<int>(q.integer(0)) + 1,
                                      .player_id = std::string(player_id),
                                      .display_name = mine.text(2),
                                      .value = static_cast<std::int32_t>(value)},
            .error = ""};
}

StoreResult<std::optional<PlayerDetails>> SqlitePlayerStore::player(std::string_view player_id) {
    using Result = std::optional<PlayerDetails>;
    auto db = reader();
    std::string error;
    auto profile = profile_of(*db, player_id, error);
    if (!profile) {
        // Turns an absent player into an empty result. Other messages from profile_of() are real
        // failures.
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
    // rowid settles ties between accounts with an equal created_at. Without a fixed order among
    // them, one could appear on two pages and another on none.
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

// Goes from the cheapest test to the dearest and reports the first problem found: the file's
// identity, the disk's free space, the write lock, then a pooled connection.
StoreStatus SqlitePlayerStore::check() {
    if (auto problem = file_problem(); !problem.empty()) return failed("health", problem);
    struct statvfs disk {};
    // A bare file name has no parent path, and an empty path would make statvfs() fail, so the
    // current folder stands in.
    const auto folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    // With the default limit of 1048576 bytes, 255 free blocks of 4096 bytes fail and 256 pass.
    // The product is taken in 64 bits so that a large disk cannot overflow it. If statvfs() itself
    // fails, this test is skipped.
    if (::statvfs(folder.c_str(), &disk) == 0 &&
        std::uint64_t{disk.f_bavail} * disk.f_frsize < min_free_bytes_) {
        return failed("health", "the disk holding " + file_.string() + " is full");
    }
    {
        // Taking the write lock proves no other process holds it.
        std::lock_guard lock(mutex_);
        // Ends without a commit, as nothing is written. The block closes before reader() is
        // called, so waiting for a free reading connection does not hold up the writing thread.
        sqlite::Transaction tx(*db_);
        if (!tx.ok()) return failed("health", "cannot take the write lock: " + tx.error());
    }
    auto db = reader();
    auto q = db->query("SELECT 1");
    if (!q.next_row()) return failed("health", q.error().empty() ? "no row" : q.error());
    return {};
}

}  // namespace backend
