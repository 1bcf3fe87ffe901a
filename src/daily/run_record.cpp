// A daily run's record and its text form.
#include "daily/run_record.h"

#include <array>

namespace daily {

namespace {

constexpr std::string_view kMagic = "DZR1";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

uint32_t fnv1a(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

void put_varint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const auto b = static_cast<uint8_t>(bytes_[at_++]);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool u32(uint32_t& v) {
        if (bytes_.size() - at_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
        return true;
    }
    bool byte(uint8_t& v) {
        if (at_ >= bytes_.size()) return false;
        v = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    size_t left() const { return bytes_.size() - at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

std::string to_base64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | static_cast<uint8_t>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
        }
    }
    if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
    return out;
}

std::optional<std::string> from_base64url(std::string_view text) {
    std::array<int8_t, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int8_t v = value[static_cast<uint8_t>(c)];
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::string encode(const RunRecord& r) {
    std::string out(kMagic);
    put_varint(out, zigzag(r.day));
    put_u32(out, r.content_version);
    put_varint(out, zigzag(r.score));
    put_varint(out, r.frames);
    put_varint(out, r.events.size());
    uint32_t frame = 0;
    for (const InputEvent& e : r.events) {
        put_varint(out,
                   (static_cast<uint64_t>(e.frame - frame) << 2) | static_cast<uint8_t>(e.kind));
        frame = e.frame;
        if (e.kind == EventKind::back) continue;
        put_varint(out, zigzag(e.x8));
        put_varint(out, zigzag(e.y8));
    }
    put_u32(out, fnv1a(out));
    return to_base64url(out);
}

std::optional<RunRecord> decode(std::string_view text, std::string& error) {
    const auto fail = [&error](const char* why) -> std::optional<RunRecord> {
        error = why;
        return std::nullopt;
    };
    if (text.size() > kMaxRecordText) return fail("the record is too large");
    const std::optional<std::string> bytes = from_base64url(text);
    if (!bytes) return fail("the record is not base64url text");
    if (bytes->size() < kMagic.size() + 4 || bytes->compare(0, kMagic.size(), kMagic) != 0)
        return fail("the record does not start as a record");
    const std::string_view body(bytes->data(), bytes->size() - 4);
    Reader tail(std::string_view(*bytes).substr(body.size()));
    uint32_t sum = 0;
    if (!tail.u32(sum) || sum != fnv1a(body)) return fail("the record is damaged or truncated");

    Reader in(body.substr(kMagic.size()));
    RunRecord r;
    uint64_t day = 0, score = 0, frames = 0, count = 0;
    if (!in.varint(day) || !in.u32(r.content_version) || !in.varint(score) || !in.varint(frames) ||
        !in.varint(count))
        return fail("the record's head is truncated");
    const int64_t d = unzigzag(day), s = unzigzag(score);
    if (d < INT32_MIN || d > INT32_MAX || s < INT32_MIN || s > INT32_MAX)
        return fail("the record's day or score is out of range");
    if (frames > kMaxFrames) return fail("the record is longer than a battle may last");
    // Every event takes at least one byte: a count past the bytes left is a lie.
    if (count > in.left()) return fail("the record holds fewer events than it says");
    r.day = static_cast<int32_t>(d);
    r.score = static_cast<int32_t>(s);
    r.frames = static_cast<uint32_t>(frames);
    r.events.reserve(count);
    uint64_t frame = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t head = 0;
        if (!in.varint(head)) return fail("an event is truncated");
        InputEvent e;
        frame += head >> 2;
        if (frame > r.frames) return fail("an event comes after the battle's end");
        e.frame = static_cast<uint32_t>(frame);
        e.kind = static_cast<EventKind>(head & 3);
        if (e.kind != EventKind::back) {
            uint64_t x = 0, y = 0;
            if (!in.varint(x) || !in.varint(y)) return fail("an event is truncated");
            const int64_t px = unzigzag(x), py = unzigzag(y);
            // The canvas and a screen's width around it, in eighths.
            if (px < -32768 || px > 65535 || py < -32768 || py > 65535)
                return fail("an event lies far off the screen");
            e.x8 = static_cast<int32_t>(px);
            e.y8 = static_cast<int32_t>(py);
        }
        r.events.push_back(e);
    }
    if (in.left() != 0) return fail("the record has bytes after its events");
    return r;
}

}  // namespace daily
