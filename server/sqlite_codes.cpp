// Names of SQLite's result codes, so a logged failure says which operation failed ("disk I/O
// error" alone covers dozens of them).
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "server/sqlite_db.h"

namespace backend::sqlite {

namespace {

// Turns an SQLite result code into text for error messages. describe_failure() joins SQLite's
// message, the name from result_code_name() and, for file failures, the system's error; the
// connection and query types call it when a call fails. The names come from two switches built
// with this macro, whose # operator takes the argument's spelling before expansion, so the
// constant's name is returned and not its value.
#define DEZHBAN_CODE(name) \
    case name:             \
        return #name

// Matches the whole code, so a plain primary code such as SQLITE_BUSY (5) falls through to
// nullptr, which tells result_code_name() to try primary_name(). The names are string literals, so
// the pointers stay valid.
const char* extended_name(int code) {
    switch (code) {
        DEZHBAN_CODE(SQLITE_IOERR_READ);
        DEZHBAN_CODE(SQLITE_IOERR_SHORT_READ);
        DEZHBAN_CODE(SQLITE_IOERR_WRITE);
        DEZHBAN_CODE(SQLITE_IOERR_FSYNC);
        DEZHBAN_CODE(SQLITE_IOERR_DIR_FSYNC);
        DEZHBAN_CODE(SQLITE_IOERR_TRUNCATE);
        DEZHBAN_CODE(SQLITE_IOERR_FSTAT);
        DEZHBAN_CODE(SQLITE_IOERR_UNLOCK);
        DEZHBAN_CODE(SQLITE_IOERR_RDLOCK);
        DEZHBAN_CODE(SQLITE_IOERR_DELETE);
        DEZHBAN_CODE(SQLITE_IOERR_BLOCKED);
        DEZHBAN_CODE(SQLITE_IOERR_NOMEM);
        DEZHBAN_CODE(SQLITE_IOERR_ACCESS);
        DEZHBAN_CODE(SQLITE_IOERR_CHECKRESERVEDLOCK);
        DEZHBAN_CODE(SQLITE_IOERR_LOCK);
        DEZHBAN_CODE(SQLITE_IOERR_CLOSE);
        DEZHBAN_CODE(SQLITE_IOERR_DIR_CLOSE);
        DEZHBAN_CODE(SQLITE_IOERR_SHMOPEN);
        DEZHBAN_CODE(SQLITE_IOERR_SHMSIZE);
        DEZHBAN_CODE(SQLITE_IOERR_SHMLOCK);
        DEZHBAN_CODE(SQLITE_IOERR_SHMMAP);
        DEZHBAN_CODE(SQLITE_IOERR_SEEK);
        DEZHBAN_CODE(SQLITE_IOERR_DELETE_NOENT);
        DEZHBAN_CODE(SQLITE_IOERR_MMAP);
        DEZHBAN_CODE(SQLITE_IOERR_GETTEMPPATH);
        DEZHBAN_CODE(SQLITE_IOERR_CONVPATH);
        DEZHBAN_CODE(SQLITE_IOERR_VNODE);
        DEZHBAN_CODE(SQLITE_IOERR_AUTH);
        DEZHBAN_CODE(SQLITE_IOERR_BEGIN_ATOMIC);
        DEZHBAN_CODE(SQLITE_IOERR_COMMIT_ATOMIC);
        DEZHBAN_CODE(SQLITE_IOERR_ROLLBACK_ATOMIC);
        DEZHBAN_CODE(SQLITE_IOERR_DATA);
        DEZHBAN_CODE(SQLITE_IOERR_CORRUPTFS);
        DEZHBAN_CODE(SQLITE_BUSY_RECOVERY);
        DEZHBAN_CODE(SQLITE_BUSY_SNAPSHOT);
        DEZHBAN_CODE(SQLITE_BUSY_TIMEOUT);
        DEZHBAN_CODE(SQLITE_LOCKED_SHAREDCACHE);
        DEZHBAN_CODE(SQLITE_LOCKED_VTAB);
        DEZHBAN_CODE(SQLITE_CANTOPEN_NOTEMPDIR);
        DEZHBAN_CODE(SQLITE_CANTOPEN_ISDIR);
        DEZHBAN_CODE(SQLITE_CANTOPEN_FULLPATH);
        DEZHBAN_CODE(SQLITE_CANTOPEN_CONVPATH);
        DEZHBAN_CODE(SQLITE_CANTOPEN_SYMLINK);
        DEZHBAN_CODE(SQLITE_CORRUPT_VTAB);
        DEZHBAN_CODE(SQLITE_CORRUPT_SEQUENCE);
        DEZHBAN_CODE(SQLITE_CORRUPT_INDEX);
        DEZHBAN_CODE(SQLITE_READONLY_RECOVERY);
        DEZHBAN_CODE(SQLITE_READONLY_CANTLOCK);
        DEZHBAN_CODE(SQLITE_READONLY_ROLLBACK);
        DEZHBAN_CODE(SQLITE_READONLY_DBMOVED);
        DEZHBAN_CODE(SQLITE_READONLY_CANTINIT);
        DEZHBAN_CODE(SQLITE_READONLY_DIRECTORY);
        DEZHBAN_CODE(SQLITE_ABORT_ROLLBACK);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_CHECK);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_COMMITHOOK);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_FOREIGNKEY);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_FUNCTION);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_NOTNULL);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_PRIMARYKEY);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_TRIGGER);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_UNIQUE);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_VTAB);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_ROWID);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_PINNED);
        DEZHBAN_CODE(SQLITE_CONSTRAINT_DATATYPE);
        default:
            return nullptr;
    }
}

// The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff
// is 10, SQLITE_IOERR.
const char* primary_name(int code) {
    switch (code & 0xff) {
        DEZHBAN_CODE(SQLITE_ERROR);
        DEZHBAN_CODE(SQLITE_INTERNAL);
        DEZHBAN_CODE(SQLITE_PERM);
        DEZHBAN_CODE(SQLITE_ABORT);
        DEZHBAN_CODE(SQLITE_BUSY);
        DEZHBAN_CODE(SQLITE_LOCKED);
        DEZHBAN_CODE(SQLITE_NOMEM);
        DEZHBAN_CODE(SQLITE_READONLY);
        DEZHBAN_CODE(SQLITE_INTERRUPT);
        DEZHBAN_CODE(SQLITE_IOERR);
        DEZHBAN_CODE(SQLITE_CORRUPT);
        DEZHBAN_CODE(SQLITE_NOTFOUND);
        DEZHBAN_CODE(SQLITE_FULL);
        DEZHBAN_CODE(SQLITE_CANTOPEN);
        DEZHBAN_CODE(SQLITE_PROTOCOL);
        DEZHBAN_CODE(SQLITE_SCHEMA);
        DEZHBAN_CODE(SQLITE_TOOBIG);
        DEZHBAN_CODE(SQLITE_CONSTRAINT);
        DEZHBAN_CODE(SQLITE_MISMATCH);
        DEZHBAN_CODE(SQLITE_MISUSE);
        DEZHBAN_CODE(SQLITE_NOLFS);
        DEZHBAN_CODE(SQLITE_AUTH);
        DEZHBAN_CODE(SQLITE_RANGE);
        DEZHBAN_CODE(SQLITE_NOTADB);
        default:
            return nullptr;
    }
}

#undef DEZHBAN_CODE

}  // namespace

// Tries the exact name first, since primary_name() would reduce 266 to SQLITE_IOERR and lose the
// detail. An extended code absent from the list, such as 8714 (34 * 256 + 10), becomes
// "SQLITE_IOERR (extended code 8714)".
std::string result_code_name(int code) {
    if (const char* name = extended_name(code)) return name;
    // An extended code this list does not know still names its kind, with its number.
    const char* kind = primary_name(code);
    // Codes in neither switch, such as SQLITE_DONE, end here as "SQLite code 101".
    if (kind == nullptr) return "SQLite code " + std::to_string(code);
    // No bits above the low byte means a primary code, whose name is already complete.
    if ((code & ~0xff) == 0) return kind;
    return std::string(kind) + " (extended code " + std::to_string(code) + ")";
}

// Call it right after the failure and before closing `db`: sqlite3_errmsg() describes the
// connection's most recent call, so another call in between could change the text. A null `db`,
// possible when opening fails, gets SQLite's general text for `code`.
std::string describe_failure(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The bracket opened here is closed by the return, after the optional errno part.
    text += " [" + result_code_name(code);
    // What the operating system said, where the failure came from a file operation.
    const int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
    // Compares the low byte so that extended codes of these kinds match too. For other kinds, such
    // as a constraint failure, the system's number could belong to an earlier file error, so it is
    // left out.
    if ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN ||
        (code & 0xff) == SQLITE_FULL) {
        // Zero means there is no system error to report, also when `db` is null.
        if (system_error != 0) {
            // Gives the symbolic name, as in "disk I/O error [SQLITE_IOERR_FSYNC, errno EIO]". It
            // returns null for a number it does not know, and a std::string must not be built from
            // null, so the number is printed instead.
            const char* name = strerrorname_np(system_error);
            text +=
                ", errno " + (name != nullptr ? std::string(name) : std::to_string(system_error));
        }
    }
    return text + "]";
}

}  // namespace backend::sqlite
