// The battle content's version for daily records: a hash of what a battle reads, and the rules.
#include "daily/content_version.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace daily {

namespace {

// Folds the rules number, the level scene and the templates into one 32-bit FNV-1a value, in a
// fixed order because order changes the result. A file that cannot be opened ends the work with 0.
void mix(uint32_t& h, const std::string& bytes) {
    for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
}

bool mix_file(uint32_t& h, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    mix(h, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return true;
}

}  // namespace

uint32_t content_version(const std::filesystem::path& content_dir) {
    uint32_t h = 2166136261u;
    mix(h, std::to_string(kRulesVersion));
    if (!mix_file(h, content_dir / "scenes" / "level.json")) return 0;
    std::error_code ec;
    std::vector<std::filesystem::path> templates;
    for (const auto& entry : std::filesystem::directory_iterator(content_dir / "templates", ec))
        if (entry.is_regular_file()) templates.push_back(entry.path());
    // Directory iteration has no specified order, so without the sort the same content could give
    // different versions on two machines.
    std::sort(templates.begin(), templates.end());
    for (const auto& file : templates) {
        // The name goes in too, so renaming a template changes the version even when its content
        // stays the same.
        mix(h, file.filename().string());
        if (!mix_file(h, file)) return 0;
    }
    // 0 is reserved for unreadable content, so a hash that really comes out as 0 is reported as 1.
    return h == 0 ? 1 : h;
}

}  // namespace daily
