// Inside the progress store: its SQLite connection with the statements it keeps prepared,
// and the file's schema.
#pragma once

#include <string_view>

#include "platform/store/progress_store.h"
#include "platform/store/sqlite_handles.h"

namespace platform {

// Stored in PRAGMA user_version. Raise it, and add a step to the upgrade in
// progress_store_open.cpp, whenever the table changes.
// Version 1 had no checksum column and no seal; it is upgraded in place on first open.
inline constexpr int kProgressSchemaVersion = 2;

// `checksum` is row_checksum(key, value). The default only serves the upgrade's ALTER TABLE,
// which must leave the same columns as a table made new.
inline constexpr std::string_view kCreateProgressTable =
    "CREATE TABLE progress (key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL, "
    "checksum INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID";
// One row: how many rows progress holds and the XOR of their checksums.
inline constexpr std::string_view kCreateSealTable =
    "CREATE TABLE progress_seal (rows INTEGER NOT NULL, digest INTEGER NOT NULL)";

struct ProgressConnection {
    // Declared first so it is closed after the statements are finalized.
    sql::Db db;
    sql::Statement upsert;  // ?1 key, ?2 value
    sql::Statement clear;
    sql::Statement seal;  // ?1 rows, ?2 digest
    sql::Statement begin;
    sql::Statement commit;
    sql::Statement rollback;
    sql::Statement checkpoint;
};

}  // namespace platform
