// The data folder's lock, on flock(2): an open file description holds it, so a second
// take() fails even inside the same process, and a killed process leaves no stale lock.
#include "platform/store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

// Takes an exclusive lock on a file in the data folder without waiting, and returns an object that
// owns the open descriptor. The lock lasts as long as that descriptor: moving the object hands it
// on, and destroying the owner closes it.
DataDirLock DataDirLock::take(const std::filesystem::path& dir) {
    DataDirLock lock;
    const std::filesystem::path file = dir / "dezhban.lock";
    // O_CLOEXEC keeps a program started through exec from inheriting the descriptor and holding
    // the lock after the game ends.
    lock.fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock.fd_ < 0) {
        lock.error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return lock;
    }
    int result;
    do {
        result = ::flock(lock.fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool busy = errno == EWOULDBLOCK;
        lock.error_ = (busy ? "another copy of the game uses " : "cannot lock ") + dir.string();
        if (!busy) lock.error_ += std::string(": ") + std::strerror(errno);
        lock.state_ = busy ? State::HeldElsewhere : State::Unavailable;
        ::close(lock.fd_);
        lock.fd_ = -1;
        return lock;
    }
    lock.state_ = State::Held;
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a failed attempt leaves the holder's number intact.
    // Truncating first stops a shorter number from leaving old digits behind; a failed write does
    // not affect the lock.
    if (::ftruncate(lock.fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(lock.fd_, pid.data(), pid.size());
    }
    return lock;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Unavailable)),
      error_(std::move(other.error_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far must be released here, or its descriptor would leak and keep that
        // folder locked.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
        error_ = std::move(other.error_);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
