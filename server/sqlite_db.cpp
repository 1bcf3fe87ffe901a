// SQLite calls behind the store's small connection, statement and transaction types.
#include "server/sqlite_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <thread>

namespace backend::sqlite {

// The statement stays in the Database's cache, so it is reset rather than finalized. The reset
// ends a read left half-way, and clearing the bindings keeps this use's values out of the next
// one.
Query::~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Query& Query::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not live until the
    // step.
    const int rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
    assert(rc == SQLITE_OK && "binding a text parameter failed");
    (void)rc;
    return *this;
}

Query& Query::bind(int index, std::int64_t number) {
    const int rc = sqlite3_bind_int64(statement_, index, number);
    assert(rc == SQLITE_OK && "binding an integer parameter failed");
    (void)rc;
    return *this;
}

bool Query::next_row() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) error_ = describe_failure(db_, rc);
    return false;
}

bool Query::run() {
    while (next_row()) {
    }
    return error_.empty();
}

std::string Query::text(int column) const {
    const auto* data = sqlite3_column_text(statement_, column);
    // Asked after the text call, which may convert the value and change its size. Using the size
    // keeps embedded zero bytes.
    const int size = sqlite3_column_bytes(statement_, column);
    // NULL reads as an empty string; is_null() tells the two apart.
    if (data == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::int64_t Query::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool Query::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

namespace {

// The data file holds every player's session tickets: it is made owner-only (SQLite would make
// it world-readable), and an existing one and its journals lose any group or other bits. Only
// bits are taken away, so a file kept read-only stays so.
// An existing file is never opened here: closing any descriptor of it drops every lock this
// process holds on it, those of the connections already open included, and another process
// could then write beside a transaction of this one.
void keep_private(const std::filesystem::path& file) {
    const int made = ::open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);  // new and empty: no connection has it yet
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = file.string() + suffix;
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && (now.st_mode & 077) != 0)
            ::chmod(path.c_str(), now.st_mode & 07700);
    }
}

// Before SQLite's first use in the process: no counting of its allocations, which takes one
// lock shared by every connection on each allocation and serialises all the reading threads.
// Each connection takes its first 2 MiB of page cache in one block and reuses its slots: a
// reading connection's cache is emptied at its next read after any commit, and refilling it
// page by page from the heap cost a third of an own place's time under load.
void configure_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        (void)sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -2048);
    });
}

}  // namespace

std::unique_ptr<Database> Database::open(const std::filesystem::path& file, std::string& error) {
    configure_library();
    keep_private(file);
    sqlite3* db = nullptr;
    // No lock of the connection's own: its owner already lets one thread at a time use it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = describe_failure(db, rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    error.clear();
    return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
    // Statements go before the connection: sqlite3_close refuses to close while any are left.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

Query Database::query(const char* sql) {
    // The key is the pointer, not the text, so equal SQL at two addresses is prepared twice.
    // Queries from the same pointer share one statement and must not overlap.
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        assert(rc == SQLITE_OK && "a store statement does not prepare");
        (void)rc;
        found = statements_.emplace(sql, statement).first;
    }
    return Query(db_, found->second);
}

std::string Database::execute(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    sqlite3_free(message);  // the connection's own message says as much, with its code below
    return describe_failure(db_, rc);
}

std::string Database::run(const char* sql) {
    auto q = query(sql);
    return q.run() ? std::string() : q.error();
}

void Database::wait_when_busy(std::chrono::milliseconds limit) {
    busy_limit_ = limit;
    sqlite3_busy_handler(db_, &Database::on_busy, this);
}

int Database::on_busy(void* self, int attempts) {
    auto& db = *static_cast<Database*>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts attempts from 0 for each new lock wait, so the clock restarts here.
    if (attempts == 0) db.busy_since_ = now;
    // Returning 0 gives up, and the blocked call fails as busy.
    if (now - db.busy_since_ >= db.busy_limit_) return 0;
    // 20 us, doubling up to 1 ms: a lock held briefly costs about as long as it is held.
    const auto wait = std::chrono::microseconds(20 << std::min(attempts, 6));
    // Attempt 5 waits 640 us; from attempt 6 on, 1280 us is cut to 1 ms.
    std::this_thread::sleep_for(
        std::min<std::chrono::microseconds>(wait, std::chrono::milliseconds(1)));
    return 1;
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // midway through the transaction.
    error_ = db_.run("BEGIN IMMEDIATE");
    open_ = error_.empty();
}

Transaction::~Transaction() {
    if (open_) db_.run("ROLLBACK");
}

std::string Transaction::commit() {
    assert(open_ && "commit without an open transaction");
    std::string error = db_.run("COMMIT");
    // After a failed COMMIT open_ stays true, so the destructor still rolls back.
    if (error.empty()) open_ = false;
    return error;
}

}  // namespace backend::sqlite
