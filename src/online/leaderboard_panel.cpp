// The leaderboard panel: asking the service for the first places and showing them.
#include "online/leaderboard_panel.h"

#include "online/shown_name.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/log.h"

namespace online {
namespace {

// Both requests in Open() use this name, so the list and the player's own line come from the same
// statistic.
constexpr const char* kStatistic = "LevelPlayer";

void set_text(const platform::Ref<platform::Text>& t, std::string text) {
    if (t) t->text = std::move(text);
}

}  // namespace

const std::string& leaderboardPanel::text(const char* key) {
    return engine().strings().get(key);
}

void leaderboardPanel::clear_rows() {
    for (auto* list : {&ranks, &names, &levels})
        for (const auto& t : *list) set_text(t, "");
}

// A message replaces the rows; show_places() empties it before it shows them again.
void leaderboardPanel::say(const char* key) {
    set_text(status, text(key));
    if (rows) rows->set_active(false);
}

void leaderboardPanel::Open() {
    if (panel) panel->set_active(true);
    clear_rows();
    set_text(own, "");
    say("online.leaderboard_loading");
    if (!manager) return show_offline();
    // Both requests below share one number. A later Open() or Close() raises the counter, and
    // answers with the old number are ignored.
    const int asked = ++asked_;
    BackendClient& client = manager->client();
    // Asks for as many places as there are rank labels. In this method the local name hides the
    // member rows.
    const int rows = static_cast<int>(ranks.size());
    client.get_leaderboard(
        kStatistic, rows,
        [this, asked](const LeaderboardResult& r) {
            if (asked == asked_) show_places(r);
        },
        [this, asked](const BackendError&) {
            if (asked == asked_) show_offline();
        });
    // The two answers may come in either order. A failure here is passed over: the list can still
    // be shown, and the own line stays as it is.
    client.get_own_leaderboard_entry(
        kStatistic,
        [this, asked](const OwnEntryResult& r) {
            if (asked == asked_) show_own(r);
        },
        [](const BackendError&) {});
}

void leaderboardPanel::Close() {
    ++asked_;
    if (panel) panel->set_active(false);
}

void leaderboardPanel::show_places(const LeaderboardResult& result) {
    clear_rows();
    // The shortest list decides: ten entries with eight name labels fill eight rows.
    const std::size_t shown =
        std::min({result.entries.size(), ranks.size(), names.size(), levels.size()});
    for (std::size_t i = 0; i < shown; ++i) {
        const LeaderboardEntry& e = result.entries[i];
        set_text(ranks[i], std::to_string(e.position));
        const std::string name = shown_name(e.display_name);
        // The test is on the name shown_name() returns, not the one received, so a name it empties
        // also gets the placeholder.
        set_text(names[i], name.empty() ? text("online.leaderboard_unnamed") : name);
        set_text(levels[i], text("online.leaderboard_level") + " " + std::to_string(e.value));
    }
    if (shown == 0) return say("online.leaderboard_empty");
    set_text(status, "");
    if (rows) rows->set_active(true);
}

void leaderboardPanel::show_own(const OwnEntryResult& result) {
    // An answer without an entry is a success: the player simply has no place yet.
    if (!result.entry) return set_text(own, text("online.leaderboard_not_ranked"));
    set_text(own, text("online.leaderboard_own") + " " + std::to_string(result.entry->position) +
                      "  —  " + text("online.leaderboard_level") + " " +
                      std::to_string(result.entry->value));
}

void leaderboardPanel::show_offline() {
    clear_rows();
    // The own entry may have arrived before the list failed, so its line is emptied too.
    set_text(own, "");
    say("online.leaderboard_offline");
}

}  // namespace online
