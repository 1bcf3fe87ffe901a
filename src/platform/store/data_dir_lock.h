// One copy of the game per data folder: an exclusive lock on a file in the folder, held for
// the life of the process and let go by the system however the process ends.
//
//     platform::DataDirLock lock = platform::DataDirLock::take(dir);
//     if (lock.state() == platform::DataDirLock::State::HeldElsewhere) say_so_and_exit();
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class DataDirLock {
  public:
    enum class State {
        Held,           // this process alone uses the folder
        HeldElsewhere,  // another process holds the folder
        Unavailable,    // no lock file could be made (a read-only folder): nothing to share
    };

    // The lock file is "<dir>/dezhban.lock"; it holds the holder's process id, for people.
    [[nodiscard]] static DataDirLock take(const std::filesystem::path& dir);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    State state() const { return state_; }
    // Why the state is not Held; empty when it is.
    const std::string& error() const { return error_; }

  private:
    DataDirLock() = default;
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string error_;
};

}  // namespace platform
