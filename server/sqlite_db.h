// A thin layer over the SQLite C interface for the store: an owning connection, prepared
// statements kept for reuse, values always bound (never spliced into SQL) and transactions
// that roll back unless committed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace backend::sqlite {

// The name of a result code ("SQLITE_IOERR_SHMMAP"), an extended code's where known.
std::string result_code_name(int code);
// The connection's message for failure `code`, with the code's name and, for a file
// operation, the operating system's error: "disk I/O error [SQLITE_IOERR_READ, errno EBADF]".
std::string describe_failure(sqlite3* db, int code);

// One prepared statement in use: bind, step, read; resets itself when it goes out of scope.
class Query {
  public:
    Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    Query& bind(int index, std::string_view text);
    Query& bind(int index, std::int64_t number);

    // True when a row is ready; false at the end or on failure (then error() says why).
    bool next_row();
    // Runs to the end, for statements without rows. False on failure.
    bool run();

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    bool is_null(int column) const;

    const std::string& error() const { return error_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    std::string error_;
};

// One connection with its statement cache. Statements are shared, so two threads must not use
// one Database at the same time; its owner serialises the calls.
class Database {
  public:
    // Opens (creating when absent) `file`. Empty error on success.
    static std::unique_ptr<Database> open(const std::filesystem::path& file, std::string& error);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A statement for `sql`, prepared once and kept. `sql` must outlive the database
    // (string literals do). Nullopt-like empty Query is not offered: a statement that does
    // not prepare is a programmer mistake and asserts.
    Query query(const char* sql);
    // Runs SQL text without parameters (schema and pragmas). Empty string on success.
    std::string execute(std::string_view sql);
    // Runs one statement without parameters, prepared once and kept like query()'s (for
    // those run on every write: transactions and savepoints). Empty string on success.
    std::string run(const char* sql);

    sqlite3* handle() const { return db_; }

    // When another connection holds a lock this one needs, retries for up to `limit` before
    // failing with "database is locked". The waits start at tens of microseconds: SQLite's
    // own busy timeout sleeps 1, 2, 5, 10 ms... in turn, so a lock held for 3.5 ms would
    // cost the waiter 8 ms.
    void wait_when_busy(std::chrono::milliseconds limit);

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    static int on_busy(void* self, int attempts);

    sqlite3* db_;
    std::chrono::milliseconds busy_limit_{0};
    std::chrono::steady_clock::time_point busy_since_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// BEGIN IMMEDIATE now; ROLLBACK at the end of scope unless commit() succeeded.
class Transaction {
  public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    const std::string& error() const { return error_; }  // set when BEGIN failed
    bool ok() const { return error_.empty(); }
    // Empty string on success.
    std::string commit();

  private:
    Database& db_;
    std::string error_;
    bool open_ = false;
};

}  // namespace backend::sqlite
