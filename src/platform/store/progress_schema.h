// Inside the progress store: reading a store file into memory with every check it carries,
// laying out a new one, and upgrading an older layout in place.
#pragma once

#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/store/sqlite_handles.h"

struct sqlite3;

namespace platform {

// Not SQLite codes: the file is readable but is not a progress store of ours; the file is a
// store of ours that this process cannot write.
inline constexpr int kForeignFile = -1;
inline constexpr int kReadOnlyFile = -2;

// What reading found that the player must hear of: rows dropped, rows missing. Each is logged.
struct ReadDamage {
    int dropped_rows = 0;
    bool rows_missing = false;
    bool any() const { return dropped_rows > 0 || rows_missing; }
};

// Reads the store on `db` into `out`. An empty database becomes a new store only when
// `was_new_file` (the file did not exist before it was opened): an empty file where a store
// was is damage. Rows that fail their check are dropped from the file and counted in `damage`;
// a version 1 file is upgraded. `out` holds what was read even when the file proves read-only.
sql::Status read_or_create(sqlite3* db, bool was_new_file, ProgressValues& out, ReadDamage& damage,
                           Log& log);

}  // namespace platform
