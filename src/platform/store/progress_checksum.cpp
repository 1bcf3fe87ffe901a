// Row checksums and the store's seal.
#include "platform/store/progress_checksum.h"

#include <sqlite3.h>

#include <limits>

namespace platform {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t mix_byte(std::uint64_t h, unsigned char byte) {
    return (h ^ byte) * kFnvPrime;
}

// A final mix so that close inputs spread over all 64 bits (FNV alone keeps low bits weak).
std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

void sql_checksum(sqlite3_context* context, int, sqlite3_value** args) {
    const std::int64_t value = sqlite3_value_int64(args[1]);
    // The range is tested before narrowing: 2147483648 cast to 32 bits would become -2147483648
    // and get that value's checksum. NULL instead lets the upgrade's DELETE find such rows.
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT ||
        sqlite3_value_type(args[1]) != SQLITE_INTEGER ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its byte count, so the count describes the UTF-8 form just
    // returned.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(args[0]));
    sqlite3_result_int64(context, row_checksum({text, size}, static_cast<std::int32_t>(value)));
}

}  // namespace

// Stored checksums depend on this exact byte sequence: key, length, value, the numbers lowest byte
// first. Changing it would make existing rows fail their check.
std::int64_t row_checksum(std::string_view key, std::int32_t value) {
    std::uint64_t h = kFnvOffset;
    for (const char c : key) h = mix_byte(h, static_cast<unsigned char>(c));
    // The key's length ends it, so "ab" + value and "a" + other bytes never meet.
    for (std::size_t n = key.size(), i = 0; i < 4; ++i, n >>= 8)
        h = mix_byte(h, static_cast<unsigned char>(n & 0xff));
    // Unsigned bits make the shifts well defined for negatives: -1 feeds four 0xff bytes, 258
    // feeds 2, 1, 0, 0.
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i, bits >>= 8) h = mix_byte(h, static_cast<unsigned char>(bits));
    return static_cast<std::int64_t>(finish(h));
}

ProgressSeal seal_of(const ProgressValues& values) {
    // No rows give a digest of 0. Checksums 5 and 3 combine to 6 in either order.
    std::uint64_t digest = 0;
    for (const auto& [key, value] : values)
        digest ^= static_cast<std::uint64_t>(row_checksum(key, value));
    return {static_cast<std::int64_t>(values.size()), static_cast<std::int64_t>(digest)};
}

// The registration belongs to this connection alone and must precede any SQL there that calls the
// function. The result is an SQLite code.
int register_checksum_function(sqlite3* db) {
    return sqlite3_create_function(db, "progress_checksum", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   sql_checksum, nullptr, nullptr);
}

}  // namespace platform
