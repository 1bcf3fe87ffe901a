// The game's mix: how loud each kind of sound plays and how many of a kind may overlap.
#pragma once

#include "platform/present/audio_mixer.h"

namespace app {

// Music about 4 dB under the voices; effects and cries below both, each group capped, so that a
// crowded battle keeps headroom instead of clipping.
platform::MixerOptions game_mix();

}  // namespace app
