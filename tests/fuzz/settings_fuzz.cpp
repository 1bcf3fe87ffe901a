// The settings file (content/settings.json): links, or an error naming the file and field.
#include "fuzz_support.h"
#include "menu/store_links.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto links = menu::parse_store_links(fuzz::text_of(data, size), "settings.json", error);
    if (!links && error.rfind("settings.json: ", 0) != 0) __builtin_trap();
    return 0;
}
