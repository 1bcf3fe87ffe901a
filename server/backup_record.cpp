// Checks on backups and transfer codes.
#include "server/backup_record.h"

#include <limits>

#include "server/crypto.h"
#include "server/validation.h"

namespace backend {
namespace {

// Validates the values of a backup and makes and reads back transfer codes. new_transfer_code and
// normalise_transfer_code share this alphabet, so a change to it also changes which existing codes
// are accepted. It leaves out I, O, 0 and 1, and its size must stay 32 for the byte-to-symbol step
// to reach each symbol.
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(kAlphabet.size() == 32);

}  // namespace

// Returns an empty string on success, otherwise the problem. Entries read before a bad one stay in
// out, so use out only after success.
std::string read_progress(const nlohmann::json& values, ProgressValues& out) {
    if (!values.is_object()) return "values must be an object of whole numbers";
    if (values.empty() || values.size() > kMaxBackupKeys)
        return "values must hold 1 to " + std::to_string(kMaxBackupKeys) + " keys";
    for (const auto& [key, value] : values.items()) {
        if (auto problem = check_data_key(key); !problem.empty()) return problem;
        const bool whole = value.is_number_integer() || value.is_number_unsigned();
        const std::int64_t n = whole && value.is_number_integer() ? value.get<std::int64_t>() : 0;
        // The unsigned test must look at the original value, because a huge one wraps when read as
        // int64: 18446744073709551615 becomes -1, which the range test on n would let through.
        if (!whole ||
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) ||
            n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max()) {
            return "values must be 32-bit whole numbers";
        }
        out.emplace(key, static_cast<std::int32_t>(n));
    }
    return {};
}

std::string new_transfer_code() {
    // 256 is a multiple of 32, so each byte's low five bits pick a symbol evenly.
    const std::string hex = random_hex(kTransferCodeSymbols);
    std::string code;
    for (std::size_t i = 0; i < kTransferCodeSymbols; ++i) {
        // Two hex digits make one byte: "2b" is 43, and 43 % 32 = 11 picks M.
        const auto byte = static_cast<unsigned>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
        code += kAlphabet[byte % 32];
    }
    return code;
}

// Spaces, hyphens and letter case don't matter, so "ab-2c" reads as AB2C. Any other character
// outside the alphabet rejects the whole input, as does a wrong symbol count. The limit of 64
// applies to the typed text, separators included.
std::optional<std::string> normalise_transfer_code(std::string_view typed) {
    if (typed.size() > 64) return std::nullopt;
    std::string code;
    for (const char c : typed) {
        if (c == ' ' || c == '-') continue;
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (kAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
        code += upper;
    }
    if (code.size() != kTransferCodeSymbols) return std::nullopt;
    return code;
}

}  // namespace backend
