// Reading the strings file (content/strings.fa.txt) and looking texts up by key.
#include "platform/strings.h"

#include <fstream>
#include <sstream>

#include "platform/store/log.h"

namespace platform {

namespace {

// Turns lines of `key = text` into a map and answers lookups from it. A file is read whole and
// goes through the same parser as in-memory text, which trims each line, skips blanks and
// comments, and decodes line breaks. Loading also keeps a pointer to the log for later lookups, so
// the log must outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only backslash plus n is decoded; any other backslash, a final one included, stays as
        // written.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

bool Strings::load(const std::filesystem::path& file, Log& log) {
    log_ = &log;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.error("strings file " + file.string() + " could not be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), file.string(), log);
}

bool Strings::parse(std::string_view text, std::string_view source, Log& log) {
    log_ = &log;
    bool ok = true;
    int line_no = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // Without the npos case, npos + 1 would wrap to 0 and the last line would be parsed
        // forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_no;
        if (line.empty() || line.front() == '#') continue;
        // The first '=' splits, so "a = b = c" gives key "a" and text "b = c".
        size_t eq = line.find('=');
        std::string_view key =
            eq == std::string_view::npos ? std::string_view{} : trim(line.substr(0, eq));
        if (key.empty()) {
            log.error(std::string(source) + ":" + std::to_string(line_no) +
                      ": expected `key = text`");
            ok = false;
            continue;
        }
        // A repeated key takes the later text, also across calls, since nothing clears the map.
        texts_[std::string(key)] = unescape(trim(line.substr(eq + 1)));
    }
    return ok;
}

const std::string& Strings::get(std::string_view key) const {
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    auto [it, fresh] = missing_.try_emplace(std::string(key), std::string(key));
    if (fresh && log_) log_->warn("no text for key " + std::string(key));
    return it->second;
}

std::string fill_in(std::string text, std::string_view mark, std::string_view value) {
    if (mark.empty()) return text;
    // Searching resumes past the inserted value, so a value containing the mark is not expanded
    // again.
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

}  // namespace platform
