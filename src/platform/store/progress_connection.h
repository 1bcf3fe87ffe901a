// Inside the progress store: its SQLite connection with the statements it keeps prepared,
// and the file's schema.
#pragma once

#include <string_view>

#include "platform/store/progress_store.h"
#include "platform/store/sqlite_handles.h"

namespace platform {

// Stored in PRAGMA user_version. Raise it, and add a step to the upgrade in
// progress_store_open.cpp, whenever the table changes.
inline constexpr int kProgressSchemaVersion = 1;

inline constexpr std::string_view kCreateProgressTable =
    "CREATE TABLE progress (key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";

struct ProgressConnection {
    // Declared first so it is closed after the statements are finalized.
    sql::Db db;
    sql::Statement upsert;  // ?1 key, ?2 value
    sql::Statement clear;
    sql::Statement begin;
    sql::Statement commit;
    sql::Statement rollback;
    sql::Statement checkpoint;
};

}  // namespace platform
