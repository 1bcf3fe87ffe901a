// The strings file is well-formed and holds every text the scenes and levels name; all assets
// together stay within the download budget.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "asset_checks.h"
#include "platform/store/log.h"
#include "platform/strings.h"

namespace content_test {
namespace {

using nlohmann::json;

// Checks the shipped content as files, without starting the game. One test reads the strings file
// line by line under rules of its own, then hands the same text to platform::Strings and compares
// the two key counts. Another gathers the keys named in the JSON of scenes, templates and levels
// and looks them up in the loaded strings. The last adds up the asset sizes. The first two collect
// problems in a list, so one run reports them together.
const std::filesystem::path kStringsFile = content_root() / "strings.fa.txt";
const std::string kStringsName = "content/strings.fa.txt";

// Binary mode keeps the bytes as they are on disk, '\r' included. A file that cannot be opened
// gives an empty string, which the tests then refuse as an empty file or as bad JSON.
std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Whether `s` is valid UTF-8 (no stray bytes that would draw as boxes).
bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length of the sequence: 0xD8 is 11011000, its
        // top three bits are 110, so two bytes. A continuation byte (10xxxxxx) in lead position
        // gives 0.
        const size_t n = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
        // Refusing n == 0 also keeps the loop from standing still, and the length test keeps s[i +
        // k] inside the text when the last sequence is cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

// "area.name": two or more parts of lower-case letters, digits and underscores.
bool is_key(std::string_view key) {
    // True at the start and after each dot until a character arrives, so ".play", "menu..play" and
    // "menu." are refused. "menu" alone fails because it has one part.
    bool part_empty = true;
    int parts = 1;
    for (char c : key) {
        if (c == '.') {
            if (part_empty) return false;
            ++parts;
            part_empty = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            part_empty = false;
        } else {
            return false;
        }
    }
    return parts >= 2 && !part_empty;
}

// Arabic-script letters (U+0600 to U+06FF) start with the bytes D8 to DB.
bool has_persian_letters(std::string_view s) {
    for (char c : s) {
        // Plain char may be signed, and 0xD8 would then compare as negative. Continuation bytes
        // lie in 80 to BF, so in valid UTF-8 the middle of another character cannot match.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xD8 && b <= 0xDB) return true;
    }
    return false;
}

TEST(StringsFile, EveryLineIsAKeyAndAPersianTextInItsOwnSection) {
    const std::string text = read_text(kStringsFile);
    ASSERT_FALSE(text.empty()) << kStringsName << " is missing or empty";
    std::vector<std::string> problems;
    std::map<std::string, int> first_line;
    std::string section;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string at = kStringsName + ":" + std::to_string(number) + ": ";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!valid_utf8(line)) problems.push_back(at + "not valid UTF-8");
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line.front() == '#') {
            // "# area" opens the section of one area; longer comments are prose.
            const std::string name = line.size() > 2 ? line.substr(2) : "";
            // Adding ".x" lets is_key judge a bare area name: "# menu" becomes "menu.x" and opens
            // a section, while "# Texts of the menu" fails on its capital and its spaces.
            if (line.rfind("# ", 0) == 0 && is_key(name + ".x")) section = name;
            continue;
        }
        // The first " = " splits the line, so a text may itself hold another one.
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) {
            problems.push_back(at + "expected `key = text`");
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 3);
        if (!is_key(key))
            problems.push_back(at + "key \"" + key + "\" is not of the form area.name");
        // The dot in the prefix keeps "menus.play" out of the section "menu". Keys above the first
        // section heading are not held to any section.
        if (!section.empty() && key.rfind(section + ".", 0) != 0)
            problems.push_back(at + "key \"" + key + "\" sits in the section \"" + section + "\"");
        if (value.find_first_not_of(" \t") == std::string::npos)
            problems.push_back(at + "key \"" + key + "\" has no text");
        else if (!has_persian_letters(value))
            problems.push_back(at + "key \"" + key + "\": the text holds no Persian");
        if (value != "" && (value.front() == ' ' || value.back() == ' '))
            problems.push_back(at + "stray spaces around the text");
        // emplace leaves an existing entry alone, so it->second is the line where the key first
        // stood.
        if (auto [it, fresh] = first_line.emplace(key, number); !fresh)
            problems.push_back(at + "key \"" + key + "\" repeats line " +
                               std::to_string(it->second));
    }
    EXPECT_GT(first_line.size(), 50u);
    // The game's own reader takes every line, too.
    platform::Log log;
    log.set_stderr(false);
    platform::Strings strings;
    EXPECT_TRUE(strings.parse(text, kStringsName, log)) << join(log.recent());
    EXPECT_EQ(strings.size(), first_line.size());
    EXPECT_TRUE(problems.empty()) << join(problems);
}

// Every `text.key` of a scene object and every tutorial page of a level.
void collect_keys(const json& node, const std::string& path, const std::string& file,
                  std::vector<std::pair<std::string, std::string>>& out) {
    // Walks the tree depth first, building a path such as "objects[2].text.key" for the messages.
    // A key or page that is not a string is recorded as an empty key instead of being skipped, so
    // it still reaches the lookup.
    if (node.is_object()) {
        for (const auto& [name, value] : node.items()) {
            const std::string here = path.empty() ? name : path + "." + name;
            if (name == "text" && value.is_object() && value.contains("key"))
                out.emplace_back(file + ": " + here + ".key",
                                 value["key"].is_string() ? value["key"].get<std::string>() : "");
            else if (name == "Description" && value.is_array() &&
                     file.find("/levels/") != std::string::npos)
                for (size_t i = 0; i < value.size(); ++i)
                    out.emplace_back(file + ": " + here + "[" + std::to_string(i) + "]",
                                     value[i].is_string() ? value[i].get<std::string>() : "");
            else
                collect_keys(value, here, file, out);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            collect_keys(node[i], path + "[" + std::to_string(i) + "]", file, out);
    }
}

TEST(StringsFile, HoldsEveryTextTheScenesAndLevelsName) {
    platform::Log log;
    log.set_stderr(false);
    platform::Strings strings;
    strings.load(kStringsFile, log);
    std::vector<std::pair<std::string, std::string>> keys;  // where, key
    for (const char* folder : {"scenes", "templates", "levels"})
        for (const auto& entry : std::filesystem::directory_iterator(content_root() / folder)) {
            if (entry.path().extension() != ".json") continue;
            // With exceptions off, bad JSON comes back as a discarded value, so the assertion
            // below can name the file.
            const json doc = json::parse(read_text(entry.path()), nullptr, false);
            const std::string file =
                "content/" + std::string(folder) + "/" + entry.path().filename().string();
            ASSERT_FALSE(doc.is_discarded()) << file << ": not valid JSON";
            collect_keys(doc, "", file, keys);
        }
    EXPECT_GT(keys.size(), 20u);
    std::vector<std::string> problems;
    for (const auto& [where, key] : keys)
        if (!strings.has(key))
            problems.push_back(where + ": no text \"" + key + "\" in " + kStringsName);
    EXPECT_TRUE(problems.empty()) << join(problems);
}

TEST(AssetBudget, AllAssetsTogetherStayUnder40Megabytes) {
    // 41,943,040 bytes; a total exactly equal to it already fails.
    constexpr uintmax_t kBudget = 40ull * 1024 * 1024;
    uintmax_t total = 0;
    size_t files = 0;
    std::map<uintmax_t, std::string, std::greater<>> largest;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets_root())) {
        if (!entry.is_regular_file()) continue;
        total += entry.file_size();
        ++files;
        largest.emplace(entry.file_size(), entry.path().lexically_relative(source_root()).string());
        // The map runs from large to small, so the last of six entries is the smallest and goes.
        if (largest.size() > 5) largest.erase(std::prev(largest.end()));
    }
    std::string top;
    for (const auto& [size, file] : largest)
        top += "  " + file + ": " + std::to_string(size / 1024) + " KB\n";
    EXPECT_GT(files, 100u);
    EXPECT_LT(total, kBudget) << "assets/ holds " << total / (1024 * 1024)
                              << " MB; the largest files:\n"
                              << top;
}

}  // namespace
}  // namespace content_test
