// The service's storage in a PostgreSQL database, shared by any number of service instances:
// a pool of connections, two more for the writers of statistics, schema migrations applied at start
// under an advisory lock, every value bound as a parameter.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/pg_db.h"
#include "server/player_store.h"
#include "server/postgres_statistics_writer.h"
#include "server/top_pages.h"

namespace backend {

class PostgresPlayerStore final : public PlayerStore {
  public:
    static constexpr int kSchemaVersion = 3;

    // Connects `connections` times with `conninfo` (a libpq connection string or URI) and
    // brings the schema up to date. A database of a newer schema is refused.
    static std::unique_ptr<PostgresPlayerStore> open(const std::string& conninfo, int connections,
                                                     std::string& error);

    StoreResult<LoginOutcome> login(const LoginRequest& request) override;
    StoreResult<std::optional<Session>> find_session(std::string_view ticket_hash) override;
    StoreStatus set_display_name(std::string_view player_id, std::string_view name) override;
    StoreStatus set_statistics(std::string_view player_id,
                               const std::vector<StatisticValue>& values,
                               std::int64_t now) override;
    // Queued for the instance's statistics writer, which answers once the write's batch is
    // committed.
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

  private:
    explicit PostgresPlayerStore(std::unique_ptr<pg::Pool> pool) : pool_(std::move(pool)) {}
    std::string migrate();
    // One write in a transaction of its own.
    StoreStatus set_statistics_alone(pg::Connection& conn, std::string_view player_id,
                                     const std::vector<StatisticValue>& values, std::int64_t now);
    std::string create_backup_tables();  // in postgres_backup_store.cpp

    std::unique_ptr<pg::Pool> pool_;
    TopPages top_pages_{std::chrono::seconds(1)};
    int stripe_ = 0;  // of the count rows this instance writes
    std::mutex first_page_read_;
    // Last, so it stops (writing what is queued) before what it uses goes.
    static constexpr int kWriters = 2;  // batches in flight at once
    std::vector<std::unique_ptr<PostgresStatisticsWriter>> writers_;
};

}  // namespace backend
