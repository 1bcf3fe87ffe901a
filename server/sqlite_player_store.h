// The service's storage in one SQLite file: write-ahead log, a versioned schema, one writing
// connection under a lock and a pool of reading connections, so reads (sessions, title data,
// leaderboard pages) run in parallel with each other and with the writer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/player_store.h"
#include "server/sqlite_db.h"
#include "server/top_pages.h"

namespace backend {

class SqlitePlayerStore final : public PlayerStore {
  public:
    static constexpr int kSchemaVersion = 4;
    static constexpr int kReaders = 8;

    // Opens or creates the file and brings its schema up to date. A file of a newer schema,
    // or one that is not a database, is refused with a message in `error`.
    static std::unique_ptr<SqlitePlayerStore> open(const std::filesystem::path& file,
                                                   std::string& error);
    ~SqlitePlayerStore() override;
    SqlitePlayerStore(const SqlitePlayerStore&) = delete;
    SqlitePlayerStore& operator=(const SqlitePlayerStore&) = delete;

    StoreResult<LoginOutcome> login(const LoginRequest& request) override;
    void login_later(LoginRequest request,
                     std::function<void(StoreResult<LoginOutcome>)> done) override;
    StoreResult<std::optional<Session>> find_session(std::string_view ticket_hash) override;
    StoreStatus set_display_name(std::string_view player_id, std::string_view name) override;
    StoreStatus set_statistics(std::string_view player_id,
                               const std::vector<StatisticValue>& values,
                               std::int64_t now) override;
    void set_statistics_later(std::string player_id, std::vector<StatisticValue> values,
                              std::int64_t now, std::function<void(StoreStatus)> done) override;
    StoreResult<UserDataWrite> set_user_data(std::string_view player_id, const TextMap& entries,
                                             std::size_t max_keys, std::int64_t now) override;
    StoreResult<std::int32_t> raise_statistic(std::string_view player_id,
                                              const StatisticValue& value, const TextMap& with,
                                              std::size_t max_keys, std::int64_t now) override;
    StoreResult<TextMap> title_data() override;
    StoreStatus set_title_data(std::string_view key, std::string_view value,
                               std::int64_t now) override;
    StoreResult<bool> remove_title_data(std::string_view key) override;
    StoreResult<std::vector<LeaderboardEntry>> leaderboard(std::string_view statistic, int start,
                                                           int count) override;
    StoreResult<std::optional<LeaderboardEntry>> leaderboard_entry(
        std::string_view statistic, std::string_view player_id) override;
    StoreResult<std::optional<PlayerDetails>> player(std::string_view player_id) override;
    StoreResult<std::optional<std::string>> player_id_for_custom_id_hash(
        std::string_view custom_id_hash) override;
    StoreResult<std::vector<PlayerProfile>> list_players(int offset, int limit) override;
    StoreResult<std::int64_t> save_backup(std::string_view player_id, std::string_view checksum,
                                          std::string_view values, std::int64_t now) override;
    StoreResult<std::optional<Backup>> backup(std::string_view player_id) override;
    StoreStatus set_transfer_code(std::string_view player_id, std::string_view code_hash,
                                  std::int64_t expires_at) override;
    StoreResult<std::pair<TransferResult, std::string>> redeem_transfer_code(
        const TransferRequest& request) override;
    StoreStatus check() override;
    int schema_version() const override { return kSchemaVersion; }

    // The outcome of one write's statements, run inside a transaction it shares with others.
    struct StepResult {
        std::string error;  // set: the step failed
        bool undo = false;  // the step refused: its changes are undone, without an error
    };

    // The health check reports a full disk below this much free space (1 MiB by default).
    void set_min_free_bytes(std::uint64_t bytes) { min_free_bytes_ = bytes; }
    // The write-ahead log's length in pages from which it is made to start over.
    static constexpr int kLogPagesBeforeRestart = 16384;  // 64 MiB
    void set_log_pages_before_restart(int pages) { log_pages_before_restart_ = pages; }

  private:
    class ReaderLease;
    using Step = std::function<StepResult(sqlite::Database&)>;
    struct Pending {
        Step step;
        std::function<void(std::string error)> then;  // empty: a caller waits for `done`
        std::string error;
        bool done = false;
    };
    static StepResult undo();
    // Runs `step` in the next commit and returns once that commit is durable (or failed):
    // writes arriving together share one transaction, each undone alone if it fails, so a
    // burst costs one commit instead of one each. Empty on success.
    std::string write(Step step);
    // The same without waiting: `then` runs on the writing thread after the commit.
    void write_later(Step step, std::function<void(std::string error)> then);
    // The writing thread: takes every write waiting, commits them together, reports back.
    void write_loop();
    void write_batch(const std::vector<std::shared_ptr<Pending>>& batch);
    // One transaction of the batch's steps; false when a step failed or refused and the
    // attempt was undone (only without savepoints).
    bool commit_batch(const std::vector<std::shared_ptr<Pending>>& batch, bool savepoints);
    // After a commit, on the writing connection: the kept first pages it may have changed.
    void refresh_top_pages();

    SqlitePlayerStore(std::filesystem::path file, std::unique_ptr<sqlite::Database> db)
        : file_(std::move(file)), db_(std::move(db)) {}
    // Copies the write-ahead log into the file now and then, on its own connection, so the
    // copying and its fsync never stall a commit.
    void checkpoint_loop(std::unique_ptr<sqlite::Database> db);
    // On the writing thread, between commits: when the log is long and the checkpointing
    // thread has copied nearly all of it, copies the rest, so the next commit starts the log
    // over from its beginning.
    void restart_log_if_due();
    // SQLite's hook after each commit on the writing connection: the log's length in pages.
    static int on_commit(void* self, sqlite3* db, const char* name, int log_frames);
    std::string migrate();
    std::string create_backup_tables();  // in sqlite_backup_store.cpp
    // Levels 1 and up of the rank counts, from level 0 (see rank_counts.h).
    std::string fill_rank_levels();
    // Empty while the path still names the file opened at the start; a file removed or
    // replaced under the service would take every later write with it.
    std::string file_problem() const;
    ReaderLease reader();

    std::filesystem::path file_;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::atomic<std::uint64_t> min_free_bytes_{1 << 20};

    std::mutex mutex_;  // the writing connection: statements are reused, so writes take turns
    std::unique_ptr<sqlite::Database> db_;
    int log_pages_ = 0;  // the log's length after the last commit; under mutex_
    std::atomic<int> log_pages_before_restart_{kLogPagesBeforeRestart};
    std::atomic<bool> log_restart_due_{false};  // set by the checkpointing thread

    std::mutex queue_mutex_;  // the writes waiting for the next commit
    std::condition_variable queued_;
    std::condition_variable written_;
    std::vector<std::shared_ptr<Pending>> queue_;
    bool writer_stopping_ = false;
    std::thread writer_;

    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_stop_;
    bool stopping_ = false;
    std::thread checkpointer_;

    TopPages top_pages_{std::chrono::seconds(1)};

    std::mutex readers_mutex_;  // held only to take or return a reading connection
    std::condition_variable reader_returned_;
    std::vector<std::unique_ptr<sqlite::Database>> readers_;
};

}  // namespace backend
