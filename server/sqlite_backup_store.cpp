// The SQLite store's backups and transfer codes. Their tables stand apart from the numbered
// schema steps: made when missing, they need nothing of the tables but the players'.
#include <sqlite3.h>

#include "server/sqlite_player_store.h"

namespace backend {
namespace {

// Keeps one saved progress copy per player and moves an account to another device by a code. While
// the store runs, each call hands write() a lambda and blocks until the writer thread has finished
// its batch, so lambdas may capture arguments by reference. A step can run a second time after its
// first attempt was rolled back, so it touches only the database and the local it reports in.
constexpr const char* kBackupTables = R"sql(
CREATE TABLE IF NOT EXISTS backups (
    player_id TEXT PRIMARY KEY REFERENCES players(player_id),
    version   INTEGER NOT NULL,
    checksum  TEXT NOT NULL,
    progress  TEXT NOT NULL,
    saved_at  INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS transfer_codes (
    code_hash  TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL UNIQUE REFERENCES players(player_id),
    expires_at INTEGER NOT NULL
);
)sql";

}  // namespace

// Called from open() after migrate() and before the writer thread starts, so it uses db_ directly
// instead of write(). IF NOT EXISTS makes later starts harmless, but a column changed in the text
// above does not reach a file that already has the tables.
std::string SqlitePlayerStore::create_backup_tables() {
    if (auto e = db_->execute(kBackupTables); !e.empty()) return "backup tables: " + e;
    return {};
}

// The upsert itself counts: a player's first save returns version 1 and the third returns 3. The
// earlier checksum and progress are overwritten, not kept.
StoreResult<std::int64_t> SqlitePlayerStore::save_backup(std::string_view player_id,
                                                         std::string_view checksum,
                                                         std::string_view values,
                                                         std::int64_t now) {
    std::int64_t version = 0;
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query(
            "INSERT INTO backups (player_id, version, checksum, progress, saved_at) "
            "VALUES (?1, 1, ?2, ?3, ?4) ON CONFLICT (player_id) DO UPDATE SET "
            "version = version + 1, checksum = excluded.checksum, progress = excluded.progress, "
            "saved_at = excluded.saved_at RETURNING version");
        q.bind(1, player_id).bind(2, checksum).bind(3, values).bind(4, now);
        // RETURNING gives its row on the first step, with the change already made. A missing row
        // needs a text of its own, as an empty error would count as success with version 0.
        if (!q.next_row())
            return {.error = q.error().empty() ? "no row" : q.error(), .undo = false};
        version = q.integer(0);
        return {};
    });
    if (!error.empty()) return store_failure<std::int64_t>("backup: " + error);
    return {.value = version, .error = ""};
}

// Read on the writing connection: a backup is read once per device start, and the reading
// connections' lease stays inside sqlite_player_store.cpp.
StoreResult<std::optional<Backup>> SqlitePlayerStore::backup(std::string_view player_id) {
    std::optional<Backup> found;
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query(
            "SELECT version, checksum, progress, saved_at FROM backups WHERE player_id = ?1");
        q.bind(1, player_id);
        if (q.next_row()) {
            found = Backup{.version = q.integer(0),
                           .checksum = q.text(1),
                           .values = q.text(2),
                           .saved_at = q.integer(3)};
        }
        // No row leaves `found` empty and the error empty too: a player without a backup is an
        // answer, not a failure.
        return {.error = q.error(), .undo = false};
    });
    if (!error.empty()) return store_failure<std::optional<Backup>>("backup: " + error);
    return {.value = found, .error = ""};
}

// Conflicts are resolved on player_id, so a new code replaces the player's earlier one. A hash
// already held by another player is not covered and fails.
StoreStatus SqlitePlayerStore::set_transfer_code(std::string_view player_id,
                                                 std::string_view code_hash,
                                                 std::int64_t expires_at) {
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        auto q = db.query(
            "INSERT INTO transfer_codes (code_hash, player_id, expires_at) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (player_id) DO UPDATE SET code_hash = excluded.code_hash, "
            "expires_at = excluded.expires_at");
        q.bind(1, code_hash).bind(2, player_id).bind(3, expires_at);
        if (!q.run()) return {.error = q.error(), .undo = false};
        return {};
    });
    if (!error.empty()) return StoreStatus{.error = "transfer code: " + error};
    return {};
}

StoreResult<std::pair<TransferResult, std::string>> SqlitePlayerStore::redeem_transfer_code(
    const TransferRequest& request) {
    std::pair<TransferResult, std::string> outcome{TransferResult::no_such_code, ""};
    const std::string error = write([&](sqlite::Database& db) -> StepResult {
        // A non-empty error rolls the step back whatever `undo` says, the code's deletion
        // included, so a failed transfer leaves the code usable.
        const auto failed = [](sqlite::Query& q) -> StepResult {
            return {.error = q.error(), .undo = false};
        };
        // Taken whether or not it is still valid: a code is tried at most once after it expires.
        auto take = db.query(
            "DELETE FROM transfer_codes WHERE code_hash = ?1 "
            "RETURNING player_id, expires_at");
        take.bind(1, request.code_hash);
        // An unknown code is no error: `outcome` still says no_such_code, as it does for an
        // expired one.
        if (!take.next_row()) return take.error().empty() ? StepResult{} : failed(take);
        const std::string player = take.text(0);
        // Returning without an error commits the deletion. A code with expires_at 1000 works at
        // 999 and is refused at 1000.
        if (take.integer(1) <= request.now) return {};
        // The new device's own account, if it made one, keeps its rows but no identifier.
        auto retire = db.query(
            "UPDATE players SET custom_id_hash = 'retired:' || player_id "
            "WHERE custom_id_hash = ?1 AND player_id != ?2");
        retire.bind(1, request.new_custom_id_hash).bind(2, player);
        if (!retire.run()) return failed(retire);
        auto move = db.query("UPDATE players SET custom_id_hash = ?1 WHERE player_id = ?2");
        move.bind(1, request.new_custom_id_hash).bind(2, player);
        if (!move.run()) return failed(move);
        // Sessions refer to the player, not to the identifier, so without this the old device's
        // tickets would still work.
        auto end_sessions = db.query("DELETE FROM sessions WHERE player_id = ?1");
        end_sessions.bind(1, player);
        if (!end_sessions.run()) return failed(end_sessions);
        outcome = {TransferResult::moved, player};
        return {};
    });
    if (!error.empty()) {
        return store_failure<std::pair<TransferResult, std::string>>("transfer: " + error);
    }
    return {.value = outcome, .error = ""};
}

}  // namespace backend
