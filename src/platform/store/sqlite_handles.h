// Owning handles and a few call helpers over the SQLite C interface, so the store's code
// reads as steps rather than result-code plumbing. Every statement is prepared; values are
// bound, never spliced into SQL text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

struct DbCloser {
    void operator()(sqlite3* db) const;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The outcome of a call: 0 (SQLITE_OK) or an extended result code, with a readable message.
struct [[nodiscard]] Status {
    int code = 0;
    std::string message;
    bool ok() const { return code == 0; }
};

// Opens `file` for reading and writing, creating it when absent.
Status open(const std::filesystem::path& file, Db& out);
Status prepare(sqlite3* db, std::string_view sql, Statement& out);
// Steps a statement that returns no rows (or whose rows are not needed) to its end, then
// resets it and clears its bindings for the next use.
Status run(sqlite3* db, sqlite3_stmt* statement);
// Prepares and runs a statement in one go.
Status run(sqlite3* db, std::string_view sql);
// The first column of the first row of a one-off query.
Status query_int(sqlite3* db, std::string_view sql, std::int64_t& out);
Status query_text(sqlite3* db, std::string_view sql, std::string& out);

// A text column as a string (empty for NULL); keeps embedded zero bytes.
std::string column_text(sqlite3_stmt* statement, int column);

// Status for the connection's latest failure with `code`.
Status failure(sqlite3* db, int code);

}  // namespace platform::sql
