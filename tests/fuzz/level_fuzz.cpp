// Level files (content/levels/level_NN.json): a level or an error naming the file and field.
#include "fuzz_support.h"
#include "units/level_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const units::LevelFileResult r =
        units::parse_level_file(fuzz::text_of(data, size), "level_01.json");
    if (!r.ok() && r.error.rfind("level_01.json: ", 0) != 0) __builtin_trap();
    if (r.ok()) {
        // What the battle adds up must fit the count of enemies still to fall.
        int64_t sum = r.value.SumSoldiers;
        for (const units::WaveSpec& w : r.value.enemy)
            sum += w.Number_to_Create > 0 ? w.Number_to_Create : 0;
        if (sum > INT32_MAX) __builtin_trap();
    }
    return 0;
}
