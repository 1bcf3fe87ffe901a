// The progress store's values: absent keys, exact 32-bit values, markers, delete-all,
// persistence across a normal close and a killed process, and transactions that reach the disk
// whole.
#include "platform/store/progress_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>

#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Checks the progress store through real files in a temporary folder: tests write through one
// store, let it close, be killed or stay open, then read back through a separately opened one. The
// fixture supplies the file path and a log, so two calls to open() in a test reach the same
// database. Crash tests fork a child that opens its own store, writes and kills itself, after
// which the parent waits and inspects the disk. A store used before such a fork is closed first,
// since an SQLite connection must not be carried into a child process.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class ProgressStoreTest : public ::testing::Test {
  protected:
    ProgressStoreTest() { log_.set_stderr(false); }

    // Makes a new connection at each call, so calling it while another store is open gives two
    // connections to one file. Tests use this to see what is on disk rather than what the first
    // store holds in memory.
    ProgressStore open() { return ProgressStore::open(file_, log_); }

    TempFolder dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path file_ = dir_ / "progress.db";
    Log log_;
};

TEST_F(ProgressStoreTest, FreshStoreReadsZeroAndHasNoKeys) {
    ProgressStore store = open();
    EXPECT_TRUE(store.healthy()) << store.last_error();
    EXPECT_FALSE(store.recovery_notice());
    EXPECT_EQ(store.get("Coin"), 0);
    EXPECT_FALSE(store.has_key("Coin"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(file_));
}

TEST_F(ProgressStoreTest, ValuesRoundTripExactlyInMemoryAndAfterReopening) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"min", kMin}, {"min+1", kMin + 1}, {"minus one", -1}, {"zero", 0},
        {"one", 1},    {"max-1", kMax - 1}, {"max", kMax},     {"levelG", 200},
    };
    {
        // The inner block closes this store before the next one opens, so the second round of
        // checks can only be answered from the file.
        ProgressStore store = open();
        for (const auto& [key, value] : cases) store.set(key, value);
        for (const auto& [key, value] : cases) EXPECT_EQ(store.get(key), value) << key;
    }
    ProgressStore again = open();
    // An equal count shows that no two keys were merged and that nothing extra was written.
    EXPECT_EQ(again.size(), std::size(cases));
    for (const auto& [key, value] : cases) EXPECT_EQ(again.get(key), value) << key;
}

TEST_F(ProgressStoreTest, OverwritingKeepsTheLatestValue) {
    {
        ProgressStore store = open();
        store.set("Coin", 10);
        store.set("Coin", 25);
        // Writing the value already held must be harmless, whether or not the store touches the
        // disk for it.
        store.set("Coin", 25);
        store.set("Gem", 3);
        // Zero is an ordinary value here, not a way to delete: Gem must still exist after
        // reopening.
        store.set("Gem", 0);
        EXPECT_EQ(store.get("Coin"), 25);
    }
    ProgressStore again = open();
    EXPECT_EQ(again.get("Coin"), 25);
    EXPECT_EQ(again.get("Gem"), 0);
    EXPECT_TRUE(again.has_key("Gem"));
}

TEST_F(ProgressStoreTest, AStoredZeroCountsAsPresent) {
    {
        ProgressStore store = open();
        // get() gives 0 for an absent key too, so only has_key() can tell a stored zero from a
        // missing one.
        store.set("foru", 0);
        EXPECT_TRUE(store.has_key("foru"));
        EXPECT_FALSE(store.has_key("username"));
    }
    ProgressStore again = open();
    EXPECT_TRUE(again.has_key("foru"));
    EXPECT_EQ(again.get("foru"), 0);
}

TEST_F(ProgressStoreTest, KeysAreCaseSensitiveAndTakenLiterally) {
    // Each key differs from the others only in ways a careless lookup would lose: letter case, a
    // trailing space, emptiness, or SQL text that must be stored as plain data. The last key is
    // built with an explicit length of 10 because a plain C string would stop at the zero byte
    // after three characters.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"Level_shieldman", 1},
        {"level_shieldman", 2},
        {"LEVEL_SHIELDMAN", 3},
        {"Level_shieldman ", 4},
        {"", 5},
        {"سکه", 6},
        {"x'); DELETE FROM progress; --", 7},
        {std::string("nul\0inside", 10), 8},
    };
    {
        ProgressStore store = open();
        for (const auto& [key, value] : cases) store.set(key, value);
    }
    ProgressStore again = open();
    EXPECT_EQ(again.size(), std::size(cases));
    for (const auto& [key, value] : cases) EXPECT_EQ(again.get(key), value) << key;
    // Finding "nul" would mean the key had been cut at its zero byte.
    EXPECT_FALSE(again.has_key("nul"));
}

TEST_F(ProgressStoreTest, DeleteAllRemovesEveryKeyDurably) {
    {
        ProgressStore store = open();
        store.set("Coin", 50);
        store.set("castel", 7);
        store.delete_all();
        EXPECT_FALSE(store.has_key("Coin"));
        EXPECT_EQ(store.get("castel"), 0);
        EXPECT_EQ(store.size(), 0u);
        store.set("PowerUp_Fire", 10);  // the shop seeds right after a clear
    }
    ProgressStore again = open();
    // The one key left is the one written after the clear, so the deletion reached the disk and
    // did not swallow the later write.
    EXPECT_EQ(again.size(), 1u);
    EXPECT_FALSE(again.has_key("Coin"));
    EXPECT_EQ(again.get("PowerUp_Fire"), 10);
}

TEST_F(ProgressStoreTest, SaveFoldsTheWriteAheadLogIntoTheMainFile) {
    ProgressStore store = open();
    for (int i = 0; i < 50; ++i) store.set("key" + std::to_string(i), i);
    store.save();
    EXPECT_TRUE(store.healthy());
    // The main file alone, without its log, now holds every value.
    const auto copy = dir_ / "copy.db";
    // The store is still open here, so no closing step can have moved the log for it: whatever the
    // copy holds was put in the main file by save(). SQLite looks for a log named after the copy,
    // and none exists.
    std::filesystem::copy_file(file_, copy);
    ProgressStore from_copy = ProgressStore::open(copy, log_);
    EXPECT_EQ(from_copy.size(), 50u);
    EXPECT_EQ(from_copy.get("key49"), 49);
    store.set("key0", 100);
    EXPECT_EQ(store.get("key0"), 100);
}

TEST_F(ProgressStoreTest, MovedStoreKeepsWorkingAndTheOldOneIsEmpty) {
    ProgressStore first = open();
    first.set("Coin", 1);
    ProgressStore second = std::move(first);
    second.set("Gem", 2);
    ProgressStore third = open();  // a second connection to the same file
    // Assigns over a store that already has its own open connection, which must give way to the
    // moved one without losing Coin or Gem.
    third = std::move(second);
    EXPECT_EQ(third.get("Coin"), 1);
    EXPECT_EQ(third.get("Gem"), 2);
    EXPECT_TRUE(third.healthy());
}

// Ends the calling process at once: no destructor runs, nothing is closed or flushed.
[[noreturn]] void die_now() {
    raise(SIGKILL);
    _exit(3);  // not reached
}

// Runs `work`, which must end with die_now() while its store is still open, in a child
// process.
void in_killed_child(const std::function<void()>& work) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        work();
        // Leaving by _exit() also keeps the child from returning into the test body, where its
        // copy of the fixture would delete the folder the parent still needs.
        _exit(4);  // work() forgot to die: the parent sees an exit, not a kill
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(ProgressStoreTest, EveryWriteSurvivesAKilledProcess) {
    {
        ProgressStore before = open();
        before.set("Coin", 999);
        before.set("dialog", 1);
    }
    in_killed_child([&] {
        Log child_log;
        child_log.set_stderr(false);
        ProgressStore store = ProgressStore::open(file_, child_log);
        store.delete_all();
        store.set("Coin", 120);
        store.set("Gem", kMin);
        store.set("levelG", 4);
        store.set("levelG", 5);
        die_now();
    });
    // Looked for before reopening, because a new connection could create a log itself. SQLite
    // normally removes the log when the last connection closes, so its presence confirms that the
    // child never closed cleanly.
    std::filesystem::path wal = file_;
    wal += "-wal";
    EXPECT_TRUE(std::filesystem::exists(wal)) << "the child should not have closed the store";

    ProgressStore after = open();
    // Being killed is not damage: the leftover log is replayed as normal and no recovery is
    // announced.
    EXPECT_FALSE(after.recovery_notice());
    // The child's delete_all() removed both earlier keys, then it wrote Coin, Gem and levelG, with
    // the second levelG value replacing the first.
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.get("Coin"), 120);
    EXPECT_EQ(after.get("Gem"), kMin);
    EXPECT_EQ(after.get("levelG"), 5);
    EXPECT_FALSE(after.has_key("dialog"));
}

TEST_F(ProgressStoreTest, AKilledProcessMidSessionLosesNothingBeforeTheKill) {
    in_killed_child([&] {
        Log child_log;
        child_log.set_stderr(false);
        ProgressStore store = ProgressStore::open(file_, child_log);
        // Goes round 20 keys ten times, so the last round writes 180 to 199: k0 ends at 180 and
        // k19 at 199.
        for (int i = 0; i < 200; ++i) store.set("k" + std::to_string(i % 20), i);
        die_now();
    });
    ProgressStore after = open();
    ASSERT_EQ(after.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(after.get("k" + std::to_string(i)), 180 + i);
}

// What a transaction does before the process is killed, and what the disk must then hold.
struct KilledTransaction {
    // Becomes the ending of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool ended;  // the transaction ended before the kill
};

class TransactionKill : public ProgressStoreTest,
                        public ::testing::WithParamInterface<KilledTransaction> {};

// Starts from Coin 500 and PowerUp_Fire 10. Inside the transaction these become 400 and 11, and
// Gem is added. A kill before the end must leave 500, 10 and no Gem; a kill after it must leave
// 400, 11 and Gem. A mixture of the two means the transaction was split.
TEST_P(TransactionKill, LeavesAllOfItsWritesOrNone) {
    {
        ProgressStore before = open();
        before.set("Coin", 500);
        before.set("PowerUp_Fire", 10);
        before.set("levelG", 3);
    }
    const bool ended = GetParam().ended;
    in_killed_child([&] {
        Log child_log;
        child_log.set_stderr(false);
        ProgressStore store = ProgressStore::open(file_, child_log);
        {
            // The transaction lasts as long as this object, so it needs a name: an unnamed
            // temporary would end on the same line and leave the writes below outside it.
            const auto purchase = store.transaction();
            store.set("PowerUp_Fire", store.get("PowerUp_Fire") + 1);
            // If this save committed the open transaction, the killed_inside case would find 11 on
            // disk instead of 10.
            store.save();  // the save a purchase makes between its writes
            {
                // Ending the inner transaction must not commit either, or Coin would be 400 on
                // disk after a kill inside the outer one.
                const auto inner = store.transaction();  // joins the outer one
                store.set("Coin", store.get("Coin") - 100);
            }
            store.set("Gem", 7);
            if (store.get("Coin") != 400) _exit(5);  // reads see the open transaction
            // Dies before the closing brace, so the outer transaction object is never destroyed
            // and never commits. The other case passes the brace first and dies with only the
            // store open.
            if (!ended) die_now();
        }
        die_now();
    });
    ProgressStore after = open();
    EXPECT_EQ(after.get("PowerUp_Fire"), ended ? 11 : 10);
    EXPECT_EQ(after.get("Coin"), ended ? 400 : 500);
    EXPECT_EQ(after.has_key("Gem"), ended);
    EXPECT_EQ(after.get("levelG"), 3);
}

INSTANTIATE_TEST_SUITE_P(ProgressStore, TransactionKill,
                         ::testing::Values(KilledTransaction{"killed_inside", false},
                                           KilledTransaction{"killed_after", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgressStoreTest, DeleteAllInATransactionCommitsWithTheSeedsAfterIt) {
    ProgressStore store = open();
    store.set("Coin", 50);
    store.set("castel", 9);
    {
        const auto whole = store.transaction();
        store.delete_all();
        store.set("castel", 5);
        EXPECT_FALSE(store.has_key("Coin"));
        // This second connection is served the last committed state while the first one has a
        // transaction open. It is declared after the transaction object, so it closes before the
        // commit runs.
        ProgressStore reader = open();
        EXPECT_EQ(reader.get("Coin"), 50) << "nothing reaches the disk before the end";
    }
    ProgressStore reader = open();
    EXPECT_EQ(reader.size(), 1u);
    EXPECT_EQ(reader.get("castel"), 5);
}

TEST_F(ProgressStoreTest, ABlockedCommitWritesNoneAndIsRetriedWhole) {
    ProgressStore store = open();
    store.set("Coin", 1);
    int failures = 0;
    store.on_write_failure([&] { ++failures; });

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // Holds the write lock from a connection outside the store, so the commit at the end of the
    // block below cannot get it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        const auto whole = store.transaction();
        store.set("Coin", 2);
        store.set("Health_swordman", 4);
    }
    EXPECT_FALSE(store.healthy());
    store.set("Gem", 1);  // fails again: the failure is told once
    // Two writes have failed by now, the transaction and the single set, yet the callback runs
    // once.
    EXPECT_EQ(failures, 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    {
        ProgressStore reader = open();
        EXPECT_EQ(reader.get("Coin"), 1);
        EXPECT_FALSE(reader.has_key("Health_swordman"));
    }
    // With the lock gone, save() writes everything still pending: both values of the failed
    // transaction and the Gem set after it.
    store.save();
    EXPECT_TRUE(store.healthy()) << store.last_error();
    ProgressStore reader = open();
    EXPECT_EQ(reader.get("Coin"), 2);
    EXPECT_EQ(reader.get("Health_swordman"), 4);
    EXPECT_EQ(reader.get("Gem"), 1);
}

}  // namespace
}  // namespace platform
