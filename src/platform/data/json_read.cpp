// Bounded JSON parsing and checked number conversions for content files.
#include "platform/data/json_read.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace platform {

using nlohmann::json;

namespace {

// Walks the text for the parser and counts what it has read, so a key can be told by its line.
class CountingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The count is held by pointer because the parser copies iterators freely: each copy then adds
    // to the one total that DepthCheck reads while the parse is running.
    CountingIterator(const char* at, std::size_t* read) : at_(at), read_(read) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*read_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Compares addresses only; the end iterator shares the counter too, so the count could not
    // tell the two apart.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

  private:
    const char* at_;
    std::size_t* read_;
};

// A first pass that only counts nesting, so the real parse never sees a document too deep to
// walk. It also catches every syntax error and every number nlohmann cannot hold.
// It refuses a key given twice in one object too: the parser would keep the last in silence.
class DepthCheck : public nlohmann::json_sax<json> {
  public:
    // `read` is kept as a reference to the live counter, not as a number, so key() sees how far
    // the parser has come at the moment it is called. The counter and the text must outlive the
    // check.
    DepthCheck(std::string_view text, const std::size_t& read) : text_(text), read_(read) {}
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Each object gets its own key table before its first key arrives. If enter() then refuses the
    // depth, the table is left behind, which is harmless since the parse ends there.
    bool start_object(std::size_t) override {
        objects_.emplace_back();
        return enter();
    }
    bool key(string_t& name) override {
        const auto [first, fresh] = objects_.back().try_emplace(name, read_);
        if (fresh) return true;
        error = "the key " + quote_excerpt(name) + " is given twice in one object, on line " +
                std::to_string(line_at(first->second)) + " and on line " +
                std::to_string(line_at(read_));
        return false;
    }
    bool end_object() override {
        objects_.pop_back();
        return leave();
    }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // what() reads "[json.exception.parse_error.101] parse error at line 3, ...".
        std::string message = e.what();
        if (const size_t close = message.find("] "); close != std::string::npos)
            message.erase(0, close + 2);
        error = "not valid JSON: " + message;
        return false;
    }

  private:
    // Objects and arrays share one depth: the 64th open level passes, the 65th sets the error and
    // stops the parse.
    bool enter() {
        if (++depth_ <= kMaxJsonDepth) return true;
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    bool leave() {
        --depth_;
        return true;
    }
    // Offsets are where the parser stood after reading a key and the character after it.
    std::size_t line_at(std::size_t offset) const {
        // Lines are counted from the start of the text each time, which is affordable because it
        // happens only once a duplicate has been found. The clamp keeps the range inside the text.
        const std::size_t upto = std::min(offset, text_.size());
        return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + upto, '\n'));
    }
    std::string_view text_;
    const std::size_t& read_;
    // One table per open object, innermost last, from key to the offset where it was first read.
    // Arrays add none, so the same key in two objects of a list is no duplicate.
    std::vector<std::unordered_map<std::string, std::size_t>> objects_;
    int depth_ = 0;
};

}  // namespace

// Parses twice: the first pass builds no document and only looks for reasons to refuse the text,
// the second builds the value. Text that fails the first pass does not reach the second.
JsonRead parse_json(std::string_view text, std::string_view source) {
    JsonRead out;
    std::size_t read = 0;
    DepthCheck check(text, read);
    const bool fine = json::sax_parse(CountingIterator(text.data(), &read),
                                      CountingIterator(text.data() + text.size(), &read), &check,
                                      json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
    if (!fine) {
        out.error = std::string(source) + ": " +
                    (check.error.empty() ? std::string("not valid JSON") : check.error);
        return out;
    }
    out.value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (out.value.is_discarded()) {
        // A discarded value is a special state of the library's type; a plain null is handed out
        // in its place.
        out.value = json();
        out.error = std::string(source) + ": not valid JSON";
    }
    return out;
}

JsonRead read_json_file(const std::filesystem::path& file, std::string_view source) {
    // The error-code overload turns a missing file into a result with an error instead of an
    // exception.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return {json(), std::string(source) + ": the file could not be read"};
    if (size > kMaxJsonFileBytes) return {json(), std::string(source) + ": the file is too large"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {json(), std::string(source) + ": the file could not be read"};
    std::ostringstream text;
    // An empty file leaves `text` empty, and parse_json then refuses it as a syntax error.
    text << in.rdbuf();
    if (in.bad()) return {json(), std::string(source) + ": the file could not be read"};
    return parse_json(text.str(), source);
}

// Takes whole numbers as well as fractions. The range is checked as a double, before narrowing:
// 1e39 is a finite double but lies past the largest float, about 3.4e38, so it gives nothing.
std::optional<float> json_float(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const auto v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

std::optional<int32_t> json_int32(const json& value) {
    // Unsigned values must be tested first: the library counts them as integers too, and reading
    // one past the int64 range as int64_t would wrap it to a negative number. 3000000000 is
    // refused here; 3.0 is stored as a float and refused below.
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string json_excerpt(const json& value) {
    // The replace handler substitutes malformed UTF-8, where the default handler would throw.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string range_text(double min, double max) {
    const auto shown = [](double v) {
        char text[32];
        // %g drops trailing zeros, so 20.0 is shown as "20" and 0.05 as "0.05".
        std::snprintf(text, sizeof text, "%.10g", v);
        return std::string(text);
    };
    return shown(min) + " to " + shown(max);
}

std::string quote_excerpt(std::string_view text) {
    if (text.size() <= kMaxQuotedBytes) return "\"" + std::string(text) + "\"";
    std::size_t cut = kMaxQuotedBytes;
    // Back off continuation bytes so a Persian letter is never cut in half.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return "\"" + std::string(text.substr(0, cut)) + "\"... (" + std::to_string(text.size()) +
           " bytes)";
}

}  // namespace platform
