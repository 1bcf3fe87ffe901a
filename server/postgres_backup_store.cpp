// The PostgreSQL store's backups and transfer codes. Their tables stand apart from the numbered
// migrations: made when missing, under the migrations' lock, they need only the players' table.
#include <utility>

#include "server/postgres_player_store.h"

namespace backend {
namespace {

// Keeps one backup and at most one transfer code per player, and hands an account to a new device
// when its code is redeemed. Saving, reading and issuing a code are single statements on a
// borrowed connection; making the tables and redeeming take several steps, so each runs in a
// transaction. A code stored by set_transfer_code is consumed by redeem_transfer_code, which
// changes the account's identifier but not its player_id, so the backup stays with the player.
constexpr const char* kBackupTables = R"sql(
CREATE TABLE IF NOT EXISTS backups (
    player_id TEXT PRIMARY KEY REFERENCES players(player_id),
    version   BIGINT NOT NULL,
    checksum  TEXT NOT NULL,
    progress  TEXT NOT NULL,
    saved_at  BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS transfer_codes (
    code_hash  TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL UNIQUE REFERENCES players(player_id),
    expires_at BIGINT NOT NULL
);
)sql";

// The migrations' lock: instances starting together make the tables once.
constexpr const char* kTablesLock = "SELECT pg_advisory_xact_lock(7461287)";

using Moved = std::pair<TransferResult, std::string>;

}  // namespace

// Called after migrate(), since both tables reference players. The advisory lock lasts until the
// transaction ends, and an early return rolls back.
std::string PostgresPlayerStore::create_backup_tables() {
    auto conn = pool_->borrow();
    pg::Transaction tx(*conn);
    if (!tx.ok()) return tx.error();
    if (auto r = conn->run(kTablesLock); !r.ok()) return r.error();
    if (auto e = conn->execute(kBackupTables); !e.empty()) return "backup tables: " + e;
    return tx.commit();
}

// Returns the version just stored: 1 for a player's first save, 2 for the next, which overwrites
// the first.
StoreResult<std::int64_t> PostgresPlayerStore::save_backup(std::string_view player_id,
                                                           std::string_view checksum,
                                                           std::string_view values,
                                                           std::int64_t now) {
    auto conn = pool_->borrow();
    // One statement: two instances saving for one player take turns on its row.
    const auto r = conn->run(
        "INSERT INTO backups (player_id, version, checksum, progress, saved_at) "
        "VALUES ($1, 1, $2, $3, $4) ON CONFLICT (player_id) DO UPDATE SET "
        "version = backups.version + 1, checksum = EXCLUDED.checksum, "
        "progress = EXCLUDED.progress, saved_at = EXCLUDED.saved_at RETURNING version",
        {player_id, checksum, values, now});
    if (!r.ok()) return store_failure<std::int64_t>("backup: " + r.error());
    return {.value = r.integer(0, 0), .error = ""};
}

StoreResult<std::optional<Backup>> PostgresPlayerStore::backup(std::string_view player_id) {
    auto conn = pool_->borrow();
    const auto r =
        conn->run("SELECT version, checksum, progress, saved_at FROM backups WHERE player_id = $1",
                  {player_id});
    if (!r.ok()) return store_failure<std::optional<Backup>>("backup: " + r.error());
    // A player without a backup yields nullopt with an empty error, so callers can tell it from a
    // failed query.
    std::optional<Backup> found;
    if (r.rows() > 0) {
        found = Backup{.version = r.integer(0, 0),
                       .checksum = r.text(0, 1),
                       .values = r.text(0, 2),
                       .saved_at = r.integer(0, 3)};
    }
    return {.value = found, .error = ""};
}

// A second code for the same player replaces the first, which then stops working. The conflict
// clause covers player_id only: a hash already held by another player breaks the primary key and
// comes back as an error.
StoreStatus PostgresPlayerStore::set_transfer_code(std::string_view player_id,
                                                   std::string_view code_hash,
                                                   std::int64_t expires_at) {
    auto conn = pool_->borrow();
    const auto r = conn->run(
        "INSERT INTO transfer_codes (code_hash, player_id, expires_at) VALUES ($1, $2, $3) "
        "ON CONFLICT (player_id) DO UPDATE SET code_hash = EXCLUDED.code_hash, "
        "expires_at = EXCLUDED.expires_at",
        {code_hash, player_id, expires_at});
    if (!r.ok()) return StoreStatus{.error = "transfer code: " + r.error()};
    return {};
}

StoreResult<Moved> PostgresPlayerStore::redeem_transfer_code(const TransferRequest& request) {
    auto conn = pool_->borrow();
    // Declared after the lease, so it is destroyed first: any rollback runs before the connection
    // returns to the pool.
    pg::Transaction tx(*conn);
    const auto failed = [](const std::string& e) { return store_failure<Moved>("transfer: " + e); };
    if (!tx.ok()) return failed(tx.error());
    // Taken whether or not it is still valid: a code is tried at most once after it expires.
    const auto taken =
        conn->run("DELETE FROM transfer_codes WHERE code_hash = $1 RETURNING player_id, expires_at",
                  {request.code_hash});
    if (!taken.ok()) return failed(taken.error());
    // The expiry second itself is too late: with expires_at 100, a request at 99 succeeds and one
    // at 100 is refused. The row count is tested first because an unknown code has no row to read.
    if (taken.rows() == 0 || taken.integer(0, 1) <= request.now) {
        // Without this commit the rollback would bring the expired code back.
        if (auto e = tx.commit(); !e.empty()) return failed(e);
        return {.value = {TransferResult::no_such_code, ""}, .error = ""};
    }
    // The order below matters: custom_id_hash is unique, so the other account must give it up
    // before this player takes it. Dropping the sessions ends the old device's logins.
    const std::string player = taken.text(0, 0);
    // The new device's own account, if it made one, keeps its rows but no identifier.
    for (const auto& [sql, params] :
         {std::pair<const char*, std::vector<pg::Param>>{
              "UPDATE players SET custom_id_hash = 'retired:' || player_id "
              "WHERE custom_id_hash = $1 AND player_id <> $2",
              {request.new_custom_id_hash, player}},
          {"UPDATE players SET custom_id_hash = $1 WHERE player_id = $2",
           {request.new_custom_id_hash, player}},
          {"DELETE FROM sessions WHERE player_id = $1", {player}}}) {
        // A failure here also undoes the code's deletion, so the code can be tried again.
        if (auto r = conn->run(sql, params); !r.ok()) return failed(r.error());
    }
    if (auto e = tx.commit(); !e.empty()) return failed(e);
    return {.value = {TransferResult::moved, player}, .error = ""};
}

}  // namespace backend
