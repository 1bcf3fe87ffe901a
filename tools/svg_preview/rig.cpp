// Posing with the game's sampler, so a preview shows exactly what the battle will draw.
#include "rig.h"

#include <algorithm>
#include <set>

#include "platform/anim/skeleton.h"

namespace preview {

std::optional<Rig> load_rig(const std::string& path, std::vector<std::string>& errors) {
    platform::RigLoadResult loaded = platform::load_rig(path);
    if (!loaded.ok()) {
        errors.push_back(loaded.error);
        return std::nullopt;
    }
    // The explicit move matters because a member of a local is not moved by a plain return, which
    // would copy the whole rig.
    return std::move(loaded.value);
}

float animation_duration(const Rig& rig, const std::string& animation) {
    const platform::Animation* found = rig.find_animation(animation);
    // The negative result keeps a missing name distinct from an animation of zero length.
    return found ? found->duration : -1.0f;
}

std::vector<std::string> rig_images(const Rig& rig) {
    // The set only filters duplicates; the vector keeps first-seen order, so parts a, b, a with
    // image keys c, b give a, b, c.
    std::set<std::string> seen;
    std::vector<std::string> images;
    auto add = [&](const std::string& image) {
        if (seen.insert(image).second) images.push_back(image);
    };
    for (const platform::RigPart& part : rig.parts) add(part.image);
    for (const platform::Animation& animation : rig.animations)
        for (const platform::PartTimeline& timeline : animation.parts)
            for (const auto& key : timeline.image) add(key.value);
    return images;
}

bool draw_rig(Canvas& canvas, const std::string& assets_dir, const Rig& rig,
              const std::string& animation, float t, const Affine& world_to_canvas, float ppu,
              SDL_Color tint, std::string& error) {
    const platform::Animation* anim = nullptr;
    if (!animation.empty()) {
        anim = rig.find_animation(animation);
        if (!anim) {
            error = "rig " + rig.name + " has no animation \"" + animation + "\"\n";
            return false;
        }
    }
    // Time does not wrap: with a duration of 0.8, t = 1.0 samples 0.8. Without an animation the
    // range shrinks to 0.
    const platform::Pose pose =
        platform::sample(rig, anim, std::clamp(t, 0.0f, anim ? anim->duration : 0.0f));
    bool ok = true;
    for (const platform::PosePart& posed : pose.parts) {
        const platform::RigPart& part = rig.parts[static_cast<size_t>(posed.part)];
        if (posed.alpha <= 0.001f || posed.image.empty()) continue;
        // The unit square of the image, y up, onto its corners in rig space.
        const auto corners = platform::quad_corners(part, posed.transform);
        // Corners 0, 1 and 3 are where (0,0), (1,0) and (0,1) land. Corners (2,1), (5,1) and (2,3)
        // give a=3, d=2, e=2, f=1, so (1,1) lands on (5,3).
        const Affine unit{corners[1].x - corners[0].x,
                          corners[1].y - corners[0].y,
                          corners[3].x - corners[0].x,
                          corners[3].y - corners[0].y,
                          corners[0].x,
                          corners[0].y};
        SDL_Color c = part.tint ? tint : SDL_Color{255, 255, 255, 255};
        // Pose alpha scales the tint's own: 0.5 of 200 gives 100. The clamp keeps the product
        // within Uint8.
        c.a = static_cast<Uint8>(std::clamp(posed.alpha, 0.0f, 1.0f) * c.a);
        std::string part_error;
        if (!canvas.draw_image(assets_dir + "/" + std::string(posed.image), world_to_canvas * unit,
                               static_cast<int>(part.width * ppu + 0.5f),
                               static_cast<int>(part.height * ppu + 0.5f), c, part_error)) {
            // A failed part does not stop the rest; messages accumulate and the result turns
            // false.
            error += part_error + "\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace preview
