// The best daily run of the latest day, kept in the progress store until it is sent.
#include "daily/kept_run.h"

#include <string>

#include "platform/store/progress_store.h"
#include "progress/backup_values.h"

namespace daily {

namespace {

constexpr const char* kDay = "DailyRun_day";
constexpr const char* kScore = "DailyRun_score";
constexpr const char* kBytes = "DailyRun_bytes";
constexpr const char* kUnsent = "UnsentRecord_DailyRun";
// Every key of the kept run stays on this phone: backups leave them out.
static_assert(std::string_view(kDay).starts_with(progress::kKeptDailyRunPrefix) &&
              std::string_view(kScore).starts_with(progress::kKeptDailyRunPrefix) &&
              std::string_view(kBytes).starts_with(progress::kKeptDailyRunPrefix) &&
              progress::kUnsentDailyRun == kUnsent);

// The number after the prefix cannot clash with the day, score and bytes keys, which end in words.
std::string chunk_key(size_t i) {
    return std::string(progress::kKeptDailyRunPrefix) + std::to_string(i);
}

}  // namespace

bool keep_run(platform::ProgressStore& store, const RunRecord& record) {
    // The length key is written together with the others, so its presence means that a run is
    // kept.
    if (store.has_key(kBytes)) {
        const int32_t day = store.get(kDay);
        // An equal score on the same day is refused too, which leaves the kept run's sent mark
        // alone.
        if (record.day < day || (record.day == day && record.score <= store.get(kScore)))
            return false;
    }
    // The text form is turned back into raw bytes, which take fewer keys. A failure here returns
    // before anything is written.
    const std::optional<std::string> bytes = from_base64url(encode(record));
    if (!bytes) return false;
    // Held until the function returns, so that all the writes below belong to one commit.
    const auto whole = store.transaction();
    for (size_t i = 0; i * 4 < bytes->size(); ++i) {
        // The first byte goes lowest: 01 02 03 04 becomes 0x04030201. Ten bytes take three keys,
        // the last one filled up with zeros.
        uint32_t packed = 0;
        for (size_t b = 0; b < 4 && i * 4 + b < bytes->size(); ++b)
            packed |= static_cast<uint32_t>(static_cast<uint8_t>((*bytes)[i * 4 + b])) << (8 * b);
        store.set(chunk_key(i), static_cast<int32_t>(packed));
    }
    store.set(kDay, record.day);
    store.set(kScore, record.score);
    // A shorter run leaves the old run's further chunks in place; this length keeps kept_run from
    // reading them.
    store.set(kBytes, static_cast<int32_t>(bytes->size()));
    store.set(kUnsent, 1);
    return true;
}

std::optional<RunRecord> kept_run(const platform::ProgressStore& store) {
    const int32_t size = store.get(kBytes);
    // The stored length sets both the reservation and the loop below, so it is checked first.
    if (size <= 0 || static_cast<size_t>(size) > kMaxRecordBytes) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    for (size_t i = 0; bytes.size() < static_cast<size_t>(size); ++i) {
        const auto packed = static_cast<uint32_t>(store.get(chunk_key(i)));
        for (size_t b = 0; b < 4 && bytes.size() < static_cast<size_t>(size); ++b)
            bytes.push_back(static_cast<char>((packed >> (8 * b)) & 0xFF));
    }
    std::string error;
    return decode(to_base64url(bytes), error);
}

bool kept_run_unsent(const platform::ProgressStore& store) {
    return store.get(kUnsent) == 1;
}

void mark_run_sent(platform::ProgressStore& store, int32_t day, int32_t score) {
    // Both must match: an answer for an earlier run must not clear the mark of a better one kept
    // meanwhile.
    if (store.get(kDay) == day && store.get(kScore) == score) store.set(kUnsent, 0);
}

}  // namespace daily
