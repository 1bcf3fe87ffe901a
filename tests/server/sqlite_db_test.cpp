// The store's SQLite connection layer: opening another connection leaves the locks of those
// already open in force, and a failure names SQLite's code and the system's error.
#include "server/sqlite_db.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "running_service.h"

namespace backend::sqlite {
namespace {

using backend::testing::ScratchFolder;

// Whether another process could take a write lock on byte `offset` of `file` now: a child,
// as POSIX locks of this process never conflict with its own.
bool locked_for_others(const std::filesystem::path& file, off_t offset) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = offset;
        probe.l_len = 1;
        const bool locked = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        _exit(locked ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// SQLite's lock bytes sit past the first GiB of the file; the reserved byte marks a writer.
constexpr off_t kReservedByte = 0x40000000 + 1;

TEST(SqliteDatabase, OpeningAnotherConnectionKeepsTheLocksOfTheFirst) {
    ScratchFolder folder;
    const auto file = folder.path() / "data.db";
    std::string error;
    auto writer = Database::open(file, error);
    ASSERT_TRUE(writer) << error;
    ASSERT_EQ(writer->execute("CREATE TABLE t (x INTEGER)"), "");
    ASSERT_EQ(writer->execute("BEGIN IMMEDIATE; INSERT INTO t VALUES (1)"), "");
    ASSERT_TRUE(locked_for_others(file, kReservedByte));

    auto reader = Database::open(file, error);
    ASSERT_TRUE(reader) << error;
    // Had the lock gone, a second process could begin writing beside this transaction.
    EXPECT_TRUE(locked_for_others(file, kReservedByte));
    EXPECT_EQ(writer->execute("COMMIT"), "");
}

TEST(SqliteDatabase, FailuresNameTheirCode) {
    ScratchFolder folder;
    std::string error;
    auto db = Database::open(folder.path() / "data.db", error);
    ASSERT_TRUE(db) << error;
    ASSERT_EQ(db->execute("CREATE TABLE t (x INTEGER UNIQUE)"), "");
    ASSERT_EQ(db->execute("INSERT INTO t VALUES (1)"), "");
    EXPECT_NE(db->execute("INSERT INTO t VALUES (1)").find("[SQLITE_CONSTRAINT_UNIQUE]"),
              std::string::npos);
    auto q = db->query("INSERT INTO t VALUES (1)");
    EXPECT_FALSE(q.run());
    EXPECT_NE(q.error().find("UNIQUE constraint failed"), std::string::npos) << q.error();
    EXPECT_NE(q.error().find("[SQLITE_CONSTRAINT_UNIQUE]"), std::string::npos) << q.error();

    // A file that cannot be opened says what the system answered.
    EXPECT_FALSE(Database::open(folder.path() / "missing" / "data.db", error));
    EXPECT_NE(error.find("SQLITE_CANTOPEN"), std::string::npos) << error;
    EXPECT_NE(error.find("errno ENOENT"), std::string::npos) << error;
}

TEST(SqliteDatabase, CodeNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {SQLITE_IOERR, "SQLITE_IOERR"},
        {SQLITE_IOERR_SHMMAP, "SQLITE_IOERR_SHMMAP"},
        {SQLITE_IOERR_READ, "SQLITE_IOERR_READ"},
        {SQLITE_BUSY_SNAPSHOT, "SQLITE_BUSY_SNAPSHOT"},
        {SQLITE_IOERR | (200 << 8), "SQLITE_IOERR (extended code 51210)"},
        {250, "SQLite code 250"},
    };
    for (const auto& c : cases) EXPECT_EQ(result_code_name(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace backend::sqlite
