// The record of one daily battle: enough to play it again exactly. The battle is deterministic
// for a seed and the input at each frame, so the record is the day (which gives the level, the
// seed and the fixed upgrades), the content version, and every pointer event with the frame
// that saw it. Compact binary, carried as base64url text (docs/daily.md has the layout).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daily {

// `screen`: the window or phone changed shape, and with it the part of the canvas it shows
// (the interface is laid out to that part's edges, so a tap means what it meant only on it).
enum class EventKind : uint8_t { press = 0, move = 1, release = 2, back = 3, screen = 4 };

// The shown part of the canvas, in eighths of a canvas unit; the canvas itself by default.
struct ScreenRect {
    int32_t x8 = 0, y8 = 0, w8 = 1920 * 8, h8 = 1080 * 8;
    bool operator==(const ScreenRect&) const = default;
};

// Positions in eighths of a canvas unit: the recorder rounds every event to them before the
// game uses it, so a replay feeds the very same numbers.
struct InputEvent {
    uint32_t frame = 0;  // 0 is the battle scene's first frame
    EventKind kind = EventKind::press;
    int32_t x8 = 0;
    int32_t y8 = 0;
    ScreenRect screen;  // for `screen` events only
    bool operator==(const InputEvent&) const = default;
};

struct RunRecord {
    int32_t day = 0;
    uint32_t content_version = 0;
    int32_t score = 0;    // what the player's game reached; the service checks it
    uint32_t frames = 0;  // the frame on which the battle ended
    ScreenRect screen;    // at the battle's start
    std::vector<InputEvent> events;
    bool operator==(const RunRecord&) const = default;
};

// Larger records are refused before they are read; a won three-minute battle of about seventy
// taps takes about 1.1 KiB, and the text form must fit a request body of the service.
inline constexpr size_t kMaxRecordBytes = 10 * 1024;
inline constexpr size_t kMaxRecordText = (kMaxRecordBytes + 2) / 3 * 4;
// No battle runs longer: 20 minutes of frames at 60 a second.
inline constexpr uint32_t kMaxFrames = 20 * 60 * 60;

std::string encode(const RunRecord& record);
// The record, or nullopt with `error` saying why (malformed, truncated, too large, events out of
// order, a checksum that does not match).
std::optional<RunRecord> decode(std::string_view text, std::string& error);

// base64url without padding, the record's carriage.
std::string to_base64url(std::string_view bytes);
std::optional<std::string> from_base64url(std::string_view text);

}  // namespace daily
