// The game's mix; see sound_mix.h. The gains are set against the clips' own levels: voice lines
// sit near -16 dB RMS, effects near -20 dB, the music near -24 dB before its source volume.
#include "app/sound_mix.h"

namespace app {

platform::MixerOptions game_mix() {
    platform::MixerOptions options;
    options.groups = {
        {.prefix = "sounds/music/", .gain = 1.0f},
        // Falling enemies cry in crowds; a few at a time tell the story.
        {.prefix = "sounds/voices/cry", .gain = 0.35f, .max_voices = 3},
        {.prefix = "sounds/voices/", .gain = 0.5f, .max_voices = 3},
        {.prefix = "sounds/sfx/", .gain = 0.4f, .max_voices = 6},
        {.prefix = "sounds/shop/", .gain = 0.55f, .max_voices = 4},
        {.prefix = "sounds/ui/", .gain = 0.6f, .max_voices = 3},
    };
    options.same_clip_gap = 0.04;
    return options;
}

}  // namespace app
