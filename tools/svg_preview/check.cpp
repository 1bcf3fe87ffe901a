// The check command: every file of assets/manifest.json exists, stays within what the game's
// SVG reader draws, and rasterises to something visible; every rig is complete.
#include "raster.h"
#include "rig.h"
#include "tool.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Constructs the reader ignores or misreads.
std::vector<std::string> lint_svg(const std::string& text) {
    std::vector<std::string> problems;
    for (const char* bad : {"<use", "<text", "<filter", "filter=", "<style", "<image", "<mask", "<clipPath",
                            "<pattern", "rgba(", "hsl(", "<foreignObject"}) {
        if (text.find(bad) != std::string::npos) problems.push_back(std::string("uses ") + bad);
    }
    if (text.find("viewBox=") == std::string::npos) problems.push_back("no viewBox");
    // Gradients in bounding-box units must give their coordinates in percent.
    const std::regex grad("<(linearGradient|radialGradient)\\b([^>]*)>");
    const std::regex coord("\\s(x1|y1|x2|y2|cx|cy|r|fx|fy)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), grad); it != std::sregex_iterator(); ++it) {
        const std::string attrs = (*it)[2];
        if (attrs.find("userSpaceOnUse") != std::string::npos) continue;
        for (auto c = std::sregex_iterator(attrs.begin(), attrs.end(), coord); c != std::sregex_iterator(); ++c) {
            const std::string v = (*c)[2];
            if (v.empty() || v.back() != '%') problems.push_back("gradient coordinate " + std::string((*c)[1]) + "=\"" + v + "\" without %");
        }
    }
    return problems;
}

// Share of pixels with some opacity.
double coverage(SDL_Surface* s) {
    SDL_LockSurface(s);
    size_t lit = 0;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) lit += row[x * 4 + 3] > 8;
    }
    SDL_UnlockSurface(s);
    const double area = static_cast<double>(s->w) * s->h;
    return area > 0 ? static_cast<double>(lit) / area : 0;
}

struct Checker {
    fs::path root;
    int errors = 0, warnings = 0, files = 0;
    std::set<std::string> referenced;

    void error(const std::string& m) { std::printf("ERROR %s\n", m.c_str()); ++errors; }
    void warn(const std::string& m) { std::printf("warn  %s\n", m.c_str()); ++warnings; }

    // Checks one image; expected_aspect > 0 compares it with the drawn width/height.
    void image(const std::string& rel, int w, int h, double expected_aspect = 0) {
        referenced.insert(rel);
        const fs::path p = root / rel;
        if (!fs::exists(p)) return error(rel + ": missing");
        ++files;
        if (p.extension() == ".svg") {
            for (const auto& prob : lint_svg(read_text(p))) error(rel + ": " + prob);
            if (expected_aspect > 0) {
                auto [nw, nh] = svg_natural_size(p.string());
                if (nw <= 0 || nh <= 0) error(rel + ": no width/height");
                else if (std::abs(nw / nh - expected_aspect) / expected_aspect > 0.03)
                    warn(rel + ": drawn aspect " + std::to_string(expected_aspect) + " differs from the file's " + std::to_string(nw / nh));
            }
        }
        std::string err;
        SurfacePtr s = load_image(p.string(), w, h, err);
        if (!s) return error(rel + ": " + err);
        if (coverage(s.get()) < 0.002) error(rel + ": draws nothing visible");
    }

    void rig(const std::string& id, const json& entry) {
        const std::string rel = entry.value("file", std::string());
        referenced.insert(rel);
        std::vector<std::string> problems;
        auto r = load_rig((root / rel).string(), problems);
        for (const auto& p : problems) error(p);
        if (!r) return;
        const json wanted = entry.value("animations", json::array());
        for (const auto& a : wanted) {
            const std::string name = a.get<std::string>();
            if (!r->animations.count(name)) error(rel + ": animation \"" + name + "\" missing");
        }
        std::set<std::string> images;
        for (const Part& p : r->parts) {
            image(p.image, std::max(8, int(p.width * 100)), std::max(8, int(p.height * 100)), p.width / p.height);
            images.insert(p.image);
        }
        for (const auto& [aname, anim] : r->animations) {
            for (const auto& [pname, tracks] : anim.parts)
                for (const Key& k : tracks.image)
                    if (!images.count(k.image)) {
                        image(k.image, 100, 100);
                        images.insert(k.image);
                    }
        }
        std::printf("rig   %-14s %2zu bones %2zu parts, animations:", id.c_str(), r->bones.size(), r->parts.size());
        for (const auto& [aname, anim] : r->animations) std::printf(" %s(%.2fs)", aname.c_str(), anim.duration);
        std::printf("\n");
    }
};

uintmax_t folder_bytes(const fs::path& p, const std::set<std::string>& skip) {
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(p)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), p).string();
        const std::string top = rel.substr(0, rel.find('/'));
        if (!skip.count(top)) total += e.file_size();
    }
    return total;
}

}  // namespace

int check_assets(const std::string& assets_dir) {
    Checker c;
    c.root = assets_dir;
    std::ifstream in(c.root / "manifest.json");
    json manifest = json::parse(in, nullptr, false);
    if (manifest.is_discarded()) {
        std::printf("ERROR manifest.json missing or not valid JSON\n");
        return 1;
    }
    for (const auto& [group, entries] : manifest["groups"].items()) {
        for (const auto& [id, entry] : entries.items()) {
            if (group == "rigs") {
                c.rig(id, entry);
                continue;
            }
            const auto size = entry.value("size", std::vector<int>{0, 0});
            c.image(entry.value("file", std::string()), size.at(0), size.at(1));
        }
    }
    // Every picture in the art folders is used by the manifest or a rig.
    for (const auto& e : fs::recursive_directory_iterator(c.root)) {
        const std::string rel = fs::relative(e.path(), c.root).string();
        if (e.path().extension() != ".svg" || rel.rfind("showcase/", 0) == 0) continue;
        if (!c.referenced.count(rel)) c.warn(rel + ": not referenced by the manifest or a rig");
    }
    const double art_mb = folder_bytes(c.root, {"sounds", "showcase"}) / 1048576.0;
    const double all_mb = folder_bytes(c.root, {}) / 1048576.0;
    std::printf("%d files checked, %d errors, %d warnings; art %.2f MB, all assets %.2f MB\n", c.files, c.errors,
                c.warnings, art_mb, all_mb);
    return c.errors ? 1 : 0;
}

}  // namespace preview
