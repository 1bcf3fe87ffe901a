// Inside the progress store: the check each stored row carries, and the seal over all rows
// that tells a missing row from a present one. Damage that leaves the file readable (a flipped
// bit, a cut page) then shows as a row that fails its check or a seal that does not match.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/store/progress_store.h"

struct sqlite3;

namespace platform {

// A 64-bit hash of the key's bytes and the value: every change of one byte of either changes it.
std::int64_t row_checksum(std::string_view key, std::int32_t value);

// The number of rows and the XOR of their checksums, so that the seal of a set of rows does not
// depend on their order and a row added, removed or changed changes it.
struct ProgressSeal {
    std::int64_t rows = 0;
    std::int64_t digest = 0;
    bool operator==(const ProgressSeal&) const = default;
};
ProgressSeal seal_of(const ProgressValues& values);

// Makes progress_checksum(key, value) callable from SQL on `db`; NULL for a row that is not a
// text key with an integer value.
int register_checksum_function(sqlite3* db);

}  // namespace platform
