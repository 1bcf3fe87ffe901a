// The chapter list (content/chapters.json): chapters that follow each other from level 1, or
// an error naming the file and field.
#include "fuzz_support.h"
#include "progress/campaign.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const progress::ChaptersResult r =
        progress::parse_chapters(fuzz::text_of(data, size), "chapters.json");
    if (!r.ok()) {
        if (r.error.rfind("chapters.json: ", 0) != 0 || !r.value.empty()) __builtin_trap();
        return 0;
    }
    // What the map and the level scene rely on: no gap, no overlap, nothing past the last level.
    int32_t next = 1;
    for (const progress::Chapter& c : r.value) {
        if (c.first_level != next || c.last_level < c.first_level ||
            c.last_level > progress::kLastLevelNumber)
            __builtin_trap();
        next = c.last_level + 1;
    }
    return 0;
}
