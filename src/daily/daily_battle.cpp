// The "Daily" scene: the level of the day built as a level scene, recording or replaying.
#include "daily/daily_battle.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "battle/game_manager.h"
#include "battle/level_scene.h"
#include "daily/content_version.h"
#include "daily/daily_level.h"
#include "daily/day.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"

namespace daily {

namespace {

// A played-back record that has not ended this many frames after its own end never will.
constexpr uint32_t kOverrunFrames = 120;

// Rounds to the nearest eighth, with halves going away from zero: 10.3 times 8 is 82.4, stored as
// 82, and from_eighths turns it back into 10.25. Eighths are exact in binary floats at screen
// sizes, so a stored position comes back identical on every replay.
int32_t eighths(float v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * 8.0));
}

platform::Vec2 from_eighths(int32_t x8, int32_t y8) {
    return {static_cast<float>(x8) / 8.0f, static_cast<float>(y8) / 8.0f};
}

ScreenRect screen_in_eighths(platform::Rect r) {
    return {.x8 = eighths(r.x), .y8 = eighths(r.y), .w8 = eighths(r.w), .h8 = eighths(r.h)};
}

platform::Rect screen_of(const ScreenRect& s) {
    const platform::Vec2 at = from_eighths(s.x8, s.y8), size = from_eighths(s.w8, s.h8);
    return {at.x, at.y, size.x, size.y};
}

// Records the player, or plays a record back, and reports the battle's end.
class daily_battle : public platform::BehaviourOf<daily_battle> {
  public:
    // awake reads this without a test, so build_daily sets it as soon as the component is added.
    std::shared_ptr<DailySession> session;

    // Takes hold of the battle for recording or replay: payouts go off, the starting frame and
    // time are noted, time steps are fixed, the screen is pinned and an observer is put on the
    // input. on_destroy undoes the engine-wide parts.
    void awake() override {
        if (auto* gm = scene().find_object_of_type<battle::GameManager>()) {
            // Has to happen while waking, since war_chest::start reads it to decide whether to
            // offer its button.
            gm->pays_out = false;
            // The head of the battle names the challenge instead of a level number.
            set_label(gm->level_word,
                      engine().strings().get(session->playback ? "daily.watching" : "daily.title"));
            set_label(gm->level_label, "");
        }
        start_frame_ = engine().clock().frame();
        start_time_ = engine().clock().time();
        // Recording and replay must advance by the same steps, or the same input would lead to a
        // different battle.
        engine().set_fixed_steps(true);
        if (session->playback) {
            result_.record = *session->playback;
            engine().pin_screen(screen_of(result_.record.screen));
            // update at frame n schedules the events of n + 1, so those of frame 0 have to be
            // scheduled here.
            feed(0);
        } else {
            result_.record.day = session->day;
            result_.record.content_version = session->content_version;
            // Rounded as recorded, so the battle lays its interface out as its replay will.
            screen_ = screen_in_eighths(engine().screen());
            result_.record.screen = screen_;
            engine().pin_screen(screen_of(screen_));
        }
        engine().input().set_observer(
            [this](platform::InputAction a, platform::Vec2 p) { return observe(a, p); });
    }

    // The outcome is tested first, so the frame on which the battle ends is finished before more
    // events are fed or a new screen is recorded. While recording, the rest only watches the
    // screen; while replaying, it feeds the record or gives up.
    void update() override {
        const uint32_t frame = index_of(engine().clock().frame());
        auto* gm = scene().find_object_of_type<battle::GameManager>();
        if (!ended_ && gm && gm->outcome() != battle::Outcome::None) return finish(*gm, frame);
        if (!session->playback && !ended_) return follow_screen();
        if (ended_) return;
        // For a record of 600 frames, frame 720 is still played and frame 721 gives up.
        if (frame > result_.record.frames + kOverrunFrames) {
            // Never ended: reported as a defeat that reached no score.
            ended_ = true;
            result_.record.score = -1;
            report();
            return;
        }
        feed(frame + 1);
    }

    void on_destroy() override {
        engine().input().set_observer({});
        engine().pin_screen(std::nullopt);
        engine().set_fixed_steps(false);
        // The player's store goes back into the engine, and the battle's store is kept in the
        // session, where the next daily battle finds it instead of opening the file again.
        if (session->player_store)
            session->battle_store = engine().swap_store(std::move(session->player_store));
    }

  private:
    uint32_t index_of(uint64_t clock_frame) const {
        // Frames count from the one after awake: with a start frame of 100, clock frame 101 is
        // index 0 and 102 is index 1. Recording and replay share this numbering.
        return static_cast<uint32_t>(clock_frame - start_frame_ - 1);
    }

    // A window or phone that changes shape mid-battle: the next frame is laid out on the new
    // screen, here and in the replay alike.
    void follow_screen() {
        // Lifting the pin lets the engine report the real window. The old screen is pinned again
        // at once because the current frame must still be laid out as recorded.
        engine().pin_screen(std::nullopt);
        const ScreenRect now = screen_in_eighths(engine().screen());
        engine().pin_screen(screen_of(screen_));
        // Sizes are compared in eighths, so a change that rounds away is ignored. Once the record
        // holds its limit of events the battle stays on the screen last recorded.
        if (now == screen_ || result_.record.events.size() >= kMaxRecordBytes / 2) return;
        screen_ = now;
        // The index is one ahead to match the one-frame delay of the scheduled change below, so
        // the replay switches on the same frame.
        InputEvent e{.frame = index_of(engine().clock().frame()) + 1,
                     .kind = EventKind::screen,
                     .screen = now};
        result_.record.events.push_back(e);
        engine().schedule_input(
            1, [this, now](platform::Input&) { engine().pin_screen(screen_of(now)); });
    }

    // Stands between the input and the game: the returned position is the one to use, and nothing
    // means the input is dropped. During a replay the viewer's own input is dropped, though back
    // leaves for scene 0, while events fed from the record pass.
    std::optional<platform::Vec2> observe(platform::InputAction action, platform::Vec2 p) {
        if (session->playback) {
            if (feeding_) return p;
            if (action == platform::InputAction::back) engine().load_scene(0);
            return std::nullopt;
        }
        if (ended_) return p;
        InputEvent e{.frame = index_of(engine().input_frame()),
                     .kind = static_cast<EventKind>(action),
                     .x8 = eighths(p.x),
                     .y8 = eighths(p.y)};
        // Back has no meaningful position, so it is zeroed to keep stray coordinates out of the
        // record.
        if (action == platform::InputAction::back) e.x8 = e.y8 = 0;
        if (result_.record.events.size() < kMaxRecordBytes / 2) result_.record.events.push_back(e);
        // The live battle gets the rounded position rather than the raw one, so it reacts to
        // exactly what the replay will feed.
        return from_eighths(e.x8, e.y8);
    }

    // Schedules the record's events of `frame` for that frame.
    void feed(uint32_t frame) {
        const auto& events = result_.record.events;
        // next_ only moves forward, so the events must be ordered by frame; several events of one
        // frame are scheduled in their recorded order.
        while (next_ < events.size() && events[next_].frame <= frame) {
            // Copied because the scheduled function runs later, when next_ has already moved on.
            const InputEvent e = events[next_++];
            engine().schedule_input(1, [this, e](platform::Input& in) {
                // The calls below come back through observe, which drops input during a replay
                // unless this flag is set.
                feeding_ = true;
                const platform::Vec2 p = from_eighths(e.x8, e.y8);
                switch (e.kind) {
                    case EventKind::press:
                        in.press(p);
                        break;
                    case EventKind::move:
                        in.move(p);
                        break;
                    case EventKind::release:
                        in.release(p);
                        break;
                    case EventKind::back:
                        in.press_back();
                        break;
                    case EventKind::screen:
                        engine().pin_screen(screen_of(e.screen));
                        break;
                }
                feeding_ = false;
            });
        }
    }

    // Fixes the result on the first frame with an outcome; ended_ keeps it from running twice.
    // When recording, that frame becomes the record's length, which a replay must then hit
    // exactly: a record of 900 frames that ends at 899 scores -1.
    void finish(battle::GameManager& gm, uint32_t frame) {
        ended_ = true;
        result_.end = {.won = gm.outcome() == battle::Outcome::Won,
                       .castle_left = gm.Health_Castle,
                       .game_seconds = engine().clock().time() - start_time_,
                       .iron_left = battle::GameManager::irons};
        const int32_t score = score_of(result_.end);
        if (session->playback) {
            // Reached at another frame than the record says: not the recorded battle.
            result_.record.score = frame == result_.record.frames ? score : -1;
        } else {
            result_.record.score = score;
            result_.record.frames = frame;
        }
        report();
    }

    static void set_label(const platform::Ref<platform::Text>& label, const std::string& text) {
        if (label) label->text = text;
    }

    // The end panel shows the score where a level's shows its payout.
    void show_score(int32_t score) {
        auto* gm = scene().find_object_of_type<battle::GameManager>();
        if (!gm) return;
        for (const platform::ObjectRef& icon : gm->payout_icons)
            if (icon) icon->set_active(false);
        for (const platform::Ref<platform::Text>& gems : {gm->txt_gems_won, gm->txt_gems_lost})
            if (gems) gems->object().set_active(false);
        // A score of -1 marks a failed replay inside the result; the player sees 0.
        const std::string text =
            engine().strings().get("daily.score") + " " + std::to_string(std::max(score, 0));
        // Both the won and the lost label are filled, so the same code serves either end panel.
        for (const platform::Ref<platform::Text>& coins : {gm->txt_coins_won, gm->txt_coins_lost}) {
            if (!coins) continue;
            if (auto* rect = coins->object().get_component<platform::RectTransform>()) {
                rect->anchored_position = {0, 40};
                rect->size_delta = {700, 110};
            }
            coins->text = text;
        }
    }

    void report() {
        show_score(result_.record.score);
        session->last = result_;
        platform::ProgressStore* player = session->player_store.get();
        // Only a battle played live is reported onward, never a replay. The callback gets the
        // player's store, because the engine is still using the battle's own at this point.
        if (session->on_end && player && !session->playback) session->on_end(result_, *player);
    }

    uint64_t start_frame_ = 0;
    double start_time_ = 0;
    DailyResult result_;
    ScreenRect screen_;  // the recorded battle's latest
    size_t next_ = 0;
    bool ended_ = false;
    bool feeding_ = false;
};

// The battle's own store, holding nothing but the day's fixed values.
void enter_battle_store(platform::Engine& engine, DailySession& session, const Challenge& c) {
    if (!session.battle_store) {
        // Taken before the swap, while the engine still holds the player's store, so both files
        // end up in one folder.
        const auto folder = engine.store().file().parent_path();
        session.battle_store = std::make_unique<platform::ProgressStore>(
            platform::ProgressStore::open(folder / "daily_battle.db", engine.log()));
    }
    {
        platform::ProgressStore& store = *session.battle_store;
        // Clearing and refilling form one transaction, so values left from an earlier daily battle
        // never mix with the new day's.
        const auto whole = store.transaction();
        store.delete_all();
        for (const auto& [key, value] : c.store_values) store.set(key, value);
    }
    // From here the battle reads and writes its own store, and the player's waits in the session
    // until on_destroy swaps it back.
    session.player_store = engine.swap_store(std::move(session.battle_store));
}

void build_daily(platform::Scene& scene, const platform::SceneTypes& types,
                 const std::shared_ptr<DailySession>& session) {
    platform::Engine& engine = scene.engine();
    // Hashing the content reads many files, so the result is kept in the session; 0 means it is
    // not known yet.
    if (session->content_version == 0)
        session->content_version = content_version(engine.content_path(""));
    // A replay uses the day stored in its record, which may differ from the session's day.
    const int32_t day = session->playback ? session->playback->day : session->day;
    const Challenge challenge = challenge_of(day);
    // A held player store means the swap is already done; a second one would put the battle's
    // store in the player's place.
    if (!session->player_store) enter_battle_store(engine, *session, challenge);
    // Seeded before the level is built, so random draws made during building repeat as well as
    // those of the battle.
    engine.random().reseed(challenge.seed);
    engine.clock().set_time_scale(1);
    const auto file = engine.store().file().parent_path() / "daily_level.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // The enclosing block closes the stream, so the whole file is written before the builder
        // below is given its path.
        out << level_json(challenge.level);
    }
    battle::build_level_scene_from(scene, types,
                                   {.level = challenge.level,
                                    .source = "daily level " + day_text(day),
                                    .file = file.string(),
                                    .look_level = challenge.model_level});
    scene.create("daily_battle").add_component<daily_battle>().session = session;
}

// Keyed by engine and held weakly, so this table never keeps a session alive; the scene function
// registered in add_daily_scene does that.
std::map<const platform::Engine*, std::weak_ptr<DailySession>>& sessions() {
    static std::map<const platform::Engine*, std::weak_ptr<DailySession>> by_engine;
    return by_engine;
}

}  // namespace

// Gives null both for an engine that never had a daily scene and for a session that has since been
// released.
std::shared_ptr<DailySession> session_of(const platform::Engine& engine) {
    const auto it = sessions().find(&engine);
    return it == sessions().end() ? nullptr : it->second.lock();
}

int add_daily_scene(platform::Engine& engine,
                    const std::shared_ptr<const platform::SceneTypes>& types,
                    const std::shared_ptr<DailySession>& session) {
    // Adding the scene again for the same engine replaces the session that session_of finds.
    sessions()[&engine] = session;
    return engine.add_scene(kDailySceneName, [types, session](platform::Scene& scene) {
        build_daily(scene, *types, session);
    });
}

}  // namespace daily
