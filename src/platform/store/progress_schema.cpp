// Reading the progress store's file: its layout, its integrity, each row's check and the seal
// over all rows; a new file's layout; the upgrade of version 1 files, which had no checks.
#include "platform/store/progress_schema.h"

#include <sqlite3.h>

#include <limits>

#include "platform/store/progress_checksum.h"
#include "platform/store/progress_connection.h"

namespace platform {
namespace {

constexpr std::string_view kColumnsV1 = "key TEXT pk;value INTEGER;";
constexpr std::string_view kColumns = "key TEXT pk;value INTEGER;checksum INTEGER;";

sql::Status foreign(std::string message) {
    return {kForeignFile, std::move(message)};
}

sql::Status check_columns(sqlite3* db, std::string_view expected) {
    sql::Statement info;
    if (auto s = sql::prepare(db, "PRAGMA table_info(progress)", info); !s.ok()) return s;
    std::string found;
    int code;
    while ((code = sqlite3_step(info.get())) == SQLITE_ROW) {
        found += sql::column_text(info.get(), 1) + ' ' + sql::column_text(info.get(), 2);
        found += sqlite3_column_int(info.get(), 5) != 0 ? " pk;" : ";";
    }
    if (code != SQLITE_DONE) return sql::failure(db, code);
    if (found != expected) return foreign("table progress has columns \"" + found + "\"");
    return {};
}

// The full check, indexes included: the store is small, and a key index that disagrees with
// its rows would turn later writes into duplicate keys.
sql::Status check_integrity(sqlite3* db) {
    std::string verdict;
    if (auto s = sql::query_text(db, "PRAGMA integrity_check(1)", verdict); !s.ok()) return s;
    if (verdict != "ok") return {SQLITE_CORRUPT, "integrity check: " + verdict.substr(0, 200)};
    return {};
}

bool holds_a_value(sqlite3_stmt* row) {
    const std::int64_t value = sqlite3_column_int64(row, 1);
    return sqlite3_column_type(row, 0) == SQLITE_TEXT &&
           sqlite3_column_type(row, 1) == SQLITE_INTEGER &&
           value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

bool passes_check(sqlite3_stmt* row, std::string_view key, std::int32_t value) {
    return sqlite3_column_type(row, 2) == SQLITE_INTEGER &&
           sqlite3_column_int64(row, 2) == row_checksum(key, value);
}

void log_dropped(Log& log, sqlite3_stmt* row, const char* why) {
    log.warn("progress store: dropping a row that " + std::string(why) + ": key \"" +
             sql::column_text(row, 0).substr(0, 80) + "\", value \"" +
             sql::column_text(row, 1).substr(0, 80) + "\"");
}

// Loads every row that is a text key with a 32-bit value (and, when `checked`, passes its
// check); the others are logged with what they held and counted.
sql::Status load_rows(sqlite3* db, bool checked, ProgressValues& out, ReadDamage& damage,
                      Log& log) {
    sql::Statement rows;
    const std::string_view query =
        checked ? "SELECT key, value, checksum FROM progress" : "SELECT key, value FROM progress";
    if (auto s = sql::prepare(db, query, rows); !s.ok()) return s;
    int code;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        if (!holds_a_value(row)) {
            ++damage.dropped_rows;
            log_dropped(log, row, "is not a text key with a 32-bit value");
            continue;
        }
        std::string key = sql::column_text(row, 0);
        const auto value = static_cast<std::int32_t>(sqlite3_column_int64(row, 1));
        if (checked && !passes_check(row, key, value)) {
            ++damage.dropped_rows;
            log_dropped(log, row, "fails its check");
            continue;
        }
        out.insert_or_assign(std::move(key), value);
    }
    if (code != SQLITE_DONE) return sql::failure(db, code);
    return {};
}

// Whether the seal matches the rows read; a missing or doubled seal row does not.
sql::Status check_seal(sqlite3* db, const ProgressValues& values, bool& matches) {
    matches = false;
    sql::Statement seal;
    if (auto s = sql::prepare(db, "SELECT rows, digest FROM progress_seal", seal); !s.ok()) {
        return (s.code & 0xff) == SQLITE_ERROR ? sql::Status{} : s;  // no seal table: no match
    }
    int code = sqlite3_step(seal.get());
    if (code == SQLITE_ROW) {
        const ProgressSeal stored{sqlite3_column_int64(seal.get(), 0),
                                  sqlite3_column_int64(seal.get(), 1)};
        code = sqlite3_step(seal.get());
        matches = code == SQLITE_DONE && stored == seal_of(values);
    }
    if (code != SQLITE_DONE && code != SQLITE_ROW) return sql::failure(db, code);
    return {};
}

// SQLite opens a file it may not write (permissions, a newer write format in its header) for
// reading only, and says so only at the first write: a write of the same schema version, rolled
// back, tells now.
sql::Status check_writable(sqlite3* db) {
    sql::Status s = sql::run(db, "BEGIN IMMEDIATE");
    if (s.ok()) s = sql::run(db, "PRAGMA user_version = " + std::to_string(kProgressSchemaVersion));
    if (sqlite3_get_autocommit(db) == 0) (void)sql::run(db, "ROLLBACK");  // nothing was written
    if ((s.code & 0xff) == SQLITE_READONLY) return {kReadOnlyFile, s.message};
    return s;
}

sql::Status write_seal(sqlite3* db, const ProgressValues& values) {
    sql::Statement insert;
    if (auto s =
            sql::prepare(db, "INSERT INTO progress_seal (rows, digest) VALUES (?1, ?2)", insert);
        !s.ok()) {
        return s;
    }
    const ProgressSeal seal = seal_of(values);
    sqlite3_bind_int64(insert.get(), 1, seal.rows);
    sqlite3_bind_int64(insert.get(), 2, seal.digest);
    return sql::run(db, insert.get());
}

// Runs `steps` (SQL texts, then the seal of `values`) in one transaction, all or nothing.
sql::Status in_one_transaction(sqlite3* db, std::initializer_list<std::string_view> steps,
                               const ProgressValues& values) {
    sql::Status s = sql::run(db, "BEGIN IMMEDIATE");
    for (auto step = steps.begin(); s.ok() && step != steps.end(); ++step) s = sql::run(db, *step);
    if (s.ok()) s = write_seal(db, values);
    if (s.ok()) s = sql::run(db, "COMMIT");
    // The first failure is the one to report; a failed rollback adds nothing to it.
    if (!s.ok() && sqlite3_get_autocommit(db) == 0) static_cast<void>(sql::run(db, "ROLLBACK"));
    return s;
}

const std::string kSetVersion = "PRAGMA user_version = " + std::to_string(kProgressSchemaVersion);

sql::Status create_schema(sqlite3* db) {
    return in_one_transaction(db, {kCreateProgressTable, kCreateSealTable, kSetVersion}, {});
}

// Version 1 rows carry no check: the rows read are taken as they are and given one.
sql::Status upgrade_from_v1(sqlite3* db, const ProgressValues& values) {
    return in_one_transaction(
        db,
        {"DELETE FROM progress WHERE progress_checksum(key, value) IS NULL",
         "ALTER TABLE progress ADD COLUMN checksum INTEGER NOT NULL DEFAULT 0",
         "UPDATE progress SET checksum = progress_checksum(key, value)", kCreateSealTable,
         kSetVersion},
        values);
}

// Drops the rows that failed, and seals what is left.
sql::Status repair(sqlite3* db, const ProgressValues& values) {
    return in_one_transaction(
        db,
        {"DELETE FROM progress WHERE checksum IS NOT progress_checksum(key, value)",
         "DROP TABLE IF EXISTS progress_seal", kCreateSealTable},
        values);
}

sql::Status read_existing(sqlite3* db, std::int64_t version, ProgressValues& out,
                          ReadDamage& damage, Log& log) {
    const bool checked = version == kProgressSchemaVersion;
    if (auto s = check_columns(db, checked ? kColumns : kColumnsV1); !s.ok()) return s;
    if (auto s = check_integrity(db); !s.ok()) return s;
    if (auto s = load_rows(db, checked, out, damage, log); !s.ok()) return s;
    bool sealed = true;
    if (checked) {
        if (auto s = check_seal(db, out, sealed); !s.ok()) return s;
    }
    if (auto s = check_writable(db); !s.ok()) return s;
    if (!checked) {
        log.info("progress store: upgrading version 1 to " +
                 std::to_string(kProgressSchemaVersion) + " in place");
        return upgrade_from_v1(db, out);
    }
    if (!sealed && damage.dropped_rows == 0) {
        damage.rows_missing = true;
        log.warn("progress store: its seal does not match its rows; rows are missing");
    }
    if (damage.any()) return repair(db, out);
    return {};
}

}  // namespace

sql::Status read_or_create(sqlite3* db, bool was_new_file, ProgressValues& out, ReadDamage& damage,
                           Log& log) {
    if (auto code = register_checksum_function(db); code != SQLITE_OK) {
        return sql::failure(db, code);
    }
    std::int64_t version = 0;
    if (auto s = sql::query_int(db, "PRAGMA user_version", version); !s.ok()) return s;
    if (version == 0) {
        std::int64_t objects = 0;
        if (auto s = sql::query_int(db, "SELECT count(*) FROM sqlite_schema", objects); !s.ok()) {
            return s;
        }
        if (objects != 0) return foreign("a database without a schema version");
        // A store is never empty on disk once made, so an empty file here is one cut short.
        if (!was_new_file) return foreign("an empty file, too short to be a store");
        // WAL must be chosen outside a transaction, before the first table is made.
        if (auto s = sql::run(db, "PRAGMA journal_mode = WAL"); !s.ok()) return s;
        return create_schema(db);
    }
    if (version != 1 && version != kProgressSchemaVersion) {
        return foreign("schema version " + std::to_string(version) + ", this game reads " +
                       std::to_string(kProgressSchemaVersion));
    }
    return read_existing(db, version, out, damage, log);
}

}  // namespace platform
