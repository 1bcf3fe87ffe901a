// The check command: every rig under assets/rigs loads with the game's reader and holds the
// animations the game plays; every SVG stays within what the game's reader draws and shows
// something.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "raster.h"
#include "rig.h"
#include "tool.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into a string through the stream buffer. A file that can't be opened is not
// reported here and gives empty text.
std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Constructs the reader ignores or misreads.
std::vector<std::string> lint_svg(const std::string& text) {
    // Every finding is collected rather than stopping at the first, so one run lists all that has
    // to change in a picture. An empty list means no finding.
    std::vector<std::string> problems;
    // This is a plain substring search, not XML parsing, so "<text" also matches "<textPath". Each
    // construct is reported once however often it occurs.
    for (const char* bad : {"<use", "<text", "<filter", "filter=", "<style", "<image", "<mask",
                            "<clipPath", "<pattern", "rgba(", "hsl(", "<foreignObject"}) {
        if (text.find(bad) != std::string::npos) problems.push_back(std::string("uses ") + bad);
    }
    if (text.find("viewBox=") == std::string::npos) problems.push_back("no viewBox");
    // Gradients in bounding-box units must give their coordinates in percent.
    const std::regex grad("<(linearGradient|radialGradient)\\b([^>]*)>");
    // The leading \s makes the name start a new attribute, so "r" can't match the tail of a longer
    // name. Only double-quoted values are seen.
    const std::regex coord("\\s(x1|y1|x2|y2|cx|cy|r|fx|fy)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), grad);
         it != std::sregex_iterator(); ++it) {
        // A named copy is needed because the inner iterators point into this string while they
        // run.
        const std::string attrs = (*it)[2];
        // User-space gradients take plain numbers, so the percent rule doesn't apply to them.
        if (attrs.find("userSpaceOnUse") != std::string::npos) continue;
        for (auto c = std::sregex_iterator(attrs.begin(), attrs.end(), coord);
             c != std::sregex_iterator(); ++c) {
            const std::string v = (*c)[2];
            // "50%" passes, while "0.5" and an empty value are reported. A coordinate left out
            // altogether is not.
            if (v.empty() || v.back() != '%')
                problems.push_back("gradient coordinate " + std::string((*c)[1]) + "=\"" + v +
                                   "\" without %");
        }
    }
    return problems;
}

// Share of pixels with some opacity.
double coverage(SDL_Surface* s) {
    // The pixels may be read only between lock and unlock. The loop takes four bytes per pixel
    // with alpha in the last one, so the surface must have that layout.
    SDL_LockSurface(s);
    size_t lit = 0;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, since a row may be padded beyond its visible pixels.
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        // Alpha of 8 or less counts as empty, so a nearly invisible haze doesn't pass for a
        // drawing.
        for (int x = 0; x < s->w; ++x) lit += row[x * 4 + 3] > 8;
    }
    SDL_UnlockSurface(s);
    const double area = static_cast<double>(s->w) * s->h;
    return area > 0 ? static_cast<double>(lit) / area : 0;
}

// Declared ahead because Checker::rig calls it; the table is further down.
std::vector<std::string> required_animations(const std::string& file);

// Gathers the results of a whole run. Errors decide the exit code, while warnings are only printed
// and counted.
struct Checker {
    fs::path root;
    int errors = 0, warnings = 0, files = 0;
    // Image paths relative to root that have been through image(). The swapped-image loop and the
    // final pass over all pictures consult it to skip what is already checked.
    std::set<std::string> referenced;

    void error(const std::string& m) {
        std::printf("ERROR %s\n", m.c_str());
        ++errors;
    }
    void warn(const std::string& m) {
        std::printf("warn  %s\n", m.c_str());
        ++warnings;
    }

    // Checks one image; expected_aspect > 0 compares it with the drawn width/height.
    void image(const std::string& rel, int w, int h, double expected_aspect = 0) {
        // Recorded before the existence test, so a missing swapped image is reported once even if
        // several rigs name it.
        referenced.insert(rel);
        const fs::path p = root / rel;
        if (!fs::exists(p)) return error(rel + ": missing");
        ++files;
        if (p.extension() == ".svg") {
            for (const auto& prob : lint_svg(read_text(p))) error(rel + ": " + prob);
            if (expected_aspect > 0) {
                // The difference is relative to the drawn aspect, with 3% allowed. A part drawn at
                // 1.20 from a file at 1.25 is off by 0.05 / 1.20, about 4%, and gets a warning.
                auto [nw, nh] = svg_natural_size(p.string());
                if (nw <= 0 || nh <= 0)
                    error(rel + ": no width/height");
                else if (std::abs(nw / nh - expected_aspect) / expected_aspect > 0.03)
                    warn(rel + ": drawn aspect " + std::to_string(expected_aspect) +
                         " differs from the file's " + std::to_string(nw / nh));
            }
        }
        std::string err;
        // Rasterising goes ahead even after lint errors, so one picture can add several errors to
        // the count.
        SurfacePtr s = load_image(p.string(), w, h, err);
        if (!s) return error(rel + ": " + err);
        // At 100x100 the limit is 20 pixels: 19 lit ones give 0.0019 and an error.
        if (coverage(s.get()) < 0.002) error(rel + ": draws nothing visible");
    }

    void rig(const fs::path& file) {
        const std::string rel = fs::relative(file, root).generic_string();
        std::vector<std::string> problems;
        auto r = load_rig(file.string(), problems);
        // Problems are reported even when a rig was loaded; only a null rig ends the check here.
        for (const auto& p : problems) error(p);
        if (!r) return;
        for (const std::string& name : required_animations(file.filename().string()))
            if (!r->find_animation(name)) error(rel + ": animation \"" + name + "\" missing");
        // Parts are rasterised at 100 pixels per rig unit but at least 8 a side, so a part 0.04
        // wide still gets 8 pixels. A part without height passes aspect 0, which turns the
        // comparison off.
        for (const platform::RigPart& p : r->parts)
            image(p.image, std::max(8, static_cast<int>(p.width * 100)),
                  std::max(8, static_cast<int>(p.height * 100)),
                  p.height > 0 ? p.width / p.height : 0);
        // These images have no part size of their own here, so they get a fixed 100x100 and no
        // aspect check. Running after the parts loop leaves out those the parts already covered.
        for (const std::string& swapped : rig_images(*r))
            if (!referenced.count(swapped)) image(swapped, 100, 100);
        std::printf("rig   %-18s %2zu bones %2zu parts, animations:", rel.c_str(), r->bones.size(),
                    r->parts.size());
        for (const platform::Animation& a : r->animations)
            std::printf(" %s(%.2fs)", a.name.c_str(), a.duration);
        std::printf("\n");
    }
};

// What the battle and the shop play on each rig; a rig not listed here needs no particular names.
std::vector<std::string> required_animations(const std::string& file) {
    static const std::map<std::string, std::vector<std::string>> wanted = {
        {"arrowman.rig.json", {"idle", "attack1", "die"}},
        {"swordman.rig.json", {"idle", "attack1", "attack2", "die"}},
        {"spearman.rig.json", {"idle", "attack1", "attack2", "die"}},
        {"shieldman.rig.json", {"idle", "attack1", "attack2", "die"}},
        {"heavyman.rig.json", {"idle", "attack1", "attack2", "die"}},
        {"darvenor.rig.json", {"idle", "attack1", "attack2", "die"}},
        {"blacksmith.rig.json", {"idle", "work"}},
        {"horse.rig.json", {"run"}},
        {"levelup.rig.json", {"animation"}},
    };
    // An exact file name wins over the prefix rule below.
    if (const auto it = wanted.find(file); it != wanted.end()) return it->second;
    // Searching backwards from position 0 makes this a "starts with" test.
    if (file.rfind("enemy_", 0) == 0) return {"walk", "attack", "idle", "die"};
    return {};
}

// Sums file sizes, leaving out entries whose first path component is in skip. For "sounds/a.ogg"
// that is "sounds"; for a file directly in p it is the file's own name.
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

// Rigs go first because they fill referenced with the images they use, at the sizes they are
// drawn; the second pass takes only what is left. Returns 1 on any error, 0 when there are only
// warnings.
int check_assets(const std::string& assets_dir) {
    Checker c;
    c.root = assets_dir;
    std::vector<fs::path> rigs;
    if (fs::is_directory(c.root / "rigs"))
        for (const auto& e : fs::directory_iterator(c.root / "rigs"))
            if (e.path().string().ends_with(".rig.json")) rigs.push_back(e.path());
    // Directory order is unspecified; sorting keeps the report the same between runs.
    std::sort(rigs.begin(), rigs.end());
    for (const fs::path& rig : rigs) c.rig(rig);
    // Every other picture is linted and rasterised at its own size.
    std::vector<fs::path> pictures;
    for (const auto& e : fs::recursive_directory_iterator(c.root))
        if (e.is_regular_file() && e.path().extension() == ".svg") pictures.push_back(e.path());
    std::sort(pictures.begin(), pictures.end());
    for (const fs::path& p : pictures) {
        // The generic form uses forward slashes on every platform, so it can match the image paths
        // written in rigs.
        const std::string rel = fs::relative(p, c.root).generic_string();
        if (!c.referenced.count(rel)) c.image(rel, 0, 0);
    }
    const double all_mb = static_cast<double>(folder_bytes(c.root, {})) / 1048576.0;
    // The share of sounds is the full total minus the total without that folder.
    const double sound_mb =
        static_cast<double>(folder_bytes(c.root, {}) - folder_bytes(c.root, {"sounds"})) /
        1048576.0;
    std::printf("%d files checked, %d errors, %d warnings; all assets %.2f MB (sounds %.2f MB)\n",
                c.files, c.errors, c.warnings, all_mb, sound_mb);
    return c.errors ? 1 : 0;
}

}  // namespace preview
