// The progress store facing bad files and failing disks: an unusable file is kept aside and
// the game starts afresh with a notice; a file that cannot be written is kept aside and its
// values go on in a fresh one; bad rows are dropped and the rest kept; a failed write is kept in
// memory and retried.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/store/progress_store.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// Puts a bad, blocked or unwritable file at the store's path, opens the store as a game start
// would, and checks the notice, the log, the kept-aside file and the values. The ProgressRecovery
// fixture holds one folder, one path and one log, so a second open() in a test stands for the next
// start. UnusableFile and ReadOnlyFile run one test body over a table of functions that prepare
// the file, built mostly from make_good_store and raw_sql. Remaining tests cover companion files,
// names of kept files, lost or locked files and bad rows.
std::filesystem::path with_suffix(std::filesystem::path p, const char* suffix) {
    p += suffix;
    return p;
}

// A real store file with enough keys to span several pages, closed cleanly.
void make_good_store(const std::filesystem::path& file) {
    Log quiet;
    quiet.set_stderr(false);
    ProgressStore store = ProgressStore::open(file, quiet);
    // Declared after the store, so it is destroyed first and the transaction ends while the store
    // is still open.
    const auto whole = store.transaction();
    // Key i holds i * 1000, so tests can work out any value: key_7 is 7000 and key_399 is 399000.
    for (int i = 0; i < 400; ++i) store.set("key_" + std::to_string(i), i * 1000);
}

// Runs SQL on the file through a connection of the test's own.
void raw_sql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    // SQLite allocates the message, so SQLite must free it. On success the pointer is still null,
    // which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

class ProgressRecovery : public ::testing::Test {
  protected:
    ProgressRecovery() { log_.set_stderr(false); }

    ProgressStore open() { return ProgressStore::open(file_, log_); }

    // Looks for one unbroken piece of text within a single line, so a level and the words after it
    // must stand together. The log is shared by the stores a test opens, so a line from an earlier
    // one matches too.
    bool logged(std::string_view level_and_text) const {
        for (const auto& line : log_.recent()) {
            if (line.find(level_and_text) != std::string::npos) return true;
        }
        return false;
    }

    TempFolder dir_;
    // The initialiser uses dir_, which must therefore stay declared above it.
    std::filesystem::path file_ = dir_ / "progress.db";
    Log log_;
};

// What each case leaves at the store's path before the game starts.
struct BadFile {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    void (*make)(const std::filesystem::path& file);
};

class UnusableFile : public ProgressRecovery, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableFile, IsKeptAsideIntactAndAFreshStoreStartsWithANotice) {
    GetParam().make(file_);
    // A folder has no bytes to compare; it is checked by its inner folder further down.
    const bool was_folder = std::filesystem::is_directory(file_);
    const std::string original = was_folder ? "" : read_bytes(file_);

    {
        ProgressStore store = open();
        // Must be an ASSERT, because the next line dereferences the notice.
        ASSERT_TRUE(store.recovery_notice());
        EXPECT_NE(store.recovery_notice()->find("کنار گذاشته شد"), std::string::npos);
        EXPECT_TRUE(store.healthy()) << store.last_error();
        EXPECT_EQ(store.size(), 0u);
        EXPECT_TRUE(logged(" ERROR progress store "));

        const std::filesystem::path aside = store.kept_aside_as();
        EXPECT_EQ(aside.parent_path(), file_.parent_path());
        EXPECT_TRUE(aside.filename().string().starts_with("progress.db.corrupt-")) << aside;
        if (was_folder) {
            EXPECT_TRUE(std::filesystem::is_directory(aside / "inside"));
        } else {
            EXPECT_EQ(read_bytes(aside), original) << "the kept file must not change";
        }
        // Written to the fresh store and read back by the second open below, which proves that the
        // replacement reached the disk and that the notice is not repeated.
        store.set("Coin", 42);
    }

    ProgressStore second = open();
    EXPECT_FALSE(second.recovery_notice());
    EXPECT_TRUE(second.kept_aside_as().empty());
    EXPECT_EQ(second.get("Coin"), 42);
}

void garbage(const std::filesystem::path& file) {
    std::string bytes;
    // A fixed pattern, the same on every run. It starts 0, 138, 25, so it cannot pass for an
    // SQLite header.
    for (int i = 0; i < 9000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    write_bytes(file, bytes);
}
void plain_text(const std::filesystem::path& file) {
    write_bytes(file, "Coin=5\nGem=3\n");
}
void truncated_to(const std::filesystem::path& file, std::uintmax_t size) {
    make_good_store(file);
    ASSERT_GT(std::filesystem::file_size(file), 3 * 4096u) << "the fixture should span pages";
    // Size 0 stands for half of the file, so this helper cannot make an empty one; empty_file does
    // that.
    std::filesystem::resize_file(file, size ? size : std::filesystem::file_size(file) / 2);
}
void truncated_to_half(const std::filesystem::path& file) {
    truncated_to(file, 0);
}
// Keeps SQLite's header and drops the pages after the first, so the file starts well but is
// shorter than its header says.
void truncated_to_first_page(const std::filesystem::path& file) {
    truncated_to(file, 4096);
}
void truncated_inside_header(const std::filesystem::path& file) {
    // SQLite's header is 100 bytes long, so this cut ends inside it.
    truncated_to(file, 60);
}
void foreign_table(const std::filesystem::path& file) {
    raw_sql(file,
            "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
}
void same_table_name_other_columns(const std::filesystem::path& file) {
    // The table name and the version both look right here; the columns alone give it away.
    raw_sql(file,
            "CREATE TABLE progress (id INTEGER PRIMARY KEY, data BLOB); PRAGMA user_version = 1;");
}
void newer_schema_version(const std::filesystem::path& file) {
    make_good_store(file);
    // The rows are all good, yet the test expects an empty fresh store: a version above the known
    // one is kept aside, not read.
    raw_sql(file, "PRAGMA user_version = 3;");
}
// A store is never laid out in place, so an empty or one-byte file is one cut short.
void empty_file(const std::filesystem::path& file) {
    write_bytes(file, "");
}
void one_byte(const std::filesystem::path& file) {
    // An SQLite file begins with this letter, so it is a true one-byte beginning of one.
    write_bytes(file, "S");
}
void folder(const std::filesystem::path& file) {
    std::filesystem::create_directories(file / "inside");
}

INSTANTIATE_TEST_SUITE_P(
    ProgressStore, UnusableFile,
    ::testing::Values(BadFile{"garbage", garbage}, BadFile{"plain_text", plain_text},
                      BadFile{"truncated_to_half", truncated_to_half},
                      BadFile{"truncated_to_first_page", truncated_to_first_page},
                      BadFile{"truncated_inside_header", truncated_inside_header},
                      BadFile{"foreign_table", foreign_table},
                      BadFile{"same_table_name_other_columns", same_table_name_other_columns},
                      BadFile{"newer_schema_version", newer_schema_version},
                      BadFile{"empty_file", empty_file}, BadFile{"one_byte", one_byte},
                      BadFile{"folder", folder}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

TEST_F(ProgressRecovery, CompanionFilesMoveAsideWithTheirDatabase) {
    write_bytes(file_, "not a database, certainly not one of ours");
    write_bytes(with_suffix(file_, "-wal"), "old log bytes");
    write_bytes(with_suffix(file_, "-shm"), "old shared memory");
    ProgressStore store = open();
    ASSERT_TRUE(store.recovery_notice());
    const auto aside = store.kept_aside_as();
    // A log left behind would lie beside the fresh database under the name SQLite expects for its
    // own log.
    EXPECT_EQ(read_bytes(with_suffix(aside, "-wal")), "old log bytes");
    // SQLite rebuilds the shared-memory index from the log on every open, so only its name moves.
    EXPECT_TRUE(std::filesystem::exists(with_suffix(aside, "-shm")));
    store.set("Gem", 9);
    EXPECT_TRUE(store.healthy()) << store.last_error();
}

TEST_F(ProgressRecovery, AnEarlierKeptFileIsNeverOverwritten) {
    std::vector<std::filesystem::path> kept;
    for (const char* garbage : {"first garbage", "second garbage", "third garbage"}) {
        // From the second round on, this overwrites the fresh store that the round before left at
        // the path. The rounds follow one another at once, so the kept names must differ even
        // within moments.
        write_bytes(file_, std::string(garbage) + std::string(200, '#'));
        ProgressStore store = open();
        kept.push_back(store.kept_aside_as());
    }
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_NE(kept[1], kept[2]);
    EXPECT_NE(kept[0], kept[2]);
    EXPECT_TRUE(read_bytes(kept[0]).starts_with("first garbage"));
    EXPECT_TRUE(read_bytes(kept[1]).starts_with("second garbage"));
    EXPECT_TRUE(read_bytes(kept[2]).starts_with("third garbage"));
}

TEST_F(ProgressRecovery, WithNoUsablePlaceTheStoreRunsInMemoryAndSaysSo) {
    write_bytes(dir_ / "a-file", "x");
    // A regular file stands where the folder should be, so the database can be neither opened nor
    // created there.
    ProgressStore store = ProgressStore::open(dir_ / "a-file" / "progress.db", log_);
    EXPECT_FALSE(store.healthy());
    EXPECT_FALSE(store.last_error().empty());
    ASSERT_TRUE(store.recovery_notice());
    EXPECT_NE(store.recovery_notice()->find("ذخیره نمی‌شود"), std::string::npos);
    store.set("Coin", 7);
    // Coin must go and Gem, written afterwards, must stay, so the order of calls counts in memory
    // as it does on disk.
    store.delete_all();
    store.set("Gem", 8);
    store.save();
    EXPECT_EQ(store.get("Gem"), 8);
    EXPECT_FALSE(store.has_key("Coin"));
    EXPECT_EQ(read_bytes(dir_ / "a-file"), "x");
}

TEST_F(ProgressRecovery, AWriteAfterTheFileIsRemovedFailsLoudlyButKeepsTheValue) {
    ProgressStore store = open();
    store.set("Coin", 1);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // remove returns false for a missing name and does not throw, so a companion that was
        // never made does no harm. On POSIX the open file lives on without its name, and a write
        // into it would be lost on closing; the test wants an error instead.
        std::filesystem::remove(with_suffix(file_, suffix));
    }
    store.set("Coin", 2);
    EXPECT_FALSE(store.healthy());
    EXPECT_NE(store.last_error().find("Coin"), std::string::npos) << store.last_error();
    EXPECT_TRUE(logged(" ERROR cannot store \"Coin\""));
    EXPECT_EQ(store.get("Coin"), 2);
    store.set("Gem", 3);
    store.save();
    EXPECT_EQ(store.get("Gem"), 3);
}

TEST_F(ProgressRecovery, AWriteBlockedByAnotherWriterIsRetriedWithTheNextOne) {
    ProgressStore store = open();
    store.set("Coin", 1);
    store.set("Gem", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // Takes the write lock, so the store's three changes below cannot reach the file until the
    // rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.set("Coin", 2);  // waits for the lock, then gives up
    store.delete_all();
    store.set("levelG", 3);
    EXPECT_FALSE(store.healthy());
    EXPECT_FALSE(store.last_error().empty());
    EXPECT_EQ(store.get("levelG"), 3);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The retry must give the result of all the changes in order: Coin = 2 is wiped by delete_all,
    // and levelG = 3 comes after it.
    store.save();
    EXPECT_TRUE(store.healthy()) << store.last_error();
    {
        // A second store reads the file itself, where the first could answer from memory. One row
        // means that the old Coin and Gem were deleted as well.
        ProgressStore reader = ProgressStore::open(file_, log_);
        EXPECT_EQ(reader.size(), 1u);
        EXPECT_EQ(reader.get("levelG"), 3);
        EXPECT_FALSE(reader.has_key("Coin"));
    }
}

// Ways a good store file becomes one this process may read but not write.
struct UnwritableFile {
    const char* name;
    void (*make)(const std::filesystem::path& file);
};

class ReadOnlyFile : public ProgressRecovery,
                     public ::testing::WithParamInterface<UnwritableFile> {};

TEST_P(ReadOnlyFile, IsKeptAsideAndItsValuesGoOnInAFreshStore) {
    make_good_store(file_);
    GetParam().make(file_);
    // A user such as root may write despite the permission bits, which would leave nothing to
    // test. The other case stays writable by permission, so the check is tied to this name.
    if (access(file_.c_str(), W_OK) == 0 && std::string(GetParam().name) == "no_permission")
        GTEST_SKIP() << "this user may write any file";
    const std::string original = read_bytes(file_);
    {
        ProgressStore store = open();
        EXPECT_EQ(store.recovery_notice_key(), "engine.store_read_only");
        EXPECT_TRUE(store.healthy()) << store.last_error();
        EXPECT_EQ(store.size(), 400u);
        EXPECT_EQ(store.get("key_399"), 399000);
        EXPECT_TRUE(store.kept_aside_as().filename().string().starts_with("progress.db.readonly-"));
        // Compared inside EXPECT_TRUE, so a failure prints the message and not two binary files.
        EXPECT_TRUE(read_bytes(store.kept_aside_as()) == original) << "the kept file changed";
        store.set("Coin", 12);
        EXPECT_TRUE(store.healthy()) << store.last_error();
    }
    ProgressStore second = open();
    EXPECT_FALSE(second.recovery_notice());
    EXPECT_EQ(second.get("Coin"), 12);
    EXPECT_EQ(second.get("key_7"), 7000);
}

// Byte 18 of the header is the format SQLite needs to write the file; a newer one makes it
// read-only to this SQLite.
void newer_write_format(const std::filesystem::path& file) {
    // Moves the log's pages into the database and empties the log, so the byte changed below is
    // not hidden by a copy of the first page in the log.
    raw_sql(file, "PRAGMA wal_checkpoint(TRUNCATE);");
    std::string bytes = read_bytes(file);
    ASSERT_GT(bytes.size(), 18u);
    bytes[18] = 3;
    write_bytes(file, bytes);
}
void no_permission(const std::filesystem::path& file) {
    // Replaces the whole set of permissions, so no write bit is left for anyone.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
}

INSTANTIATE_TEST_SUITE_P(ProgressStore, ReadOnlyFile,
                         ::testing::Values(UnwritableFile{"newer_write_format", newer_write_format},
                                           UnwritableFile{"no_permission", no_permission}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgressRecovery, BadRowsAreDroppedAndEveryOtherRowIsKept) {
    make_good_store(file_);
    // One value is too large, one is text and one is a fraction. 4294967296 is 2 to the 32nd,
    // which would become 0 if it were cut to 32 bits.
    raw_sql(file_,
            "INSERT INTO progress (key, value) VALUES ('Coin', 4294967296);"
            "INSERT INTO progress (key, value) VALUES ('Gem', 'lots');"
            "INSERT INTO progress (key, value) VALUES ('levelG', 2.5);");
    {
        ProgressStore store = open();
        EXPECT_EQ(store.recovery_notice_key(), "engine.store_rows_dropped");
        // Dropping rows is a repair in place, so no file is set aside.
        EXPECT_TRUE(store.kept_aside_as().empty());
        EXPECT_EQ(store.size(), 400u);
        EXPECT_EQ(store.get("key_123"), 123000);
        EXPECT_FALSE(store.has_key("Coin"));
        EXPECT_TRUE(logged("4294967296"));
        EXPECT_TRUE(logged("lots"));
    }
    ProgressStore second = open();
    EXPECT_FALSE(second.recovery_notice()) << "the bad rows are told once";
    EXPECT_EQ(second.size(), 400u);
}

}  // namespace
}  // namespace platform
