// The device's progress store: named 32-bit integers kept in an SQLite file in the data
// folder. Reads come from memory; every write is committed to disk before it returns, so
// progress survives a crash or a killed process, not only a normal exit.
//
//     platform::ProgressStore store = platform::ProgressStore::open(dir / "progress.db", log);
//     if (auto notice = store.recovery_notice()) show_to_player(*notice);
//     store.set("Coin", store.get("Coin") + 5);
//
// Writes that belong together go in one transaction, so a crash keeps all of them or none:
//
//     {
//         auto whole = store.transaction();
//         store.set("PowerUp_Fire", store.get("PowerUp_Fire") + 1);
//         store.set("Coin", store.get("Coin") - price);
//     }  // both reach the disk here, in one commit
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/log.h"

namespace platform {

struct ProgressConnection;
using ProgressValues = std::map<std::string, std::int32_t, std::less<>>;

class ProgressStore {
  public:
    // While one is open, sets, delete_all() and save() change memory at once (every get sees
    // them) and reach the disk together when the outermost transaction ends, in one durable
    // commit. A transaction opened inside another joins it.
    class Transaction {
      public:
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

      private:
        friend class ProgressStore;
        explicit Transaction(ProgressStore& store);
        ProgressStore* store_;
    };
    [[nodiscard]] Transaction transaction() { return Transaction(*this); }

    // Always yields a usable store. A file that cannot be read as a store (garbage, a
    // truncated or foreign database, a folder) is moved aside to
    // "<file>.corrupt-YYYYMMDD-HHMMSS" with its -wal/-shm/-journal companions, and a fresh
    // store is started; recovery_notice() then says so. A file that reads but cannot be
    // written (no write permission, a newer write format) is moved aside to
    // "<file>.readonly-..." the same way, and its values go on in the fresh store. An empty or
    // cut file is damage like any other (a new store is laid out under another name and renamed
    // into place, so it is never found half made). Each row carries a checksum and the file a
    // seal over all rows: rows that fail their check or are not a text key with a 32-bit
    // value are logged and dropped, a missing row is caught by the seal, and either is told
    // while the other rows are kept. Files of the first layout are upgraded in place.
    // When no file can be used at all the store keeps its values in memory for this run and is
    // not healthy(). `log` must outlive the store.
    [[nodiscard]] static ProgressStore open(const std::filesystem::path& file, Log& log);

    ProgressStore(ProgressStore&& other) noexcept;
    ProgressStore& operator=(ProgressStore&& other) noexcept;
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;
    ~ProgressStore();

    // The stored value, 0 when the key is absent. Keys are case-sensitive.
    std::int32_t get(std::string_view key) const;
    bool has_key(std::string_view key) const;
    // Durable when it returns; a failed write is logged, kept in memory, and retried with
    // the next write or save().
    void set(std::string_view key, std::int32_t value);
    // Removes every key, durably.
    void delete_all();
    // Writes are already on disk; this folds the write-ahead log into the main file and
    // retries writes that failed earlier.
    void save();

    // True while every value in memory is also on disk.
    bool healthy() const { return !disk_behind_; }
    // The latest failure, empty when none has happened.
    const std::string& last_error() const { return last_error_; }
    // A short message in Persian for the player when the saved progress could not be used as
    // it was, and the strings-file key of the player's wording of it.
    std::optional<std::string> recovery_notice() const { return recovery_notice_; }
    std::string_view recovery_notice_key() const { return recovery_notice_key_; }
    // Called once each time the store goes from healthy to failing writes during the run.
    void on_write_failure(std::function<void()> handler) { on_write_failure_ = std::move(handler); }
    // Where an unusable store file was moved; empty when none was.
    const std::filesystem::path& kept_aside_as() const { return kept_aside_; }
    const std::filesystem::path& file() const { return file_; }
    std::size_t size() const { return values_.size(); }
    // Every key and value, for a backup of the whole progress.
    const ProgressValues& values() const { return values_; }
    // Whether the store held nothing when it was opened (a new device, or a start after the
    // saved progress was set aside) or lost rows to damage, until backup_settled(): a backup
    // kept elsewhere is then worth offering once, and must not be overwritten unasked.
    bool backup_unsettled() const { return backup_unsettled_; }
    void backup_settled() { backup_unsettled_ = false; }
    // Another device's account and backup became this one's: the backup is awaited again.
    void backup_awaited() { backup_unsettled_ = true; }

  private:
    ProgressStore(std::filesystem::path file, Log& log);

    // Opening, in progress_store_open.cpp.
    void start();
    void tell(std::string_view key, const char* fallback);

    void commit_transaction();
    void write_pending();

    // Writing, in progress_store.cpp.
    void write_one(std::string_view key);
    void write_everything();
    void note_failure(const std::string& what, const std::string& why);

    std::filesystem::path file_;
    Log* log_;
    std::unique_ptr<ProgressConnection> connection_;
    ProgressValues values_;
    bool disk_behind_ = false;
    std::string last_error_;
    std::optional<std::string> recovery_notice_;
    std::string_view recovery_notice_key_;
    std::filesystem::path kept_aside_;
    std::function<void()> on_write_failure_;
    bool backup_unsettled_ = false;

    // The open transaction: how deep, and what it changed.
    int transaction_depth_ = 0;
    std::vector<std::string> pending_keys_;
    bool pending_clear_ = false;
    bool pending_save_ = false;
};

}  // namespace platform
