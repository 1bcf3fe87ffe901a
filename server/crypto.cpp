// Randomness from getrandom(2), hashing through OpenSSL's libcrypto.
#include "server/crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace backend {
namespace {

// Fills a buffer with random bytes or a digest and spells it through to_hex, high half of each
// byte first, so 0x0f becomes "0f"; is_lower_hex accepts the same alphabet.
std::string to_hex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

}  // namespace

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so each pass continues where the last one
    // ended.
    while (filled < bytes) {
        const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
        if (got < 0) {
            // A signal interrupted the call before it gave anything; filled is unchanged, so the
            // same request is repeated.
            if (errno == EINTR) continue;
            std::fputs("fatal: the kernel's random source failed\n", stderr);
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    return to_hex(buffer.data(), buffer.size());
}

std::string sha256_hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        std::fputs("fatal: SHA-256 is not available\n", stderr);
        std::abort();
    }
    // Uses the reported length, 32 for SHA-256, because the array is sized for OpenSSL's longest
    // digest.
    return to_hex(digest.data(), length);
}

bool is_lower_hex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace backend
