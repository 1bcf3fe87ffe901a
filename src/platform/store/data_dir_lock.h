// One copy of the game per data folder: an exclusive lock on a file in the folder, held for
// the life of the process and let go by the system however the process ends.
//
//     platform::DataDirLock lock = platform::DataDirLock::take(dir);
//     if (lock.refuses()) say_why_and_exit(lock.state(), lock.error());
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class DataDirLock {
  public:
    enum class State {
        Held,           // this process alone uses the folder
        HeldElsewhere,  // another process holds the folder
        Unavailable,    // the lock could not be taken (a read-only folder, a folder in its place)
    };

    // The lock file is "<dir>/dezhban.lock"; it holds the holder's process id, for people.
    [[nodiscard]] static DataDirLock take(const std::filesystem::path& dir);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    State state() const { return state_; }
    // Whether this process must leave the folder alone. A lock that cannot be taken refuses as
    // a held one does: without it nothing stops a second copy writing over this one's progress.
    bool refuses() const { return state_ != State::Held; }
    // Why the state is not Held; empty when it is.
    const std::string& error() const { return error_; }

  private:
    DataDirLock() = default;
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string error_;
};

}  // namespace platform
