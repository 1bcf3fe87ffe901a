// The service's storage in one SQLite file: write-ahead log, a versioned schema, one
// connection shared by the request threads under a lock.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "server/player_store.h"
#include "server/sqlite_db.h"

namespace backend {

class SqlitePlayerStore final : public PlayerStore {
  public:
    static constexpr int kSchemaVersion = 1;

    // Opens or creates the file and brings its schema up to date. A file of a newer schema,
    // or one that is not a database, is refused with a message in `error`.
    static std::unique_ptr<SqlitePlayerStore> open(const std::filesystem::path& file,
                                                   std::string& error);

    StoreResult<LoginOutcome> login(const LoginRequest& request) override;
    StoreResult<std::optional<Session>> find_session(std::string_view ticket_hash) override;
    StoreStatus set_display_name(std::string_view player_id, std::string_view name) override;
    StoreStatus set_statistics(std::string_view player_id,
                               const std::vector<StatisticValue>& values,
                               std::int64_t now) override;
    StoreResult<UserDataWrite> set_user_data(std::string_view player_id, const TextMap& entries,
                                             std::size_t max_keys, std::int64_t now) override;
    StoreResult<TextMap> title_data() override;
    StoreStatus set_title_data(std::string_view key, std::string_view value,
                               std::int64_t now) override;
    StoreResult<bool> remove_title_data(std::string_view key) override;
    StoreResult<std::optional<LeaderboardEntry>> leaderboard_entry(
        std::string_view statistic, std::string_view player_id) override;
    StoreResult<std::vector<LeaderboardEntry>> leaderboard(std::string_view statistic, int start,
                                                           int count) override;
    StoreResult<std::optional<PlayerDetails>> player(std::string_view player_id) override;
    StoreResult<std::optional<std::string>> player_id_for_custom_id_hash(
        std::string_view custom_id_hash) override;
    StoreResult<std::vector<PlayerProfile>> list_players(int offset, int limit) override;
    StoreStatus check() override;
    int schema_version() const override { return kSchemaVersion; }

  private:
    explicit SqlitePlayerStore(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}
    std::string migrate();
    std::optional<PlayerProfile> profile_locked(std::string_view player_id, std::string& error);

    std::mutex mutex_;  // one connection: statements are reused, so calls take turns
    std::unique_ptr<sqlite::Database> db_;
};

}  // namespace backend
