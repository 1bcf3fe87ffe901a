// The data folder holds the player's login credential: it and every file the game keeps in it
// are readable by their owner alone, whether the game makes them or finds them from before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/store/data_dir.h"
#include "platform/store/device_id.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Checks the permission bits of the data folder and its files. resolve_folder runs the real folder
// choice on a temporary path, and mode_of reads the resulting bits from disk. One test lets the
// game create everything under an open umask; the other prepares a folder with wider bits and
// expects them narrowed.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The environment lookup finds nothing, so only the command-line option can decide the folder.
DataDirResult resolve_folder(const std::filesystem::path& folder) {
    const std::string arg = "--data-dir=" + folder.string();
    const char* argv[] = {"dezhban", arg.c_str()};
    return resolve_data_dir(2, argv, [](std::string_view) { return std::nullopt; });
}

// A umask that would leave everything readable by all, as many desktops have.
class OpenUmask {
  public:
    // The umask belongs to the whole process, so the old one is kept and put back. With 022 a
    // plainly created file would be 0644 and a folder 0755.
    OpenUmask() : old_(::umask(022)) {}
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;
    ~OpenUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

TEST(DataDirPrivacy, NewFolderAndEveryFileTheGameWritesAreOwnerOnly) {
    OpenUmask umask;
    TempFolder root;
    const DataDirResult dir = resolve_folder(root / "fresh" / "dezhban");
    ASSERT_TRUE(dir.ok()) << dir.error;
    EXPECT_EQ(mode_of(dir.value), 0700u);

    Log log;
    ASSERT_TRUE(log.open_file(dir.value / "dezhban.log"));
    log.info("a line");
    const std::string id = device_identifier(dir.value, log);
    {
        ProgressStore store = ProgressStore::open(dir.value / "progress.db", log);
        store.set("Coin", 5);
        store.save();
        // Checked while the store is open, because SQLite normally deletes the -wal file when the
        // last connection closes.
        for (const char* name : {"dezhban.log", "device_id", "progress.db", "progress.db-wal"}) {
            ASSERT_TRUE(std::filesystem::exists(dir.value / name)) << name;
            EXPECT_EQ(mode_of(dir.value / name), 0600u) << name;
        }
    }
    EXPECT_EQ(device_identifier(dir.value, log), id) << "an owner-only identifier still reads";
}

TEST(DataDirPrivacy, AnOlderFolderIsTightenedAtStartWithoutGainingPermissions) {
    TempFolder root;
    const auto folder = root / "old";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        unsigned before, after;
    };
    // Only bits for group and others are removed: 0444 becomes 0400, not 0600.
    const std::vector<Case> cases = {
        {"device_id", 0644, 0600},
        {"progress.db", 0666, 0600},
        {"dezhban.log", 0644, 0600},
        {"kept-read-only", 0444, 0400},
    };
    for (const Case& c : cases) {
        testing::write_bytes(folder / c.name, "x");
        // Set explicitly, since the mode of a newly written file depends on the umask of whoever
        // runs the test.
        ASSERT_EQ(::chmod((folder / c.name).c_str(), c.before), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

    const DataDirResult dir = resolve_folder(folder);
    ASSERT_TRUE(dir.ok()) << dir.error;
    EXPECT_EQ(mode_of(folder), 0700u);
    for (const Case& c : cases) EXPECT_EQ(mode_of(folder / c.name), c.after) << c.name;
    EXPECT_EQ(testing::read_bytes(folder / "device_id"), "x") << "contents stay";
}

}  // namespace
}  // namespace platform
