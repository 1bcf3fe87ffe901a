// Reading the command line; every mistake is named, none is guessed around.
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#ifndef GAME_VERSION
#define GAME_VERSION "unknown"
#endif

namespace app {

namespace {

// strtod, not from_chars: the browser build's C++ library reads no floating-point numbers with
// it. The game never changes the C locale, so the decimal mark is always '.'.
bool to_double(const std::string& s, double& out) {
    // strtod skips leading white space by itself, so " 5" has to be refused here.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a value left by an earlier call
    // would make a good number fail.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "5s" stops at the s and fails. "1e999" fails through errno,
    // while "inf" and "nan" are read by strtod and stopped by isfinite. The output may have been
    // written even when the result is false.
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars takes no leading space or plus sign and reports a number too big for T as an error.
// "12px" is refused because reading stops at the p, though by then the output already holds 12.
template <class T>
bool to_integer(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

std::string usage() {
    return "usage: dezhban [options]\n"
           "  --headless                 draw without a display or a sound device\n"
           "  --screenshot-at S=FILE     write a PNG of the frame at S seconds (repeatable)\n"
           "  --seconds S                stop after S seconds\n"
           "  --scene NAME|INDEX         start in this scene (\"showcase\" shows one of "
           "everything)\n"
           "  --data-dir DIR             keep progress and the log in DIR\n"
           "  --size WxH                 window or image size (default 1920x1080)\n"
           "  --software                 draw with the software renderer\n"
           "  --draw-every-frame         headless: draw every frame, as the window does\n"
           "  --fullscreen               start in full screen (F11 or Alt+Enter toggles)\n"
           "  --seed N                   seed of the game's random numbers\n"
           "  --version                  print the version and exit\n";
}

std::string version_line() {
    return std::string("dezhban ") + GAME_VERSION + "\n";
}

// Reads left to right and stops at the first mistake. A repeated option overwrites the earlier
// value, except --screenshot-at, which adds to the list.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.value;
    // Returns a copy of the result, so the caller also gets the options read before the mistake
    // and must check the error first.
    auto fail = [&r](std::string message) {
        r.error = std::move(message);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not read again as an option. The next
        // argument is taken whatever it looks like: "--scene --headless" asks for a scene called
        // "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--software") {
            o.software = true;
        } else if (a == "--draw-every-frame") {
            o.draw_every_frame = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return fail("--screenshot-at needs SECONDS=FILE");
            // Split at the first equals sign, so a file name may hold more of them: "2.5=a=b.png"
            // means a=b.png at 2.5 seconds.
            const size_t eq = v.find('=');
            Screenshot shot;
            if (eq == std::string::npos || eq + 1 >= v.size() ||
                !to_double(v.substr(0, eq), shot.at) || shot.at < 0)
                return fail(
                    "--screenshot-at needs SECONDS=FILE with SECONDS a number of 0 or more, not "
                    "\"" +
                    v + "\"");
            shot.file = v.substr(eq + 1);
            o.screenshots.push_back(std::move(shot));
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !to_double(v, s) || s < 0)
                return fail("--seconds needs a number of 0 or more");
            // The front ends test whether this is set, so 0 differs from leaving the option out.
            o.seconds = s;
        } else if (a == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a scene name or index");
            o.scene = v;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            // main gets the folder from resolve_data_dir, which is handed the raw arguments; the
            // value must still be consumed here, or the loop would reject it as an unknown option.
            o.data_dir = v;
        } else if (a == "--size") {
            // A missing value and a value without an x both give npos, which is tested before the
            // substr calls use it. "1280x720" splits at 4 into 1280 and 720.
            const size_t x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !to_integer(v.substr(0, x), o.width) ||
                !to_integer(v.substr(x + 1), o.height) || o.width < 16 || o.height < 16 ||
                o.width > 8192 || o.height > 8192)
                return fail("--size needs WIDTHxHEIGHT between 16 and 8192, as in 1280x720");
        } else if (a == "--seed") {
            if (!value(v) || !to_integer(v, o.seed)) return fail("--seed needs a whole number");
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    // Both loops walk this list with one index that only moves forward, and the headless run takes
    // its default end from the last entry, so times must ascend. Equal times keep their
    // command-line order.
    std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
    return r;
}

}  // namespace app
