// Rig files (assets/rigs/*.rig.json): any text is a rig or an error naming the file.
#include "fuzz_support.h"
#include "platform/anim/rig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::RigLoadResult r =
        platform::parse_rig(fuzz::text_of(data, size), "fuzz.rig.json");
    if (!r.ok() && r.error.rfind("fuzz.rig.json: ", 0) != 0) __builtin_trap();
    return 0;
}
