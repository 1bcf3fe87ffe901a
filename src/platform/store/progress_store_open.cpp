// Opening the progress store: laying out a new one, opening an existing one through its
// checks, and putting an unusable file aside for a fresh start.
#include <sqlite3.h>

#include <array>

#include "platform/store/file_ops.h"
#include "platform/store/progress_connection.h"
#include "platform/store/progress_schema.h"

namespace platform {
namespace {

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

sql::Status prepare_statements(ProgressConnection& c) {
    sqlite3* db = c.db.get();
    const std::pair<sql::Statement*, std::string_view> statements[] = {
        {&c.upsert,
         "INSERT INTO progress (key, value, checksum) VALUES (?1, ?2, progress_checksum(?1, ?2)) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value, checksum = excluded.checksum"},
        {&c.clear, "DELETE FROM progress"},
        {&c.seal, "UPDATE progress_seal SET rows = ?1, digest = ?2"},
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
                    ProgressValues& values, ReadDamage& damage, Log& log) {
    auto c = std::make_unique<ProgressConnection>();
    sql::Status s = sql::open(file, c->db);
    sqlite3* db = c->db.get();
    if (s.ok()) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        s = read_or_create(db, false, values, damage, log);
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

// A new store is laid out under another name and renamed into place, so that whatever is found
// at the store's path was a whole store once: an empty or cut file there is damage to tell.
sql::Status lay_out_new_store(const std::filesystem::path& file, Log& log) {
    std::filesystem::path draft = file;
    draft += ".new";
    std::error_code ec;
    std::filesystem::remove(draft, ec);  // a draft left by a run killed while making it
    for (const std::string_view suffix : kCompanions) {
        std::filesystem::path companion = draft;
        companion += suffix;
        std::filesystem::remove(companion, ec);
    }
    {
        sql::Db db;
        sql::Status s = sql::open(draft, db);
        ProgressValues none;
        ReadDamage damage;
        if (s.ok()) s = read_or_create(db.get(), true, none, damage, log);
        if (!s.ok()) return s;
    }  // closing folds the write-ahead log into the draft and syncs it
    std::filesystem::rename(draft, file, ec);
    if (ec) return {SQLITE_CANTOPEN, "cannot put the new store in place: " + ec.message()};
    return {};
}

// Renames the file and its companions to one unused name; a companion that cannot be moved is
// deleted so it cannot be mistaken for part of the fresh store.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file,
                                                std::string_view tag, Log& log) {
    const std::filesystem::path aside = unused_aside_name(file, tag, kCompanions);
    std::error_code ec;
    // Companions alone (a log whose database was removed) are kept aside all the same.
    if (path_exists(file)) std::filesystem::rename(file, aside, ec);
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

bool has_companions(const std::filesystem::path& file) {
    for (const std::string_view suffix : kCompanions) {
        std::filesystem::path companion = file;
        companion += suffix;
        if (path_exists(companion)) return true;
    }
    return false;
}

// Opens the store at `file`, laying out a new one first when nothing is there.
sql::Status open_or_make(const std::filesystem::path& file,
                         std::unique_ptr<ProgressConnection>& out, ProgressValues& values,
                         ReadDamage& damage, Log& log) {
    if (!path_exists(file)) {
        if (auto s = lay_out_new_store(file, log); !s.ok()) return s;
    }
    return connect(file, out, values, damage, log);
}

}  // namespace

ProgressStore ProgressStore::open(const std::filesystem::path& file, Log& log) {
    ProgressStore store(file, log);
    store.start();
    store.backup_unsettled_ = store.values_.empty() || store.recovery_notice_.has_value();
    return store;
}

void ProgressStore::tell(std::string_view key, const char* fallback) {
    recovery_notice_ = fallback;
    recovery_notice_key_ = key;
}

void ProgressStore::start() {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

    ReadDamage damage;
    sql::Status status;
    const bool orphans = !path_exists(file_) && has_companions(file_);
    if (orphans) {
        status = {kForeignFile, "a log or journal without its database"};
    } else if (path_exists(file_) && !std::filesystem::is_regular_file(file_, ec)) {
        status = {kForeignFile, "not a regular file"};
    } else {
        status = open_or_make(file_, connection_, values_, damage, *log_);
    }
    if (status.ok()) {
        log_->info("progress store " + file_.string() + ": " + std::to_string(values_.size()) +
                   " keys");
        if (damage.any()) tell("engine.store_rows_dropped", kRowsDroppedNotice);
        return;
    }

    const bool read_only = status.code == kReadOnlyFile;
    if ((orphans || path_exists(file_)) && (read_only || means_unusable_file(status.code))) {
        log_->error("progress store " + file_.string() + " is " +
                    (read_only ? "not writable: " : "unusable: ") + status.message);
        if (auto aside = move_aside(file_, read_only ? "readonly" : "corrupt", *log_)) {
            kept_aside_ = *aside;
            log_->warn("kept the " + std::string(read_only ? "unwritable" : "unusable") +
                       " progress store as " + kept_aside_.string() + "; starting a fresh one");
            // What a read-only file held goes on in the fresh one.
            ProgressValues carried = std::move(values_);
            values_.clear();
            ReadDamage fresh_damage;
            status = open_or_make(file_, connection_, values_, fresh_damage, *log_);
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
