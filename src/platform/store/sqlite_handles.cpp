// The SQLite call helpers.
#include "platform/store/sqlite_handles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform::sql {

void DbCloser::operator()(sqlite3* db) const {
    // The v2 close accepts a connection that still has unfinalized statements and puts off the
    // real close until the last of them is finalized.
    sqlite3_close_v2(db);
}
void StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Status failure(sqlite3* db, int code) {
    std::string message = sqlite3_errstr(code);
    // SQLite's detail text describes the connection's latest error, so it is added only when that
    // error carries the same code; otherwise it could describe another call.
    if (db != nullptr && sqlite3_extended_errcode(db) == code) {
        const std::string detail = sqlite3_errmsg(db);
        if (detail != message) message += ": " + detail;
    }
    return {code, message};
}

std::string column_text(sqlite3_stmt* statement, int column) {
    // The text is fetched before its length because fetching may convert the value, and the byte
    // count must be that of the converted text. A NULL column yields an empty string.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

Status open(const std::filesystem::path& file, Db& out) {
    // SQLite would make a new file world-readable; its journals take the file's mode. Only a
    // missing file is made here: closing a descriptor of an existing one would drop every lock
    // this process holds on it, those of a connection already open included.
    const int made = ::open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    sqlite3* raw = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    out.reset(raw);  // a handle is made even on failure and must be closed
    if (code != SQLITE_OK) return failure(raw, code);
    sqlite3_extended_result_codes(raw, 1);
    return {};
}

Status prepare(sqlite3* db, std::string_view sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    out.reset(raw);
    if (code != SQLITE_OK) return failure(db, code);
    return {};
}

Status run(sqlite3* db, sqlite3_stmt* statement) {
    int code = SQLITE_ROW;
    while (code == SQLITE_ROW) code = sqlite3_step(statement);
    // Resetting even after a failure ends the statement's execution, so a prepared one can be
    // bound and run again.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_DONE) return failure(db, code);
    return {};
}

Status run(sqlite3* db, std::string_view sql) {
    Statement statement;
    if (Status s = prepare(db, sql, statement); !s.ok()) return s;
    return run(db, statement.get());
}

namespace {

// Steps `sql` to its first row; `read` takes the row's first column.
template <typename Read>
Status query_first(sqlite3* db, std::string_view sql, Read read) {
    Statement statement;
    if (Status s = prepare(db, sql, statement); !s.ok()) return s;
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) {
        read(statement.get());
        return {};
    }
    // An empty result is no error to SQLite, but here it is one, and the caller's output stays
    // untouched.
    if (code == SQLITE_DONE) return {SQLITE_ERROR, "query returned no rows"};
    return failure(db, code);
}

}  // namespace

Status query_int(sqlite3* db, std::string_view sql, std::int64_t& out) {
    return query_first(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); });
}

Status query_text(sqlite3* db, std::string_view sql, std::string& out) {
    return query_first(db, sql, [&](sqlite3_stmt* s) { out = column_text(s, 0); });
}

}  // namespace platform::sql
