// Host name lookups on detached threads, so that no frame waits for a name server.
#include "online/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>

namespace online {

// Tells numeric hosts from names, and turns the resolver's linked list into distinct address
// strings for a callback. The two functions share no state, and the lookup does not test for a
// numeric host itself, so a caller that wants to spare the thread has to ask first.
bool is_numeric_address(const std::string& host) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

void look_up(const std::string& host, std::function<void(LookupResult)> done) {
    // `host` is copied and `done` moved in, because the detached thread can outlive both of the
    // caller's arguments.
    std::thread([host, done = std::move(done)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // Naming one socket type keeps getaddrinfo from listing an address once per type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        LookupResult result;
        for (const addrinfo* a = found; rc == 0 && a; a = a->ai_next) {
            char text[INET6_ADDRSTRLEN] = {};
            const void* at =
                a->ai_family == AF_INET
                    ? static_cast<const void*>(
                          &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                    : static_cast<const void*>(
                          &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
            if (!inet_ntop(a->ai_family, at, text, sizeof text)) continue;
            if (std::find(result.value.begin(), result.value.end(), text) == result.value.end())
                result.value.emplace_back(text);
        }
        // Also reached when the resolver succeeded but no address could be converted; the error
        // then carries no reason in parentheses.
        if (result.value.empty()) {
            result.error = "could not resolve host: " + host +
                           (rc != 0 ? std::string(" (") + gai_strerror(rc) + ")" : std::string());
        }
        if (found) freeaddrinfo(found);
        done(std::move(result));
    }).detach();
}

}  // namespace online
