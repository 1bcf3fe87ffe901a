// POSIX implementation of the store's file helpers.
#include "platform/store/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// The reason comes from errno, so call this straight after the failed call, before another one can
// change it.
std::string errno_text(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        // A write may take only part of the data: if 4 of 10 bytes go out, the next pass offers
        // the remaining 6. An interrupted call wrote nothing and is retried as it was.
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes a rename inside `folder` durable; failure only weakens durability, so it is ignored.
void sync_folder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string local_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

bool path_exists(const std::filesystem::path& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as present. A lookup
    // that fails gives false instead of throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view contents) {
    std::filesystem::path temp = target;
    // Staying in the target's folder keeps the rename within one file system, and the process id
    // separates processes writing the same target.
    temp += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno_text("cannot create", temp);
    // The contents are synced before the rename, or a crash could leave the target's name on data
    // that never reached the disk.
    const bool written = write_all(fd, contents) && ::fsync(fd) == 0;
    // The message is built before close, which may overwrite errno. The descriptor is closed
    // either way, and the first error wins.
    std::string error = written ? std::string() : errno_text("cannot write", temp);
    if (::close(fd) != 0 && error.empty()) error = errno_text("cannot close", temp);
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno_text("cannot rename over", target);
    }
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    sync_folder(target.parent_path());
    return std::nullopt;
}

std::filesystem::path unused_aside_name(const std::filesystem::path& file, std::string_view tag,
                                        std::span<const std::string_view> companion_suffixes) {
    const std::string base = file.string() + "." + std::string(tag) + "-" + local_stamp();
    // The stamp is taken once, so later attempts differ only in their ending:
    // "x.bad-20250301-140509", then "x.bad-20250301-140509-2".
    for (int attempt = 1;; ++attempt) {
        std::string name = base;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        bool taken = path_exists(name);
        for (const std::string_view suffix : companion_suffixes) {
            taken = taken || path_exists(name + std::string(suffix));
        }
        if (!taken) return name;
    }
}

}  // namespace platform
