// The render, sheet and rig commands of the preview tool.
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>

#include "raster.h"
#include "rig.h"
#include "tool.h"

namespace preview {
namespace {

// Any kind other than "dark" or "light" falls back to the checkerboard, which lets transparent
// areas show.
void paint_background(Canvas& canvas, SDL_Rect area, const std::string& kind) {
    if (kind == "dark")
        canvas.rect(area, {40, 38, 46, 255});
    else if (kind == "light")
        canvas.rect(area, {236, 230, 214, 255});
    else
        canvas.checker(area, 12, {205, 205, 205, 255}, {245, 245, 245, 255});
}

}  // namespace

// Returns 1 if either loading or writing fails. The size printed at the end is that of the surface
// really produced, not the one asked for.
int render_one(const std::string& in, const std::string& out, int width, int height) {
    std::string error;
    SurfacePtr s = load_image(in, width, height, error);
    if (!s) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (IMG_SavePNG(s.get(), out.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %dx%d\n", out.c_str(), s->w, s->h);
    return 0;
}

int contact_sheet(const std::string& out, const std::vector<std::string>& files,
                  const SheetOptions& o) {
    // An empty list must leave here, as it would make cols zero and the row count divides by cols.
    // For the same reason o.columns has to be at least 1.
    if (files.empty()) return 2;
    const int cols = std::min<int>(o.columns, static_cast<int>(files.size()));
    // Rounds up so that a part-filled last row gets its space: 7 files in 3 columns give (7 + 2) /
    // 3 = 3 rows.
    const int rows = (static_cast<int>(files.size()) + cols - 1) / cols;
    const int gap = 6;
    // One gap follows each cell and one more leads, so 3 columns of 100 pixels need 3 * 106 + 6 =
    // 324.
    Canvas canvas(cols * (o.cell_w + gap) + gap, rows * (o.cell_h + gap) + gap);
    canvas.fill({90, 90, 96, 255});
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // Cells fill row by row: with 3 columns, file 4 lands in column 1, row 1, counting from 0.
        const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        SDL_Rect cell{gap + c * (o.cell_w + gap), gap + r * (o.cell_h + gap), o.cell_w, o.cell_h};
        paint_background(canvas, cell, o.background);
        std::string error;
        if (!canvas.draw_fitted(files[i], cell, error)) {
            // A failed file keeps its cell, painted magenta, so the others stay in place and the
            // gap is easy to spot.
            canvas.rect(cell, {255, 0, 255, 255});
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
    }
    // The sheet is written even when some files failed; those still make the exit code 1.
    if (!canvas.save_png(out)) return 1;
    std::printf("%s: %zu files, %d failed\n", out.c_str(), files.size(), failures);
    return failures ? 1 : 0;
}

// Draws one animation as a row of frames evenly spaced in time. The name "setup" is reserved: it
// skips the duration lookup and reaches draw_rig as an empty animation name.
int rig_strip(const std::string& assets_dir, const std::string& rig_file,
              const std::string& animation, const std::string& out, int frames, int cell_w,
              int cell_h, float ppu) {
    std::vector<std::string> errors;
    auto rig = load_rig(rig_file, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!rig) return 1;
    float duration = animation == "setup" ? 0 : animation_duration(*rig, animation);
    // A negative duration means the rig has no such animation; zero is valid and is what "setup"
    // uses.
    if (duration < 0) {
        std::fprintf(stderr, "no animation \"%s\" in %s\n", animation.c_str(), rig_file.c_str());
        return 1;
    }
    const int gap = 4;
    Canvas canvas(frames * (cell_w + gap) + gap, cell_h + 2 * gap);
    canvas.fill({90, 90, 96, 255});
    int failures = 0;
    for (int i = 0; i < frames; ++i) {
        // The first frame is at 0 and the last at the full duration: 5 frames of a 1 s animation
        // fall at 0, 0.25, 0.5, 0.75 and 1. A single frame takes time 0, which avoids dividing by
        // zero.
        const float t =
            frames > 1 ? duration * static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
        SDL_Rect cell{gap + i * (cell_w + gap), gap, cell_w, cell_h};
        canvas.checker(cell, 12, {205, 205, 205, 255}, {245, 245, 245, 255});
        // The rig's origin (its tile centre) sits a little below the middle of the cell.
        const float ox = static_cast<float>(cell.x) + cell_w * 0.5f;
        const float oy = static_cast<float>(cell.y) + cell_h * 0.62f;
        // A one-pixel line marks the height of the origin. It is drawn before the rig, so the
        // parts cover it.
        canvas.rect({cell.x, static_cast<int>(oy), cell_w, 1}, {120, 160, 200, 255});
        // The negative y scale turns the rig's upward axis into the canvas's downward one; ppu is
        // the number of pixels per rig unit.
        const Affine world = Affine::translate(ox, oy) * Affine::scale(ppu, -ppu);
        std::string error;
        if (!draw_rig(canvas, assets_dir, *rig, animation == "setup" ? "" : animation, t, world,
                      ppu, {255, 255, 255, 255}, error)) {
            std::fprintf(stderr, "%s", error.c_str());
            ++failures;
        }
    }
    // Frames that failed don't stop the strip from being saved, but they do set the exit code.
    if (!canvas.save_png(out)) return 1;
    std::printf("%s: %s %s, %.2f s, %d frames\n", out.c_str(), rig->name.c_str(), animation.c_str(),
                duration, frames);
    return failures ? 1 : 0;
}

}  // namespace preview
