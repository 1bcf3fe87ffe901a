// Particle effect files (assets/effects/*.json): an effect or an error naming the file; a read
// effect also runs for a second of frames.
#include "fuzz_support.h"
#include "platform/present/particles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::ParticleEffectResult r =
        platform::parse_particle_effect(fuzz::text_of(data, size), "fuzz.json");
    if (!r.ok()) {
        if (r.error.rfind("fuzz.json", 0) != 0) __builtin_trap();
        return 0;
    }
    platform::ParticleInstance fx(r.value, 1);
    fx.play();
    for (int i = 0; i < 60; ++i) fx.update(1.0f / 60, {0, 0});
    return 0;
}
