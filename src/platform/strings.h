// The player-facing texts, all Persian, from one strings file of `key = text` lines.
//
//   # battle
//   battle.loading = لطفا صبر کنید
//
// Blank lines and lines starting with '#' are skipped; "\n" in a text is a line break.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class Log;

class Strings {
  public:
    // False (with a log line naming the file and line) when the file is missing or a line is
    // malformed; the good lines are kept either way.
    bool load(const std::filesystem::path& file, Log& log);
    bool parse(std::string_view text, std::string_view source, Log& log);
    // The text for a key; a missing key is logged once and reads as the key itself.
    const std::string& get(std::string_view key) const;
    bool has(std::string_view key) const { return texts_.count(std::string(key)) != 0; }
    size_t size() const { return texts_.size(); }
    const std::map<std::string, std::string, std::less<>>& all() const { return texts_; }

  private:
    std::map<std::string, std::string, std::less<>> texts_;
    mutable std::map<std::string, std::string, std::less<>> missing_;
    Log* log_ = nullptr;
};

// `text` with every `mark` ("{level}") replaced by `value`.
std::string fill_in(std::string text, std::string_view mark, std::string_view value);

}  // namespace platform
