// The progress store's reads and durable writes.
#include "platform/store/progress_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <span>

#include "platform/store/progress_checksum.h"
#include "platform/store/progress_connection.h"

namespace platform {
namespace {

// On Linux a removed or renamed file takes writes without an error, and they would be lost.
bool file_has_moved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

constexpr const char* kMovedMessage = "the store file was moved or removed while the game ran";

// Writes `keys`' values from memory (after emptying the table when `clear`) and the seal of the
// whole of memory in one SQLite transaction: on failure none of it is on disk.
sql::Status write_rows(ProgressConnection& c, const ProgressValues& values, bool clear,
                       std::span<const std::string_view> keys) {
    sqlite3* db = c.db.get();
    sql::Status s = sql::run(db, c.begin.get());
    if (s.ok() && clear) s = sql::run(db, c.clear.get());
    for (auto key = keys.begin(); s.ok() && key != keys.end(); ++key) {
        const auto it = values.find(*key);
        if (it == values.end()) continue;  // cleared after it was set
        sqlite3_bind_text(c.upsert.get(), 1, key->data(), static_cast<int>(key->size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(c.upsert.get(), 2, it->second);
        s = sql::run(db, c.upsert.get());
    }
    if (s.ok()) {
        const ProgressSeal seal = seal_of(values);
        sqlite3_bind_int64(c.seal.get(), 1, seal.rows);
        sqlite3_bind_int64(c.seal.get(), 2, seal.digest);
        s = sql::run(db, c.seal.get());
    }
    if (s.ok()) s = sql::run(db, c.commit.get());
    // The write's own failure is the one to report; a failed rollback adds nothing to it.
    if (!s.ok() && sqlite3_get_autocommit(db) == 0)
        static_cast<void>(sql::run(db, c.rollback.get()));
    return s;
}

}  // namespace

ProgressStore::ProgressStore(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(&log) {}

ProgressStore::ProgressStore(ProgressStore&& other) noexcept = default;
ProgressStore& ProgressStore::operator=(ProgressStore&& other) noexcept = default;
ProgressStore::~ProgressStore() = default;

std::int32_t ProgressStore::get(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool ProgressStore::has_key(std::string_view key) const {
    return values_.contains(key);
}

ProgressStore::Transaction::Transaction(ProgressStore& store) : store_(&store) {
    ++store_->transaction_depth_;
}

ProgressStore::Transaction::~Transaction() {
    if (--store_->transaction_depth_ == 0) store_->commit_transaction();
}

void ProgressStore::set(std::string_view key, std::int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // Saves a disk sync for the many writes that store what is already there.
        if (it->second == value && !disk_behind_) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    if (transaction_depth_ > 0) {
        if (std::find(pending_keys_.begin(), pending_keys_.end(), key) == pending_keys_.end())
            pending_keys_.emplace_back(key);
        return;
    }
    if (disk_behind_) {
        write_everything();
    } else {
        write_one(key);
    }
}

void ProgressStore::delete_all() {
    values_.clear();
    if (transaction_depth_ > 0) {
        pending_keys_.clear();
        pending_clear_ = true;
        return;
    }
    if (disk_behind_) {
        write_everything();
        return;
    }
    if (!connection_) return;
    if (auto s = write_rows(*connection_, values_, true, {}); !s.ok()) {
        note_failure("cannot delete the stored progress", s.message);
    }
}

void ProgressStore::save() {
    if (transaction_depth_ > 0) {
        pending_save_ = true;
        return;
    }
    if (disk_behind_) {
        write_everything();
        return;
    }
    if (!connection_) return;
    // A busy checkpoint loses nothing: the log already holds every write.
    if (auto s = sql::run(connection_->db.get(), connection_->checkpoint.get()); !s.ok()) {
        log_->warn("progress store checkpoint failed: " + s.message);
    }
}

void ProgressStore::write_one(std::string_view key) {
    if (!connection_) return;
    sqlite3* db = connection_->db.get();
    const std::string_view keys[] = {key};
    if (auto s = write_rows(*connection_, values_, false, keys); !s.ok()) {
        note_failure("cannot store \"" + std::string(key) + "\"", s.message);
    } else if (file_has_moved(db)) {
        note_failure("cannot store \"" + std::string(key) + "\"", kMovedMessage);
    }
}

void ProgressStore::commit_transaction() {
    const bool save_after = pending_save_;
    if (disk_behind_) {
        write_everything();
    } else if (pending_clear_ || !pending_keys_.empty()) {
        write_pending();
    }
    pending_keys_.clear();
    pending_clear_ = false;
    pending_save_ = false;
    if (save_after) save();
}

// The transaction's changes in one SQLite transaction; on failure none of them is on disk, and
// the next write makes the disk match memory as a whole.
void ProgressStore::write_pending() {
    if (!connection_) return;
    sqlite3* db = connection_->db.get();
    const std::vector<std::string_view> keys(pending_keys_.begin(), pending_keys_.end());
    if (auto s = write_rows(*connection_, values_, pending_clear_, keys); !s.ok()) {
        note_failure(
            "cannot write " + std::to_string(pending_keys_.size()) + " progress values together",
            s.message);
    } else if (file_has_moved(db)) {
        note_failure("cannot write the progress store", kMovedMessage);
    }
}

// After a failed write the disk may lack any number of changes, so it is made to match memory
// as a whole, in one transaction.
void ProgressStore::write_everything() {
    if (!connection_) return;  // never opened: already reported
    std::vector<std::string_view> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.emplace_back(key);
    if (auto s = write_rows(*connection_, values_, true, keys); !s.ok()) {
        note_failure("cannot write the progress store", s.message);
        return;
    }
    if (file_has_moved(connection_->db.get())) {
        note_failure("cannot write the progress store", kMovedMessage);
        return;
    }
    disk_behind_ = false;
    log_->info("progress store is written again");
}

void ProgressStore::note_failure(const std::string& what, const std::string& why) {
    const bool was_healthy = !disk_behind_;
    disk_behind_ = true;
    last_error_ = what + ": " + why;
    log_->error(last_error_);
    if (was_healthy && on_write_failure_) on_write_failure_();
}

}  // namespace platform
