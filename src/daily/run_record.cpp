// A daily run's record and its text form.
#include "daily/run_record.h"

#include <array>

namespace daily {

namespace {

// Records of the first form know no screen (the canvas) and four event kinds; the second adds
// the screen at the start and `screen` events, and spends three bits on the kind.
constexpr std::string_view kMagic1 = "DZR1";
// encode writes this form only, while decode reads both. The two marks are equally long, so decode
// can cut kMagic.size() bytes off either one.
constexpr std::string_view kMagic = "DZR2";
// A character's position is its six-bit value: 'A' is 0, '-' is 62, '_' is 63. The decoder builds
// its reverse table from this string, so a change of order makes earlier records unreadable.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// 32-bit FNV-1a; the product wraps modulo 2^32 by design. The cast to uint8_t keeps bytes from
// 0x80 up from being sign-extended where char is signed, which would change the sum between
// platforms.
uint32_t fnv1a(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte.
void put_varint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit so that small negatives stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. v >> 63 is all ones for a negative v and flips the shifted bits.
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// The inverse of zigzag: for 3, the half is 1 and the odd bit gives a mask of all ones, so the
// result is -2.
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Lowest byte first whatever the machine's own byte order, as Reader::u32 expects.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// As the difference from the canvas, which most screens are: a few bytes at most.
void put_screen(std::string& out, const ScreenRect& s) {
    const ScreenRect canvas;
    // The values are widened before the subtraction, so no int32_t can overflow. The canvas itself
    // comes out as four zero bytes; the order x, y, width, height is the one read_screen relies
    // on.
    for (const int64_t v :
         {int64_t{s.x8}, int64_t{s.y8}, int64_t{s.w8} - canvas.w8, int64_t{s.h8} - canvas.h8})
        put_varint(out, zigzag(v));
}

// A cursor over bytes it does not own: the string behind the view must outlive it. Reads return
// false when the bytes run out, and at_ never passes the end, so the unsigned subtractions in u32
// and left cannot wrap.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool varint(uint64_t& v) {
        v = 0;
        // Ten bytes at most, with shifts 0 to 63; a tenth byte that still asks for more is
        // refused. On failure v may hold a partial value, so callers must not use it.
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

bool read_screen(Reader& in, ScreenRect& s) {
    const ScreenRect canvas;
    // The same order as put_screen writes; base holds what was subtracted there and is added back.
    // A failure midway leaves the earlier fields already overwritten.
    int32_t* fields[] = {&s.x8, &s.y8, &s.w8, &s.h8};
    const int32_t base[] = {0, 0, canvas.w8, canvas.h8};
    for (int i = 0; i < 4; ++i) {
        uint64_t v = 0;
        if (!in.varint(v)) return false;
        const int64_t n = unzigzag(v) + base[i];
        if (n < INT32_MIN || n > INT32_MAX) return false;
        *fields[i] = static_cast<int32_t>(n);
    }
    return true;
}

// Within the span that event positions may take, and of some size.
bool sound(const ScreenRect& s) {
    // The far edges are added in 64 bits, so a huge width cannot wrap back into range. A left edge
    // at 60000 with a width of 8000 ends at 68000 and is refused.
    const auto within = [](int64_t v) { return v >= -32768 && v <= 65535; };
    return within(s.x8) && within(s.y8) && s.w8 >= 8 && s.h8 >= 8 && within(int64_t{s.x8} + s.w8) &&
           within(int64_t{s.y8} + s.h8);
}

}  // namespace

std::string to_base64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        // Bits already written drift up and fall off the top of the buffer; only the lowest `bits`
        // of them still count, and the mask hides the rest.
        buffer = (buffer << 8) | static_cast<uint8_t>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
        }
    }
    // Two or four bits may be left over; zeros fill them up to six. The single byte FF gives '_'
    // and then, from the bits 11 0000, 'w'.
    if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
    return out;
}

std::optional<std::string> from_base64url(std::string_view text) {
    std::array<int8_t, 256> value{};
    value.fill(-1);
    // Characters outside the alphabet keep -1 and refuse the text, the '=' of padded base64 among
    // them.
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    // A lone last character carries six bits, too few for a byte, so no encoded text has this
    // length.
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

// The field order here is the one decode reads, so the two must change together. Events must be
// sorted by frame, since only differences are stored and an earlier frame would wrap. The limits
// decode enforces are not checked here.
std::string encode(const RunRecord& r) {
    std::string out(kMagic);
    put_varint(out, zigzag(r.day));
    put_u32(out, r.content_version);
    put_varint(out, zigzag(r.score));
    put_varint(out, r.frames);
    put_varint(out, r.screen == ScreenRect{} ? 0 : 1);
    if (r.screen != ScreenRect{}) put_screen(out, r.screen);
    put_varint(out, r.events.size());
    uint32_t frame = 0;
    for (const InputEvent& e : r.events) {
        // Frame difference above, kind in the low three bits: a release 5 frames after the last
        // event is 5 * 8 + 2 = 42. Gaps up to 15 frames fit in one byte.
        put_varint(out,
                   (static_cast<uint64_t>(e.frame - frame) << 3) | static_cast<uint8_t>(e.kind));
        frame = e.frame;
        if (e.kind == EventKind::screen) put_screen(out, e.screen);
        if (e.kind == EventKind::back || e.kind == EventKind::screen) continue;
        put_varint(out, zigzag(e.x8));
        put_varint(out, zigzag(e.y8));
    }
    // The sum covers everything before it, the mark included, and is computed before put_u32
    // appends to the same string.
    put_u32(out, fnv1a(out));
    return to_base64url(out);
}

// Checks run from cheap to detailed, and a value is range-checked before it is narrowed. `error`
// is written only on a refusal; on success it keeps what it held.
std::optional<RunRecord> decode(std::string_view text, std::string& error) {
    const auto fail = [&error](const char* why) -> std::optional<RunRecord> {
        error = why;
        return std::nullopt;
    };
    if (text.size() > kMaxRecordText) return fail("the record is too large");
    const std::optional<std::string> bytes = from_base64url(text);
    if (!bytes) return fail("the record is not base64url text");
    // The mark and the four checksum bytes must both be there, or the size() - 4 below could wrap.
    if (bytes->size() < kMagic.size() + 4) return fail("the record does not start as a record");
    const bool first_form = bytes->compare(0, kMagic1.size(), kMagic1) == 0;
    if (!first_form && bytes->compare(0, kMagic.size(), kMagic) != 0)
        return fail("the record does not start as a record");
    const std::string_view body(bytes->data(), bytes->size() - 4);
    Reader tail(std::string_view(*bytes).substr(body.size()));
    uint32_t sum = 0;
    if (!tail.u32(sum) || sum != fnv1a(body)) return fail("the record is damaged or truncated");

    Reader in(body.substr(kMagic.size()));
    RunRecord r;
    uint64_t day = 0, score = 0, frames = 0, count = 0;
    if (!in.varint(day) || !in.u32(r.content_version) || !in.varint(score) || !in.varint(frames))
        return fail("the record's head is truncated");
    // The first form has no such flag: it stays 0 and the record keeps the default screen, the
    // canvas.
    uint64_t other_screen = 0;
    if (!first_form && !in.varint(other_screen)) return fail("the record's head is truncated");
    if (other_screen > 1) return fail("the record's screen is not a screen");
    if (other_screen) {
        if (!read_screen(in, r.screen)) return fail("the record's head is truncated");
        if (!sound(r.screen)) return fail("the record's screen is not a screen");
    }
    if (!in.varint(count)) return fail("the record's head is truncated");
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
    // Summed in 64 bits: the frame is at most kMaxFrames before each addition and the gap is below
    // 2^62, so a huge gap cannot wrap past the check below.
    uint64_t frame = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t head = 0;
        if (!in.varint(head)) return fail("an event is truncated");
        InputEvent e;
        // The same head reads differently by form: 42 is a release after 5 frames in the second,
        // after 10 in the first.
        const int kind_bits = first_form ? 2 : 3;
        frame += head >> kind_bits;
        if (frame > r.frames) return fail("an event comes after the battle's end");
        e.frame = static_cast<uint32_t>(frame);
        const uint64_t kind = head & ((1u << kind_bits) - 1);
        // Three bits can also say 5 to 7, which name no EventKind, so they are refused before the
        // cast.
        if (kind > static_cast<uint8_t>(EventKind::screen)) return fail("an event is of no kind");
        e.kind = static_cast<EventKind>(kind);
        if (e.kind == EventKind::screen) {
            if (!read_screen(in, e.screen)) return fail("an event is truncated");
            if (!sound(e.screen)) return fail("an event's screen is not a screen");
        } else if (e.kind != EventKind::back) {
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
