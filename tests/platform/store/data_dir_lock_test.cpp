// One copy of the game per data folder: the folder's lock is exclusive, across processes and
// inside one, and a killed holder leaves it free.
#include "platform/store/data_dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace platform {
namespace {

using State = DataDirLock::State;
using testing::TempFolder;

// The second request comes from the same process while the first lock is still alive, so the lock
// has to exclude other takers within a process too.
TEST(DataDirLock, IsHeldByOneTakerAtATimeAndFreeOnceLetGo) {
    TempFolder dir;
    {
        DataDirLock first = DataDirLock::take(dir.path());
        ASSERT_EQ(first.state(), State::Held) << first.error();
        DataDirLock second = DataDirLock::take(dir.path());
        EXPECT_EQ(second.state(), State::HeldElsewhere);
        EXPECT_NE(second.error().find(dir.path().string()), std::string::npos);
        TempFolder other;
        EXPECT_EQ(DataDirLock::take(other.path()).state(), State::Held) << "folders are apart";
    }
    // Both lock objects went out of scope with the block above, which must leave the folder free
    // to take again.
    EXPECT_EQ(DataDirLock::take(dir.path()).state(), State::Held);
}

TEST(DataDirLock, AnotherProcessHoldsItUntilItIsKilled) {
    TempFolder dir;
    // The child reports over this pipe once it has tried for the lock. Without that the parent
    // could ask first and take the lock itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataDirLock lock = DataDirLock::take(dir.path());
        const char held = lock.state() == State::Held ? 'y' : 'n';
        // Leaving through _exit skips the destructors and exit handlers the child inherited from
        // the test runner.
        if (write(ready[1], &held, 1) != 1) _exit(2);
        pause();  // until killed
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(DataDirLock::take(dir.path()).state(), State::HeldElsewhere);

    // SIGKILL cannot be caught, so the child's lock object never gets to release anything and the
    // system has to free the lock.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; asking straight after kill could still find the lock
    // held.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(DataDirLock::take(dir.path()).state(), State::Held);
    close(ready[0]);
    close(ready[1]);
}

TEST(DataDirLock, AFolderWithoutRoomForTheLockIsUnavailableNotHeldElsewhere) {
    TempFolder dir;
    testing::write_bytes(dir / "a-file", "x");
    // The path given as the data folder is a plain file, so no lock can be made inside it. That
    // must not be reported as another copy running.
    DataDirLock lock = DataDirLock::take(dir / "a-file");
    EXPECT_EQ(lock.state(), State::Unavailable);
    EXPECT_FALSE(lock.error().empty());
}

}  // namespace
}  // namespace platform
