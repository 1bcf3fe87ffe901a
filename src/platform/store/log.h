// The engine's log: timestamped, levelled lines to standard error and an optional file,
// with the latest lines kept in memory so tests and a debug overlay can read them back.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { info, warn, error };

class Log {
  public:
    // Keeps the last `kept_lines` lines for recent().
    explicit Log(std::size_t kept_lines = 256);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends every later line to `path` as well. False (with a warning line) when the file
    // cannot be opened; an earlier file, if any, stays in use then.
    bool open_file(const std::filesystem::path& path);
    void set_stderr(bool enabled);

    void info(std::string_view message) { write(LogLevel::info, message); }
    void warn(std::string_view message) { write(LogLevel::warn, message); }
    void error(std::string_view message) { write(LogLevel::error, message); }
    void write(LogLevel level, std::string_view message);

    // The last lines written, oldest first, exactly as they went out.
    std::vector<std::string> recent() const;

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void emit_locked(const std::string& line);

    mutable std::mutex mutex_;  // network callbacks may log from their own thread
    std::size_t kept_lines_;
    std::deque<std::string> recent_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool to_stderr_ = true;
};

// "INFO", "WARN" or "ERROR".
std::string_view log_level_name(LogLevel level);

}  // namespace platform
