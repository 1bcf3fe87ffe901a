// Damage to a real store file, case by case: cut at every page boundary, a single bit flipped at
// 500 places, foreign things at its path, an older layout. In every case the store either reads
// back every key and value exactly, or tells the player; it never changes a value in silence.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <iostream>

#include "platform/store/progress_store.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// Builds one real store file, keeps its bytes in memory, then damages copies of them and opens the
// result through ProgressStore. SetUpTestSuite fills good_ once, and the tests read it without
// changing it. Byte-level cases go through told_or_intact, which writes a fresh file and lets
// told_or_intact_at sort the outcome into told_ or intact_. The other tests edit the file through
// a plain SQLite connection, or put something else at its path, and then check the notice and the
// values.
constexpr std::size_t kPage = 4096;

// The game's keys with values of the sizes a long campaign reaches.
ProgressValues campaign_values() {
    ProgressValues v = {{"Coin", 48210},      {"Gem", 312},
                        {"levelG", 12},       {"castel", 9},
                        {"levelcastel", 5},   {"PowerUp_Fire", 7},
                        {"PowerUp_Arrow", 0}, {"PowerUp_horse", 3},
                        {"LvL_Smith", 4},     {"Level_BlackSmith", 4},
                        {"Music", 1},         {"dialog", 0},
                        {"foru", 1},          {"username", 1}};
    const char* types[] = {"Arrowman",   "swordman", "spearman",
                           "shiealdman", "heavyman", "Darvenor"};
    int n = 0;
    for (const char* type : types) {
        // The increment happens here, so the two lines below use the new n. Arrowman has n = 1 and
        // gets 21, 4 and 2; heavyman has n = 5 and gets 25, 8 and 1, because 5 % 5 is 0. With the
        // 14 keys above this makes 32.
        v[std::string("Health_") + type] = 20 + ++n;
        v[std::string("power_") + type] = 3 + n;
        v[std::string("Level_") + type] = 1 + n % 5;
    }
    return v;
}

class ProgressDamage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TempFolder dir;
        Log quiet;
        quiet.set_stderr(false);
        {
            // The inner block ends the store before the bytes are read, since read_bytes takes the
            // database file alone. The rewrites of Coin run from 47911 (i = 0) to 48210 (i = 299),
            // so the last one puts the campaign value back.
            ProgressStore store = ProgressStore::open(dir / "progress.db", quiet);
            for (const auto& [key, value] : campaign_values()) store.set(key, value);
            // Many rewrites spread the rows' history over pages, as months of play do.
            for (int i = 0; i < 300; ++i) store.set("Coin", 48210 - 300 + i + 1);
        }
        good_ = new std::string(read_bytes(dir / "progress.db"));
    }
    static void TearDownTestSuite() {
        delete good_;
        good_ = nullptr;
    }

    ProgressDamage() { log_.set_stderr(false); }

    // Opens the store on `bytes` in a folder of its own; false when a value changed unannounced.
    bool told_or_intact(const std::string& bytes, const std::string& what) {
        // A folder for each case keeps companion and kept-aside files of one case from reaching
        // the next.
        TempFolder dir;
        write_bytes(dir / "progress.db", bytes);
        return told_or_intact_at(dir / "progress.db", what);
    }

    // A notice counts as told even when the values are all there; intact means no notice and no
    // difference. A silent change raises neither counter, and ADD_FAILURE lets the caller's loop
    // go on to its next case.
    bool told_or_intact_at(const std::filesystem::path& file, const std::string& what) {
        ProgressStore store = ProgressStore::open(file, log_);
        const ProgressValues expected = campaign_values();
        // The loop below asks for expected keys alone, so the size is what reveals an extra one.
        bool intact = store.size() == expected.size();
        for (const auto& [key, value] : expected) intact = intact && store.get(key) == value;
        if (store.recovery_notice()) {
            ++told_;
        } else if (intact) {
            ++intact_;
        } else {
            ADD_FAILURE() << what << ": a value changed and the player was not told";
            return false;
        }
        return true;
    }

    static std::string* good_;
    Log log_;
    // GoogleTest makes a new fixture object for each test, so both counters start at 0 there,
    // while the static good_ lasts for the suite.
    int told_ = 0;
    int intact_ = 0;
};
std::string* ProgressDamage::good_ = nullptr;

TEST_F(ProgressDamage, TheFixtureIsAWholeStoreOfSeveralPages) {
    ASSERT_GE(good_->size(), 2 * kPage);
    EXPECT_TRUE(told_or_intact(*good_, "the undamaged file"));
    // told_or_intact also returns true for a told file, so this line is what proves that a whole
    // file raises no notice.
    EXPECT_EQ(intact_, 1);
}

TEST_F(ProgressDamage, ACutAtOrBesideAnyPageBoundaryIsTold) {
    int cases = 0;
    for (std::size_t page = 0; page * kPage < good_->size(); ++page) {
        // For page 1 the cuts are at 4096, 4097 and 8191 bytes; page 0 includes the empty file.
        for (const std::size_t at : {page * kPage, page * kPage + 1, (page + 1) * kPage - 1}) {
            // A cut at or past the end would remove nothing, and the count of told files would no
            // longer match the cases.
            if (at >= good_->size()) continue;
            ++cases;
            told_or_intact(good_->substr(0, at), "cut to " + std::to_string(at) + " bytes");
        }
    }
    EXPECT_EQ(told_, cases) << "every cut file loses something, so every one is told";
    std::cout << "cuts: " << cases << " cases, " << told_ << " told\n";
}

TEST_F(ProgressDamage, NoSingleBitFlipChangesAValueInSilence) {
    constexpr int kFlips = 500;
    for (int i = 0; i < kFlips; ++i) {
        // Spreads the flips over the whole file, with i % 7 varying the alignment. For 8192 bytes,
        // i = 1 gives 16 + 1 = 17 and i = 499 gives 8175 + 2 = 8177, still inside.
        const std::size_t at = static_cast<std::size_t>(i) * good_->size() / kFlips + i % 7;
        std::string bytes = *good_;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (i % 8)));
        told_or_intact(bytes, "bit " + std::to_string(i % 8) + " of byte " + std::to_string(at));
    }
    // The sum falls short if any case changed a value in silence. Intact is allowed, as a flip can
    // land in bytes that hold no data.
    EXPECT_EQ(told_ + intact_, kFlips);
    EXPECT_GT(told_, 0);
    std::cout << "bit flips: " << kFlips << " cases, " << told_ << " told, " << intact_
              << " read back intact\n";
}

TEST_F(ProgressDamage, AFlippedValueIsDroppedAloneAndTheRestKept) {
    TempFolder dir;
    write_bytes(dir / "progress.db", *good_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    // What a flipped bit inside the value does, without the key or its check changing.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE progress SET value = 0 WHERE key = 'levelG'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        // The block closes this store before the second open, which must find the repair in the
        // file.
        ProgressStore store = ProgressStore::open(dir / "progress.db", log_);
        EXPECT_EQ(store.recovery_notice_key(), "engine.store_rows_dropped");
        EXPECT_FALSE(store.has_key("levelG"));
        EXPECT_EQ(store.get("Coin"), 48210);
        EXPECT_EQ(store.size(), campaign_values().size() - 1);
    }
    ProgressStore again = ProgressStore::open(dir / "progress.db", log_);
    EXPECT_FALSE(again.recovery_notice()) << "the damage is told once, then repaired";
    EXPECT_EQ(again.size(), campaign_values().size() - 1);
}

TEST_F(ProgressDamage, ARemovedRowIsToldThroughTheSeal) {
    TempFolder dir;
    write_bytes(dir / "progress.db", *good_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM progress WHERE key = 'Gem'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The rows that are left are unchanged, so checking them one by one cannot show the loss;
    // something covering them together must.
    ProgressStore store = ProgressStore::open(dir / "progress.db", log_);
    EXPECT_EQ(store.recovery_notice_key(), "engine.store_rows_dropped");
    EXPECT_EQ(store.get("Coin"), 48210);
}

TEST_F(ProgressDamage, ThingsThatAreNotAStoreAtItsPathAreTold) {
    TempFolder dir;
    const auto file = dir / "progress.db";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(file / "inside"); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir / "gone", file); }},
        {"a link to a folder",
         [&] {
             std::filesystem::create_directories(dir / "elsewhere");
             std::filesystem::create_symlink(dir / "elsewhere", file);
         }},
        {"a log without its database",
         [&] {
             auto wal = file;
             wal += "-wal";
             write_bytes(wal, good_->substr(0, 100));
         }},
        {"a foreign database",
         [&] {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& [what, make] : cases) {
        // Clears what the previous case left, its kept-aside file included. For a link, remove_all
        // deletes the link and not its target.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        make();
        ProgressStore store = ProgressStore::open(file, log_);
        EXPECT_TRUE(store.recovery_notice()) << what;
        EXPECT_TRUE(store.healthy()) << what << ": " << store.last_error();
    }
}

TEST_F(ProgressDamage, AVersionOneFileIsUpgradedInPlaceWithEveryValue) {
    TempFolder dir;
    const auto file = dir / "progress.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql =
        "PRAGMA journal_mode = WAL; CREATE TABLE progress (key TEXT NOT NULL PRIMARY KEY, value "
        "INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = 1;";
    // The keys are pasted into the SQL unescaped, which works because none contains a quote.
    for (const auto& [key, value] : campaign_values())
        sql += "INSERT INTO progress VALUES ('" + key + "', " + std::to_string(value) + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // The first round upgrades the file; the second shows that the upgraded file opens without a
    // notice too.
    for (int open = 0; open < 2; ++open) {
        ProgressStore store = ProgressStore::open(file, log_);
        EXPECT_FALSE(store.recovery_notice()) << "open " << open;
        EXPECT_TRUE(store.kept_aside_as().empty());
        // Opens a second store on the file while the first is still open.
        EXPECT_TRUE(told_or_intact_at(file, "the upgraded file"));
    }
    EXPECT_EQ(intact_, 2);
    // Upgraded, its rows carry their checks: a changed value is now caught.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE progress SET value = 99 WHERE key = 'Gem'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(ProgressStore::open(file, log_).recovery_notice());
}

}  // namespace
}  // namespace platform
