// Reading one level's data file (content/levels/) into its waves and battle values.
#include "units/level_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/data/json_read.h"
#include "units/limits.h"

namespace units {

using nlohmann::json;

namespace {

// Collects the first error; every read after it is skipped.
class Reader {
  public:
    // The source is only a label put before each error message; no file is opened under this name.
    explicit Reader(std::string source) : source_(std::move(source)) {}
    // An empty message stands for success, so an error is only recorded if its text is not empty,
    // which the source and path prefixes in fail() ensure.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Later messages are dropped, so the order of the checks decides what is reported. With source
    // "level_03.json", path "enemy[0].Health" and "missing", the message reads "level_03.json:
    // enemy[0].Health: missing".
    void fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = source_ + ": " + path + ": " + what;
    }
    // Null means an absent key or an earlier failure; callers return on it either way and leave
    // their output as it was. The path is glued straight to the key, so a nested path must end in
    // a dot ("battle."). The pointer looks into the document and is good only while that lives.
    const json* field(const json& obj, const std::string& path, const char* key, bool required) {
        if (failed()) return nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(path + key, "missing");
            return nullptr;
        }
        return &*it;
    }
    void integer(const json& obj, const std::string& path, const char* key, int32_t& out,
                 bool required = true) {
        const json* v = field(obj, path, key, required);
        if (!v) return;
        // The test is on how the number is written: 3 passes, 3.0 is stored as a floating value
        // and is refused.
        if (!v->is_number_integer()) return fail(path + key, "expected a whole number");
        // Checked for unsigned values too: 2^64-1 read as a signed number would be -1.
        const std::optional<int32_t> n = platform::json_int32(*v);
        if (!n) return fail(path + key, "out of range");
        out = *n;
    }
    void number(const json& obj, const std::string& path, const char* key, float& out,
                bool required = true) {
        const json* v = field(obj, path, key, required);
        if (!v) return;
        // Whole numbers pass here too, so a speed may be written 2 or 2.0.
        if (!v->is_number()) return fail(path + key, "expected a number");
        const std::optional<float> n = platform::json_float(*v);
        if (!n) return fail(path + key, "out of range");
        out = *n;
    }
    // A value read must lie in its declared range (units/limits.h).
    void within(const std::string& at, double value, double min, double max) {
        // Both ends are allowed. The check sees whatever the field holds, so a default kept for an
        // absent key must lie in the range as well.
        if (!failed() && (value < min || value > max))
            fail(at, "out of its range " + platform::range_text(min, max));
    }
    // Zero is accepted. The sign is tested only after a good read, so a type error is reported as
    // such.
    void seconds(const json& obj, const std::string& path, const char* key, float& out,
                 bool required = true) {
        number(obj, path, key, out, required);
        if (!failed() && out < 0) fail(path + key, "must not be negative");
    }
    void text(const json& obj, const std::string& path, const char* key, std::string& out,
              bool required = true) {
        const json* v = field(obj, path, key, required);
        if (!v) return;
        if (!v->is_string()) return fail(path + key, "expected a text");
        out = v->get<std::string>();
    }
    void flag(const json& obj, const std::string& path, const char* key, bool& out) {
        const json* v = field(obj, path, key, false);
        if (!v) return;
        if (!v->is_boolean()) return fail(path + key, "expected true or false");
        out = v->get<bool>();
    }
    // A misspelt key would otherwise leave its field at the default without a word.
    void known_keys(const json& obj, const std::string& path,
                    std::initializer_list<const char*> keys) {
        // Callers run this before reading the fields, so a misspelt required key is reported as
        // "unknown key" under its own spelling rather than as the right key "missing".
        for (const auto& [key, value] : obj.items()) {
            // "comment" is allowed in each object checked, with a value of any type, so that level
            // files can carry notes.
            bool known = key == "comment";
            for (const char* k : keys) known = known || key == k;
            if (!known) return fail(path + key, "unknown key");
        }
    }
    // Only the list itself is checked; the type of its elements is left to the caller.
    const json* list(const json& obj, const std::string& path, const char* key,
                     bool required = true) {
        const json* v = field(obj, path, key, required);
        if (!v) return nullptr;
        if (!v->is_array()) {
            fail(path + key, "expected a list");
            return nullptr;
        }
        return v;
    }
    // Appends to the output without clearing it. A wrong element stops the reading with the
    // earlier ones already added, which does no harm because a failed level is not returned.
    void texts(const json& obj, const std::string& path, const char* key,
               std::vector<std::string>& out, bool required) {
        const json* v = list(obj, path, key, required);
        if (!v) return;
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_string())
                return fail(path + key + "[" + std::to_string(i) + "]", "expected a text");
            out.push_back((*v)[i].get<std::string>());
        }
    }

  private:
    std::string source_;
    std::string error_;
};

bool is_lane(const std::string& s) {
    // The length is tested first, so an empty string never reaches s[0], and "10" or "05" is
    // refused.
    return s.size() == 1 && s[0] >= '1' && s[0] <= '5';
}

// The path comes with its closing dot, as in "enemy[2].", ready for a key to follow.
void read_wave(Reader& r, const json& w, const std::string& path, WaveSpec& out) {
    // Drops the closing dot, so the message names "enemy[2]". This relies on the path not being
    // empty.
    if (!w.is_object()) return r.fail(path.substr(0, path.size() - 1), "expected an object");
    r.known_keys(
        w, path,
        {"name_", "kind", "Iron_After_Die", "Health", "speed", "PowerDamage", "Number_to_Create"});
    r.text(w, path, "name_", out.name_, false);
    r.text(w, path, "kind", out.kind);
    r.integer(w, path, "Iron_After_Die", out.Iron_After_Die);
    r.integer(w, path, "Health", out.Health);
    r.number(w, path, "speed", out.speed);
    r.integer(w, path, "PowerDamage", out.PowerDamage);
    r.integer(w, path, "Number_to_Create", out.Number_to_Create);
    // These plain messages must come before the range checks below, which would refuse the same
    // values: with Health 0 the first error kept is "must be at least 1", not the range text.
    if (!r.failed() && out.Health <= 0) r.fail(path + "Health", "must be at least 1");
    if (!r.failed() && out.speed < 0) r.fail(path + "speed", "must not be negative");
    if (!r.failed() && out.PowerDamage < 0) r.fail(path + "PowerDamage", "must not be negative");
    using namespace limits;
    // Counted in bytes, not letters: a name in a script that takes two bytes a letter in UTF-8
    // reaches the limit in half as many letters.
    r.within(path + "name_", static_cast<double>(out.name_.size()), 0, kMaxTextBytes);
    r.within(path + "Iron_After_Die", out.Iron_After_Die, 0, kMaxIron);
    r.within(path + "Health", out.Health, 1, kMaxHealth);
    r.within(path + "speed", out.speed, kMinSpeed, kMaxSpeed);
    r.within(path + "PowerDamage", out.PowerDamage, 0, kMaxDamage);
    // A wave of zero enemies is valid.
    r.within(path + "Number_to_Create", out.Number_to_Create, 0, kMaxWaveEnemies);
}

// The message in read_challenge spells these names out by hand, so a rule added here must be added
// there too.
constexpr std::array<std::string_view, 3> kChallengeRules{"no_power_ups", "max_soldiers",
                                                          "no_soldier_lost"};

// The section may be left out, but once present it must hold both lists, though either may be
// empty.
void read_offer(Reader& r, const json& doc, LevelOffer& out) {
    const json* offer = r.field(doc, "", "offer", false);
    if (!offer) return;
    if (!offer->is_object()) return r.fail("offer", "expected an object");
    r.known_keys(*offer, "offer.", {"soldiers", "power_ups"});
    r.texts(*offer, "offer.", "soldiers", out.soldiers, true);
    r.texts(*offer, "offer.", "power_ups", out.power_ups, true);
    r.within("offer.soldiers", static_cast<double>(out.soldiers.size()), 0, 16);
    r.within("offer.power_ups", static_cast<double>(out.power_ups.size()), 0, 16);
    // Set last, so it is true only when both lists were read whole and within their limits.
    out.given = !r.failed();
}

void read_challenge(Reader& r, const json& doc, LevelChallenge& out) {
    const json* challenge = r.field(doc, "", "challenge", false);
    if (!challenge) return;
    if (!challenge->is_object()) return r.fail("challenge", "expected an object");
    r.known_keys(*challenge, "challenge.", {"rule", "limit", "coins", "gems"});
    r.text(*challenge, "challenge.", "rule", out.rule);
    r.integer(*challenge, "challenge.", "limit", out.limit, false);
    r.integer(*challenge, "challenge.", "coins", out.coins, false);
    r.integer(*challenge, "challenge.", "gems", out.gems, false);
    // The comparison is exact, so a different case or a stray space makes the rule unknown.
    if (!r.failed() && !known_challenge(out.rule))
        r.fail("challenge.rule",
               "expected \"no_power_ups\", \"max_soldiers\" or \"no_soldier_lost\"");
    r.within("challenge.limit", out.limit, 0, limits::kMaxWaveEnemies);
    r.within("challenge.coins", out.coins, 0, limits::kMaxIron);
    r.within("challenge.gems", out.gems, 0, limits::kMaxIron);
    // A limit of 0 passes the general range above, since the other rules may carry it; only
    // "max_soldiers" needs at least 1.
    if (!r.failed() && out.rule == "max_soldiers" && out.limit < 1)
        r.fail("challenge.limit", "must be at least 1 for \"max_soldiers\"");
}

}  // namespace

// Optional as a whole, but a chest that is present needs both its iron and at least one price.
// Prices keep the order of the file.
void read_war_chest(Reader& r, const json& doc, LevelWarChest& out) {
    const json* chest = r.field(doc, "", "war_chest", false);
    if (!chest) return;
    if (!chest->is_object()) return r.fail("war_chest", "expected an object");
    r.known_keys(*chest, "war_chest.", {"iron", "prices"});
    r.integer(*chest, "war_chest.", "iron", out.iron);
    r.within("war_chest.iron", out.iron, 1, limits::kMaxIron);
    const json* prices = r.list(*chest, "war_chest.", "prices");
    if (!prices) return;
    // The count is checked before the loop, and the loop stops on failure, so an overlong list is
    // refused without reading its elements.
    r.within("war_chest.prices", static_cast<double>(prices->size()), 1, limits::kMaxWarChestUses);
    for (size_t i = 0; i < prices->size() && !r.failed(); ++i) {
        const std::string at = "war_chest.prices[" + std::to_string(i) + "]";
        // The type is tested before converting, so 2.5 or "5" gives no value. A whole number too
        // large for 32 bits ends in the same message.
        const std::optional<int32_t> n =
            (*prices)[i].is_number_integer() ? platform::json_int32((*prices)[i]) : std::nullopt;
        if (!n) return r.fail(at, "expected a whole number of coins");
        r.within(at, *n, 1, limits::kMaxIron);
        out.prices.push_back(*n);
    }
}

bool known_challenge(std::string_view rule) {
    return std::find(kChallengeRules.begin(), kChallengeRules.end(), rule) != kChallengeRules.end();
}

// Checks run from the outside in: valid JSON, then an object, then its sections in turn. The
// sections share one Reader, so the result holds either a complete level or the first error met,
// not a list of them.
LevelFileResult parse_level_file(std::string_view json_text, const std::string& source) {
    LevelFileResult result;
    platform::JsonRead read = platform::parse_json(json_text, source);
    if (!read.ok()) {
        result.error = read.error;
        return result;
    }
    const json& doc = read.value;
    if (!doc.is_object()) {
        result.error = source + ": expected an object";
        return result;
    }
    Reader r(source);
    LevelFile level;
    // Each top-level key read below must be listed here, or files using it are refused.
    r.known_keys(doc, "",
                 {"level", "Start_Fight_Time", "SumSoldiers", "wavs", "active_lanes", "battle",
                  "enemy", "offer", "challenge", "war_chest"});
    r.integer(doc, "", "level", level.level, false);
    r.seconds(doc, "", "Start_Fight_Time", level.Start_Fight_Time);
    r.integer(doc, "", "SumSoldiers", level.SumSoldiers, false);
    r.within("Start_Fight_Time", level.Start_Fight_Time, 0, limits::kMaxWaitSeconds);
    r.within("SumSoldiers", level.SumSoldiers, 0, limits::kMaxWaveEnemies);
    if (const json* wavs = r.list(doc, "", "wavs")) {
        for (size_t i = 0; i < wavs->size() && !r.failed(); ++i) {
            const std::string path = "wavs[" + std::to_string(i) + "]";
            const std::optional<float> seconds = platform::json_float((*wavs)[i]);
            // The type is tested ahead of the conversion's result, so a text in the list is
            // reported as a wrong type and not as "out of range".
            if (!(*wavs)[i].is_number())
                r.fail(path, "expected a number of seconds");
            else if (!seconds)
                r.fail(path, "out of range");
            else if (*seconds < 0)
                r.fail(path, "must not be negative");
            else
                level.wavs.push_back(*seconds);
            // Adds the upper limit. A negative value also falls outside the range, but its message
            // above was recorded first and stands.
            if (seconds) r.within(path, *seconds, 0, limits::kMaxWaitSeconds);
        }
        r.within("wavs", static_cast<double>(wavs->size()), 0, limits::kMaxWaves);
        // The count check above lets zero through on purpose, so that an empty list gets this
        // clearer message.
        if (!r.failed() && level.wavs.empty()) r.fail("wavs", "needs at least one interval");
    }
    r.texts(doc, "", "active_lanes", level.active_lanes, true);
    for (size_t i = 0; i < level.active_lanes.size() && !r.failed(); ++i)
        if (!is_lane(level.active_lanes[i]))
            r.fail("active_lanes[" + std::to_string(i) + "]", "expected a lane \"1\" to \"5\"");
    if (!r.failed() && level.active_lanes.empty())
        r.fail("active_lanes", "needs at least one lane");
    // Optional, and so is each key in it; what is absent keeps its default. A failure here does
    // not return: the reads that follow do nothing once the Reader has failed.
    if (const json* battle = r.field(doc, "", "battle", false)) {
        if (!battle->is_object()) {
            r.fail("battle", "expected an object");
        } else {
            r.known_keys(*battle, "battle.",
                         {"getIrons_user", "Health_Castle", "Showtutorial", "Description"});
            r.integer(*battle, "battle.", "getIrons_user", level.battle.getIrons_user, false);
            r.integer(*battle, "battle.", "Health_Castle", level.battle.Health_Castle, false);
            r.within("battle.getIrons_user", level.battle.getIrons_user, 0, limits::kMaxIron);
            r.within("battle.Health_Castle", level.battle.Health_Castle, 0,
                     limits::kMaxCastleHealth);
            r.flag(*battle, "battle.", "Showtutorial", level.battle.Showtutorial);
            r.texts(*battle, "battle.", "Description", level.battle.Description, false);
        }
    }
    if (const json* waves = r.list(doc, "", "enemy")) {
        // The count of enemies still to fall holds them all, so their sum must fit in it.
        int64_t enemies = level.SumSoldiers;
        // The list must be present but may be empty, unlike "wavs" and "active_lanes".
        r.within("enemy", static_cast<double>(waves->size()), 0, limits::kMaxWaves);
        for (size_t i = 0; i < waves->size() && !r.failed(); ++i) {
            WaveSpec w;
            read_wave(r, (*waves)[i], "enemy[" + std::to_string(i) + "].", w);
            // Summed in 64 bits so that the total can pass the 32-bit limit and be caught, instead
            // of overflowing. With SumSoldiers 10 and waves of 5 and 7 it reaches 22. A negative
            // count, already refused by read_wave, adds nothing.
            enemies += std::max(w.Number_to_Create, 0);
            if (!r.failed() && enemies > INT32_MAX)
                r.fail("enemy[" + std::to_string(i) + "].Number_to_Create",
                       "the waves add up to more than 2147483647 enemies");
            level.enemy.push_back(std::move(w));
        }
    }
    // These three need no check between them: each begins with a field() call, which gives null
    // after a failure.
    read_offer(r, doc, level.offer);
    read_challenge(r, doc, level.challenge);
    read_war_chest(r, doc, level.war_chest);
    // The single point where a failure turns into a result; the half-filled level is dropped here,
    // so callers do not see partial values.
    if (r.failed()) {
        result.error = r.error();
        return result;
    }
    result.value = std::move(level);
    return result;
}

LevelFileResult load_level_file(const std::filesystem::path& file, const std::string& shown_name) {
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    // Both are needed: a file can have a readable size and still refuse to open.
    if (ec || !in) {
        LevelFileResult missing;
        missing.error = shown_name + ": the file is missing or cannot be read";
        return missing;
    }
    // Tested before reading, so an oversized file is not pulled into memory.
    if (size > platform::kMaxJsonFileBytes) {
        LevelFileResult large;
        large.error = shown_name + ": the file is too large";
        return large;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_level_file(text.str(), shown_name);
}

// Pads to two digits without cutting longer numbers: 3 gives "level_03.json", 123 gives
// "level_123.json". The longest 32-bit value, with its sign, makes 22 characters, which fits the
// buffer.
std::string level_file_name(std::string_view folder, int32_t level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.json", static_cast<int>(level));
    std::string out(folder);
    // "content/levels" and "content/levels/" give the same path, and an empty folder gives the
    // bare file name rather than one starting at the root.
    if (!out.empty() && out.back() != '/') out += '/';
    return out + name;
}

}  // namespace units
