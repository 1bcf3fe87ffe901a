// libcurl, opened when the first request is sent rather than when the game starts: its chain of
// libraries (TLS, HTTP/2, SSH, directory services) cost every start, online or not, about 5 ms
// of processor time and 5.6 MB of memory. The functions keep libcurl's own meaning; call them
// only after load() said yes.
#pragma once

#include <curl/curl.h>

namespace online::curl {

// The functions of libcurl this game calls, as found in the library.
struct Api {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

// Opens the library once, from any thread; false when it or one of its functions is missing.
bool load();
// The functions; only after load() returned true.
const Api& api();

}  // namespace online::curl
