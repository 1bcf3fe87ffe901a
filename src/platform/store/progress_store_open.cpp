// Opening the progress store: checking the file is one of ours, upgrading its schema,
// loading it into memory, and putting an unusable file aside for a fresh start.
#include <sqlite3.h>

#include <array>
#include <limits>

#include "platform/store/file_ops.h"
#include "platform/store/progress_connection.h"

namespace platform {
namespace {

// Not SQLite codes: the file is readable but is not a progress store of ours; the file is a
// store of ours that this process cannot write.
constexpr int kForeignFile = -1;
constexpr int kReadOnlyFile = -2;
constexpr int kBusyTimeoutMs = 1000;
constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

// The player's wording lives in the strings file; these cover a broken one. (clang-format
// splits Persian literals anew on every run, so it leaves these lines alone.)
// clang-format off
constexpr const char* kRecoveredNotice = "فایل پیشرفت بازی خراب بود؛ نسخه‌ای از آن کنار گذاشته شد و بازی از نو آغاز شد.";
constexpr const char* kReadOnlyNotice = "فایل پیشرفت بازی نوشتنی نبود؛ کنار گذاشته شد و پیشرفت در فایلی تازه ذخیره می‌شود.";
constexpr const char* kRowsDroppedNotice = "چند مقدار از پیشرفت ذخیره‌شده خوانا نبود و کنار گذاشته شد؛ بقیهٔ پیشرفت سالم است.";
constexpr const char* kNotSavingNotice = "فایل پیشرفت بازی باز نشد؛ پیشرفت این نوبت بازی ذخیره نمی‌شود.";
// clang-format on

sql::Status foreign(std::string message) {
    return {kForeignFile, std::move(message)};
}

// Failures that say the file itself is bad. Others (busy, out of memory, disk full, read-only
// media) leave the file alone: it may be perfectly good.
bool means_unusable_file(int code) {
    if (code == kForeignFile) return true;
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

sql::Status check_columns(sqlite3* db) {
    sql::Statement info;
    if (auto s = sql::prepare(db, "PRAGMA table_info(progress)", info); !s.ok()) return s;
    std::string found;
    int code;
    while ((code = sqlite3_step(info.get())) == SQLITE_ROW) {
        found += sql::column_text(info.get(), 1) + ' ' + sql::column_text(info.get(), 2);
        found += sqlite3_column_int(info.get(), 5) != 0 ? " pk;" : ";";
    }
    if (code != SQLITE_DONE) return sql::failure(db, code);
    if (found != "key TEXT pk;value INTEGER;") {
        return foreign("table progress has columns \"" + found + "\"");
    }
    return {};
}

sql::Status check_integrity(sqlite3* db) {
    std::string verdict;
    if (auto s = sql::query_text(db, "PRAGMA quick_check", verdict); !s.ok()) return s;
    if (verdict != "ok") return {SQLITE_CORRUPT, "integrity check: " + verdict};
    return {};
}

// Rows the game cannot hold: the same test as load_rows makes, in SQL, to drop them.
constexpr std::string_view kDeleteBadRows =
    "DELETE FROM progress WHERE typeof(key) != 'text' OR typeof(value) != 'integer' "
    "OR value < -2147483648 OR value > 2147483647";

// Loads every row that is a text key with a 32-bit integer value; the others are logged with
// what they held and counted in `dropped`.
sql::Status load_rows(sqlite3* db, ProgressValues& out, int& dropped, Log& log) {
    sql::Statement rows;
    if (auto s = sql::prepare(db, "SELECT key, value FROM progress", rows); !s.ok()) return s;
    int code;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        const std::int64_t value = sqlite3_column_int64(row, 1);
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT ||
            sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            ++dropped;
            log.warn(
                "progress store: dropping a row that is not a text key with a 32-bit value: "
                "key \"" +
                sql::column_text(row, 0).substr(0, 80) + "\", value \"" +
                sql::column_text(row, 1).substr(0, 80) + "\"");
            continue;
        }
        out.insert_or_assign(sql::column_text(row, 0), static_cast<std::int32_t>(value));
    }
    if (code != SQLITE_DONE) return sql::failure(db, code);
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

sql::Status create_schema(sqlite3* db) {
    if (auto s = sql::run(db, "BEGIN IMMEDIATE"); !s.ok()) return s;
    sql::Status s = sql::run(db, kCreateProgressTable);
    if (s.ok()) s = sql::run(db, "PRAGMA user_version = " + std::to_string(kProgressSchemaVersion));
    if (s.ok()) s = sql::run(db, "COMMIT");
    // The first failure is the one to report; a failed rollback adds nothing to it.
    if (!s.ok() && sqlite3_get_autocommit(db) == 0) static_cast<void>(sql::run(db, "ROLLBACK"));
    return s;
}

// Reads an existing store into `out`, or lays out an empty file as a new one.
sql::Status read_or_create(sqlite3* db, ProgressValues& out, int& dropped, Log& log) {
    std::int64_t version = 0;
    if (auto s = sql::query_int(db, "PRAGMA user_version", version); !s.ok()) return s;
    if (version == 0) {
        std::int64_t objects = 0;
        if (auto s = sql::query_int(db, "SELECT count(*) FROM sqlite_schema", objects); !s.ok()) {
            return s;
        }
        if (objects != 0) return foreign("a database without a schema version");
        // WAL must be chosen outside a transaction, before the first table is made.
        if (auto s = sql::run(db, "PRAGMA journal_mode = WAL"); !s.ok()) return s;
        return create_schema(db);
    }
    if (version != kProgressSchemaVersion) {
        return foreign("schema version " + std::to_string(version) + ", this game reads " +
                       std::to_string(kProgressSchemaVersion));
    }
    if (auto s = check_columns(db); !s.ok()) return s;
    if (auto s = check_integrity(db); !s.ok()) return s;
    if (auto s = load_rows(db, out, dropped, log); !s.ok()) return s;
    if (auto s = check_writable(db); !s.ok()) return s;
    if (dropped > 0) return sql::run(db, kDeleteBadRows);
    return {};
}

sql::Status prepare_statements(ProgressConnection& c) {
    sqlite3* db = c.db.get();
    const std::pair<sql::Statement*, std::string_view> statements[] = {
        {&c.upsert,
         "INSERT INTO progress (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&c.clear, "DELETE FROM progress"},
        {&c.begin, "BEGIN IMMEDIATE"},
        {&c.commit, "COMMIT"},
        {&c.rollback, "ROLLBACK"},
        {&c.checkpoint, "PRAGMA wal_checkpoint(PASSIVE)"},
    };
    for (const auto& [statement, text] : statements) {
        if (auto s = sql::prepare(db, text, *statement); !s.ok()) return s;
    }
    return {};
}

// Opens `file` as a store, filling `values`. On failure `out` is closed, leaving the file's
// bytes as they were; `values` keeps what was read only when the file is merely read-only.
sql::Status connect(const std::filesystem::path& file, std::unique_ptr<ProgressConnection>& out,
                    ProgressValues& values, int& dropped, Log& log) {
    auto c = std::make_unique<ProgressConnection>();
    sql::Status s = sql::open(file, c->db);
    sqlite3* db = c->db.get();
    if (s.ok()) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        s = read_or_create(db, values, dropped, log);
    }
    // FULL syncs the write-ahead log at every commit, which is what makes each set durable.
    if (s.ok()) s = sql::run(db, "PRAGMA journal_mode = WAL");
    if (s.ok()) s = sql::run(db, "PRAGMA synchronous = FULL");
    if (s.ok()) s = prepare_statements(*c);
    if (!s.ok()) {
        // Closing would otherwise fold a write-ahead log into a file we are about to keep aside.
        if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (s.code != kReadOnlyFile) values.clear();
        return s;
    }
    out = std::move(c);
    return {};
}

// Renames the file and its companions to one unused name; a companion that cannot be moved is
// deleted so it cannot be mistaken for part of the fresh store.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file,
                                                std::string_view tag, Log& log) {
    const std::filesystem::path aside = unused_aside_name(file, tag, kCompanions);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        log.error("cannot move " + file.string() + " aside: " + ec.message());
        return std::nullopt;
    }
    for (const std::string_view suffix : kCompanions) {
        std::filesystem::path from = file;
        from += suffix;
        if (!path_exists(from)) continue;
        std::filesystem::path to = aside;
        to += suffix;
        std::filesystem::rename(from, to, ec);
        if (ec) {
            std::filesystem::remove_all(from, ec);
            if (ec) {
                log.error("cannot remove " + from.string() + ": " + ec.message());
                return std::nullopt;
            }
        }
    }
    return aside;
}

}  // namespace

ProgressStore ProgressStore::open(const std::filesystem::path& file, Log& log) {
    ProgressStore store(file, log);
    store.start();
    return store;
}

void ProgressStore::tell(std::string_view key, const char* fallback) {
    recovery_notice_ = fallback;
    recovery_notice_key_ = key;
}

void ProgressStore::start() {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

    int dropped = 0;
    sql::Status status;
    if (path_exists(file_) && !std::filesystem::is_regular_file(file_, ec)) {
        status = foreign("not a regular file");
    } else {
        status = connect(file_, connection_, values_, dropped, *log_);
    }
    if (status.ok()) {
        log_->info("progress store " + file_.string() + ": " + std::to_string(values_.size()) +
                   " keys");
        if (dropped > 0) tell("engine.store_rows_dropped", kRowsDroppedNotice);
        return;
    }

    const bool read_only = status.code == kReadOnlyFile;
    if (path_exists(file_) && (read_only || means_unusable_file(status.code))) {
        log_->error("progress store " + file_.string() + " is " +
                    (read_only ? "not writable: " : "unusable: ") + status.message);
        if (auto aside = move_aside(file_, read_only ? "readonly" : "corrupt", *log_)) {
            kept_aside_ = *aside;
            log_->warn("kept the " + std::string(read_only ? "unwritable" : "unusable") +
                       " progress store as " + kept_aside_.string() + "; starting a fresh one");
            // What a read-only file held goes on in the fresh one.
            ProgressValues carried = std::move(values_);
            values_.clear();
            int fresh_dropped = 0;
            status = connect(file_, connection_, values_, fresh_dropped, *log_);
            if (status.ok()) {
                if (read_only) {
                    values_ = std::move(carried);
                    write_everything();
                    tell("engine.store_read_only", kReadOnlyNotice);
                } else {
                    tell("engine.store_recovered", kRecoveredNotice);
                }
                return;
            }
            if (read_only) values_ = std::move(carried);
        }
    }
    connection_.reset();
    disk_behind_ = true;
    tell("engine.store_not_saving", kNotSavingNotice);
    note_failure("cannot open progress store " + file_.string() +
                     "; progress is kept in memory for this run only",
                 status.message);
}

}  // namespace platform
