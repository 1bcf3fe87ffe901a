// The strings file (content/strings.fa.txt): any text gives its good lines and logs the rest.
#include "fuzz_support.h"
#include "platform/store/log.h"
#include "platform/strings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Log log;
    log.set_stderr(false);
    platform::Strings strings;
    (void)strings.parse(fuzz::text_of(data, size), "strings.fa.txt", log);
    for (const auto& [key, text] : strings.all())
        if (strings.get(key) != text || key.empty()) __builtin_trap();
    (void)strings.get("no.such_key");
    return 0;
}
