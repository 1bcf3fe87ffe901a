// Formatting and output of log lines.
#include "platform/store/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace platform {
namespace {

// "2025-03-01 14:05:09.123", local time.
std::string timestamp_now() {
    using namespace std::chrono;
    // Both parts come from one clock reading; two readings could straddle a second and pair the
    // old second with the new milliseconds.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Zero padding keeps the width fixed, so 7 ms becomes ".007". The 19 characters of date and
    // time plus these 4 fit in the buffer.
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
    return text;
}

// One message is one line: control characters are escaped so a message cannot fake
// further lines or garble the terminal.
void append_escaped(std::string& out, std::string_view message) {
    for (const char c : message) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the u < 0x20 test,
        // so UTF-8 text would be escaped without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            // The escape character 0x1b, which starts terminal sequences, comes out as the four
            // plain characters \x1b.
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::info:
            return "INFO";
        case LogLevel::warn:
            return "WARN";
        case LogLevel::error:
            return "ERROR";
    }
    // Reached only when level holds a value outside the enumerators above.
    return "?";
}

Log::Log(std::size_t kept_lines) : kept_lines_(kept_lines) {}

bool Log::open_file(const std::filesystem::path& path) {
    // Owner-only, like everything in the data folder: it tells what the player did and when.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
    if (f == nullptr) {
        if (fd >= 0) ::close(fd);
        warn("cannot open log file " + path.string());
        return false;
    }
    std::lock_guard lock(mutex_);
    file_.reset(f);
    return true;
}

void Log::set_stderr(bool enabled) {
    std::lock_guard lock(mutex_);
    to_stderr_ = enabled;
}

// The line is built before locking, so the mutex covers only the output. Threads logging at the
// same moment may therefore appear slightly out of time order.
void Log::write(LogLevel level, std::string_view message) {
    std::string line = timestamp_now();
    line += ' ';
    line += log_level_name(level);
    line += ' ';
    append_escaped(line, message);
    std::lock_guard lock(mutex_);
    emit_locked(line);
}

// The caller must already hold mutex_, which guards the outputs and recent_.
void Log::emit_locked(const std::string& line) {
    if (to_stderr_) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (file_) {
        // Flushed per line so the last words before a crash are on disk.
        std::fprintf(file_.get(), "%s\n", line.c_str());
        std::fflush(file_.get());
    }
    // Without this return, a limit of zero would equal the size of the empty queue and pop_front()
    // would run on nothing.
    if (kept_lines_ == 0) return;
    // Dropping the oldest line first keeps the size within the limit: with a limit of 3, the
    // fourth line pushes out the first.
    if (recent_.size() == kept_lines_) recent_.pop_front();
    recent_.push_back(line);
}

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// logging.
std::vector<std::string> Log::recent() const {
    std::lock_guard lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

}  // namespace platform
