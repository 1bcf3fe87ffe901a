// Reading, checking and making the device identifier file.
#include "platform/store/device_id.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>

#include "platform/store/file_ops.h"

namespace platform {
namespace {

constexpr std::size_t kIdLength = 32;
// Anything longer than this cannot be a valid file; do not read a huge one into memory.
constexpr std::size_t kMaxFileBytes = 256;

std::string fresh_identifier() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(kIdLength);
    // Each 32-bit word gives eight digits, highest four bits first, so 0x1a2b3c4d appends
    // "1a2b3c4d". Four words make exactly kIdLength characters; the two must change together.
    for (int word = 0; word < 4; ++word) {
        const std::uint32_t bits = device();
        for (int shift = 28; shift >= 0; shift -= 4) id += kHex[(bits >> shift) & 0xf];
    }
    return id;
}

// The file's text without its line end, or nullopt when it is not a readable small file.
std::optional<std::string> read_id_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Asking for one byte over the limit tells a file of exactly 256 bytes from a longer one: 257
    // bytes received means too long.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer puts the stream in a failed state, which is expected here;
    // gcount() tells how much arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// An earlier ".bad" is removed first because a rename cannot replace a folder that has contents,
// so only the latest bad file is kept. If the rename fails, the file is deleted instead, to clear
// the way for the new one.
void keep_aside(const std::filesystem::path& file, Log& log) {
    std::filesystem::path bad = file;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::remove_all(bad, ec);
    std::filesystem::rename(file, bad, ec);
    if (ec) {
        log.error("cannot move the bad device identifier aside: " + ec.message());
        std::filesystem::remove_all(file, ec);
    } else {
        log.warn("device identifier file was malformed; kept aside as " + bad.string());
    }
}

}  // namespace

bool is_device_identifier(std::string_view text) {
    // The length test also rejects empty text. Uppercase digits are refused below, since
    // fresh_identifier writes lowercase only.
    if (text.size() != kIdLength) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string device_identifier(const std::filesystem::path& data_dir, Log& log) {
    const std::filesystem::path file = data_dir / "device_id";
    const std::optional<std::string> stored = read_id_file(file);
    if (stored && is_device_identifier(*stored)) return *stored;
    // This separates a first run, with nothing to keep, from an unusable entry. A folder or a
    // dangling link at this path also counts and is moved away.
    if (path_exists(file)) keep_aside(file, log);

    std::string id = fresh_identifier();
    if (auto error = write_file_atomically(file, id + "\n")) {
        log.error("cannot store the device identifier, it lasts for this run only: " + *error);
    } else {
        log.info("made a new device identifier");
    }
    return id;
}

}  // namespace platform
