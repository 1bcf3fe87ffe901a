// The device identifier: made once, kept in the data folder, replaced when its file is bad.
#include "platform/store/device_id.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

class DeviceId : public ::testing::Test {
  protected:
    DeviceId() { log_.set_stderr(false); }

    // Gives the raw bytes, line end included, so tests can compare the exact content on disk.
    std::string id_file() const { return testing::read_bytes(dir_ / "device_id"); }

    TempFolder dir_;
    Log log_;
};

// The first call makes the identifier and stores it with a line end; later calls read it back. No
// ".bad" file appears, since nothing had to be replaced.
TEST_F(DeviceId, IsMadeOnceAndKeptAcrossCalls) {
    const std::string first = device_identifier(dir_.path(), log_);
    EXPECT_TRUE(is_device_identifier(first)) << first;
    EXPECT_EQ(id_file(), first + "\n");
    EXPECT_EQ(device_identifier(dir_.path(), log_), first);
    EXPECT_EQ(device_identifier(dir_.path(), log_), first);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "device_id.bad"));
    // Only the identifier file is left: no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DeviceId, DifferentInstallsGetDifferentIdentifiers) {
    TempFolder other;
    EXPECT_NE(device_identifier(dir_.path(), log_), device_identifier(other.path(), log_));
}

// No line end, a plain one and a carriage return with one are all accepted. The returned
// identifier has none, and the file is not rewritten into the usual form.
TEST_F(DeviceId, AWellFormedFileIsUsedWithOrWithoutItsLineEnd) {
    const std::string stored = "0123456789abcdef0123456789abcdef";
    for (const std::string& text : {stored, stored + "\n", stored + "\r\n"}) {
        testing::write_bytes(dir_ / "device_id", text);
        EXPECT_EQ(device_identifier(dir_.path(), log_), stored);
        EXPECT_EQ(id_file(), text) << "a good file is left as it is";
    }
}

TEST_F(DeviceId, MalformedFileIsKeptAsideAndReplaced) {
    // Only 32 lowercase hex digits with at most one line end will do. The entry with a zero byte
    // is 16 + 1 + 15 = 32 long, so its length alone does not give it away. The length is passed
    // because construction would otherwise stop at the zero byte, and the literal is split because
    // "\0" followed by digits would be read as one octal escape.
    const std::string cases[] = {
        "",
        "\n",
        "0123456789abcdef0123456789abcde",    // 31
        "0123456789abcdef0123456789abcdef0",  // 33
        "0123456789ABCDEF0123456789ABCDEF",
        "0123456789abcdef0123456789abcdeg",
        " 0123456789abcdef0123456789abcdef",
        "0123456789abcdef0123456789abcdef\nextra",
        std::string("0123456789abcdef\0"
                    "0123456789abcde",
                    32),
        std::string(100000, 'a'),
    };
    // Each case has its own folder, so the ".bad" file compared below can only come from this
    // case.
    for (const std::string& bad : cases) {
        TempFolder dir;
        testing::write_bytes(dir / "device_id", bad);
        const std::string id = device_identifier(dir.path(), log_);
        EXPECT_TRUE(is_device_identifier(id)) << id;
        // The old content is kept byte for byte, even when it is empty or very long.
        EXPECT_EQ(testing::read_bytes(dir / "device_id.bad"), bad);
        EXPECT_EQ(testing::read_bytes(dir / "device_id"), id + "\n");
        EXPECT_EQ(device_identifier(dir.path(), log_), id) << "the replacement is kept";
    }
}

// A folder cannot be read as an identifier, so it goes aside under the same ".bad" name with its
// contents, and the freed name takes a regular file.
TEST_F(DeviceId, AFolderInThePlaceOfTheFileIsMovedAside) {
    std::filesystem::create_directories(dir_ / "device_id" / "inner");
    const std::string id = device_identifier(dir_.path(), log_);
    EXPECT_TRUE(is_device_identifier(id));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "device_id.bad" / "inner"));
    EXPECT_EQ(id_file(), id + "\n");
}

TEST_F(DeviceId, AnUnwritableFolderStillGivesAnIdentifierAndLogsAnError) {
    testing::write_bytes(dir_ / "not-a-folder", "x");
    // A file is passed where the folder should be, so nothing can be stored below it. The caller
    // still gets a well-formed identifier, and the log carries the error.
    const std::string id = device_identifier(dir_ / "not-a-folder", log_);
    EXPECT_TRUE(is_device_identifier(id));
    bool logged = false;
    for (const auto& line : log_.recent())
        logged = logged || line.find(" ERROR ") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace platform
