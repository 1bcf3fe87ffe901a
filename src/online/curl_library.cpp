// Opening libcurl by its run-time name and finding its functions; see curl_library.h.
#include "online/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace online::curl {

namespace {

Api g_api{};
bool g_loaded = false;

// The function named `name` into `slot`; false when the library has none.
template <class F>
bool find(void* library, const char* name, F& slot) {
    void* symbol = dlsym(library, name);
    if (!symbol) return false;
    slot = reinterpret_cast<F>(symbol);
    return true;
}

bool open_library() {
    // The name the linker would have recorded: the library of the development package built
    // against, whatever its minor version.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    Api a{};
    const bool all = find(library, "curl_global_init", a.global_init) &&
                     find(library, "curl_easy_init", a.easy_init) &&
                     find(library, "curl_easy_cleanup", a.easy_cleanup) &&
                     find(library, "curl_easy_setopt", a.easy_setopt) &&
                     find(library, "curl_easy_getinfo", a.easy_getinfo) &&
                     find(library, "curl_easy_strerror", a.easy_strerror) &&
                     find(library, "curl_multi_init", a.multi_init) &&
                     find(library, "curl_multi_add_handle", a.multi_add_handle) &&
                     find(library, "curl_multi_remove_handle", a.multi_remove_handle) &&
                     find(library, "curl_multi_perform", a.multi_perform) &&
                     find(library, "curl_multi_poll", a.multi_poll) &&
                     find(library, "curl_multi_wakeup", a.multi_wakeup) &&
                     find(library, "curl_multi_info_read", a.multi_info_read) &&
                     find(library, "curl_slist_append", a.slist_append) &&
                     find(library, "curl_slist_free_all", a.slist_free_all) &&
                     find(library, "curl_url", a.url) && find(library, "curl_url_set", a.url_set) &&
                     find(library, "curl_url_get", a.url_get) &&
                     find(library, "curl_url_cleanup", a.url_cleanup) &&
                     find(library, "curl_free", a.free);
    // A library without every function stays open: unloading what may have started threads
    // is not safe, and it is never used.
    if (!all) return false;
    g_api = a;
    return true;
}

}  // namespace

bool load() {
    static std::once_flag once;
    std::call_once(once, [] { g_loaded = open_library(); });
    return g_loaded;
}

const Api& api() {
    return g_api;
}

}  // namespace online::curl
