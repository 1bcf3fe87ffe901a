// The menu's daily challenge button and panel.
#include "online/daily_panel.h"

#include "daily/daily_battle.h"
#include "daily/daily_level.h"
#include "daily/day.h"
#include "daily/kept_run.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/campaign.h"

namespace online {
namespace {

// References set in the scene may be empty, so a label that is not there is skipped.
void set_text(const platform::Ref<platform::Text>& t, std::string text) {
    if (t) t->text = std::move(text);
}

void show(const platform::ObjectRef& o, bool on) {
    if (platform::GameObject* g = o.get()) g->set_active(on);
}

}  // namespace

// "3 ژانویه 2027": digits in a run of their own, which the shaper keeps in order.
std::string dailyPanel::date_in_words(int32_t day) {
    // The cuts below rely on the fixed width of YYYY-MM-DD. For 2027-01-03, "01" is read as 1 and
    // gives the key "daily.month.1", "03" loses its zero, and the first four characters are the
    // year.
    const std::string iso = daily::day_text(day);  // YYYY-MM-DD
    const int month = std::stoi(iso.substr(5, 2));
    const std::string month_key = "daily.month." + std::to_string(month);
    return std::to_string(std::stoi(iso.substr(8, 2))) + " " + text(month_key.c_str()) + " " +
           iso.substr(0, 4);
}

const std::string& dailyPanel::text(const char* key) {
    return engine().strings().get(key);
}

void dailyPanel::start() {
    const int32_t reached = engine().store().get(progress::kHighestLevel);
    // Strictly greater: a stored level equal to kOpensAfterLevel still hides the button.
    show(button, reached > daily::kOpensAfterLevel);
    if (daily::kept_run_unsent(engine().store())) send_kept_run();
}

void dailyPanel::send_kept_run() {
    const std::optional<daily::RunRecord> run = daily::kept_run(engine().store());
    // Without a manager the run stays unsent in the store, so a later start() tries again.
    if (!run || !manager) return;
    // The callbacks run after this method has returned, so they carry copies. They mark the run
    // that was sent, even if the store holds another one by then.
    const int32_t day = run->day;
    const int32_t score = run->score;
    manager->client().submit_daily_run(
        daily::encode(*run),
        [this, day, score](const DailyRunResult&) {
            daily::mark_run_sent(engine().store(), day, score);
        },
        [this, day, score](const BackendError& e) {
            // A refused record would be refused again: it is not sent any more. Any other
            // failure (offline, a busy service) tries again at the next menu.
            if (e.status >= 400 && e.status < 500 && e.status != 401 && e.status != 429) {
                // A 404 gets here and ends the attempts; 401, 429 and 503 do not, and leave the
                // run unsent.
                engine().log().warn("the daily run was refused: " + e.message);
                daily::mark_run_sent(engine().store(), day, score);
            }
        });
}

// The status text and the rows take turns: a message hides the rows, and show_board() empties the
// status before it shows them again.
void dailyPanel::say(const char* key) {
    set_text(status, text(key));
    show(rows, false);
}

void dailyPanel::Open() {
    show(panel, true);
    const int32_t today = daily::today();
    set_text(day_label,
             text("daily.rules_prefix") + " " + date_in_words(today) + "\n" + text("daily.rules"));
    for (auto* list : {&ranks, &names, &scores})
        for (const auto& t : *list) set_text(t, "");
    // The last board is forgotten before show_own() runs, or its place would be printed beside the
    // score.
    best_player_.clear();
    own_place_.clear();
    show(watch_best, false);
    // The player's own score comes from the local store, so it shows even when the service cannot
    // be reached.
    show_own();
    say("daily.loading");
    if (!manager) return say("daily.offline");
    // An answer counts only while its number is the latest. Open, close, open makes the counter 1,
    // 2, 3, so the answer to the first opening is ignored.
    const int asked = ++asked_;
    manager->client().get_daily_board(
        daily::day_text(today),
        [this, asked](const DailyBoardResult& r) {
            if (asked == asked_) show_board(r);
        },
        [this, asked](const BackendError&) {
            if (asked == asked_) say("daily.offline");
        });
}

void dailyPanel::show_board(const DailyBoardResult& result) {
    const std::size_t shown =
        std::min({result.entries.size(), ranks.size(), names.size(), scores.size()});
    for (std::size_t i = 0; i < shown; ++i) {
        const LeaderboardEntry& e = result.entries[i];
        set_text(ranks[i], std::to_string(e.position));
        set_text(names[i],
                 e.display_name.empty() ? text("online.leaderboard_unnamed") : e.display_name);
        set_text(scores[i], std::to_string(e.value));
    }
    // Set before show_own(), which prints it, and before the return for an empty board, so the own
    // line is redrawn in both cases.
    if (result.own) own_place_ = std::to_string(result.own->position);
    show_own();
    if (shown == 0) return say("daily.empty");
    best_player_ = result.entries.front().player_id;
    show(watch_best, true);
    set_text(status, "");
    show(rows, true);
}

void dailyPanel::show_own() {
    const std::optional<daily::RunRecord> run = daily::kept_run(engine().store());
    // A run kept from an earlier day counts as none.
    const bool today = run && run->day == daily::today();
    show(watch_mine, today);
    if (!today) return set_text(own, text("daily.own_none"));
    std::string line = text("daily.own_best") + " " + std::to_string(run->score);
    if (!own_place_.empty()) line += "   " + text("daily.own_place") + " " + own_place_;
    set_text(own, line);
}

void dailyPanel::Close() {
    // This also drops a run WatchBest() is waiting for, whose answer would otherwise load the
    // battle scene after the panel was closed.
    ++asked_;
    show(panel, false);
}

void dailyPanel::Play() {
    const auto session = daily::session_of(engine());
    if (!session) return;
    session->day = daily::today();
    // The session may still hold a run from WatchMine() or WatchBest(); a battle to be played must
    // start without one.
    session->playback.reset();
    engine().clock().set_time_scale(1);
    engine().load_scene(daily::kDailySceneName);
}

void dailyPanel::WatchMine() {
    const auto session = daily::session_of(engine());
    const std::optional<daily::RunRecord> run = daily::kept_run(engine().store());
    if (!session || !run) return;
    session->playback = *run;
    engine().clock().set_time_scale(1);
    engine().load_scene(daily::kDailySceneName);
}

void dailyPanel::WatchBest() {
    if (!manager || best_player_.empty()) return;
    // The counter is shared with Open(), so a newer press replaces an older one and a late board
    // answer cannot overwrite the loading message.
    const int asked = ++asked_;
    say("daily.loading");
    manager->client().get_daily_best_run(
        daily::day_text(daily::today()), best_player_,
        [this, asked](const BestRunResult& r) {
            if (asked != asked_) return;
            std::string error;
            const auto run = daily::decode(r.record, error);
            const auto session = daily::session_of(engine());
            // A record that cannot be decoded ends like a failed request, with a message and no
            // change of scene.
            if (!run || !session) return say("daily.offline");
            session->playback = *run;
            engine().clock().set_time_scale(1);
            engine().load_scene(daily::kDailySceneName);
        },
        [this, asked](const BackendError&) {
            if (asked == asked_) say("daily.offline");
        });
}

}  // namespace online
