// Object tweens on game time, and audio sources on the silent back end.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/audio.h"
#include "platform/tweens.h"
#include "test_support.h"

using namespace platform;
using platform::testing::engine_with_scene;

// Steps a small engine by frames or seconds and checks what object tweens and audio sources have
// done by then. Scenes come from engine_with_scene, which builds and loads them at once, so the
// tests fetch their objects afterwards by name. The audio tests put a back end of their own into
// the engine with set_audio and keep a raw pointer to it, to see which voices start, change volume
// or stop. The last test drives SilentAudio directly, without an engine.
TEST(ObjectTweens, PopStartsFromZeroAndEndsAtTheTarget) {
    auto engine = engine_with_scene([](Scene& s) { s.create("badge").set_local_scale({3, 3, 1}); });
    GameObject& badge = *engine->scene()->find("badge");
    pop(badge, {2.788302f, 0.9151068f, 0});
    engine->step();
    EXPECT_LT(badge.local_scale().x, 0.5f) << "the pop starts from nothing, not from the old scale";
    engine->run_frames(30);
    EXPECT_NEAR(badge.local_scale().x, 2.788302f, 1e-4);
    EXPECT_NEAR(badge.local_scale().y, 0.9151068f, 1e-4);
    EXPECT_FALSE(is_tweening(badge));
}

TEST(ObjectTweens, FlightCompletesThenRemovesAndStandsStillAtTimeScaleZero) {
    auto engine = engine_with_scene([](Scene& s) {
        s.create("pickup").set_local_position({5, -3, -250});
    });
    Scene& s = *engine->scene();
    // A reference that can be asked whether its object still exists, which a plain GameObject&
    // could not answer after the removal.
    ObjectRef pickup = s.find("pickup");
    int completed = 0;
    tween_position(*pickup, {-14.26f, 9.48f, 0},
                   {.duration = 0.5f,
                    .ease = Ease::InSine,
                    .on_complete = [&] { ++completed; },
                    .remove_on_complete = true});
    engine->clock().set_time_scale(0);
    engine->run_frames(60);
    // Compared exactly: at time scale 0 the object must not move at all, however many frames pass.
    EXPECT_EQ(pickup->position().x, 5.0f);
    engine->clock().set_time_scale(1);
    engine->run_frames(31);
    EXPECT_EQ(completed, 1);
    // The removal is looked for one step after the completion, as the two need not fall in the
    // same frame.
    engine->step();
    EXPECT_FALSE(pickup.exists());
}

TEST(ObjectTweens, TweensOfARemovedObjectAreDroppedQuietly) {
    auto engine = engine_with_scene([](Scene& s) { s.create("x"); });
    GameObject& x = *engine->scene()->find("x");
    int completed = 0;
    tween_scale(x, {2, 2, 2}, {.duration = 1, .on_complete = [&] { ++completed; }});
    engine->scene()->destroy(x);
    // The flight test finishes half a second within 31 frames, so 90 are enough for this
    // one-second tween to have completed. The reference x must not be used after destroy.
    engine->run_frames(90);
    EXPECT_EQ(completed, 0);
}

TEST(AudioSources, PlayStopMuteAndTheShownSources) {
    auto engine = engine_with_scene([](Scene& s) {
        for (const char* n : {"music", "voice", "hidden"}) {
            auto& src = s.create(n).add_component<AudioSource>();
            src.clip = std::string("sounds/") + n + ".ogg";
        }
        s.find("hidden")->set_active(false);
    });
    Scene& s = *engine->scene();
    auto sources = s.find_objects_of_type<AudioSource>();
    EXPECT_EQ(sources.size(), 2u) << "only sources of shown objects are gathered";
    auto* music = s.find("music")->get_component<AudioSource>();
    music->loop = true;
    music->play();
    EXPECT_TRUE(music->is_playing());
    music->set_mute(true);
    EXPECT_TRUE(music->is_playing()) << "a muted source keeps playing, silently";
    // Five seconds is well past the one-second clip, so it is the loop that keeps the source
    // playing.
    engine->run_seconds(5);
    EXPECT_TRUE(music->is_playing());
    music->stop();
    EXPECT_FALSE(music->is_playing());
    auto* voice = s.find("voice")->get_component<AudioSource>();
    voice->play();
    engine->run_seconds(1.5);
    EXPECT_FALSE(voice->is_playing()) << "a one-second clip ends by itself";
    // The object is hidden before play() is called, so the call itself must be refused.
    s.find("voice")->set_active(false);
    voice->play();
    EXPECT_FALSE(voice->is_playing()) << "hidden sources do not play";
}

// The first scene is built on the silent back end; the device back end comes later.
TEST(AudioSources, SourcesPlayingWhenTheBackEndChangesGoOnThroughTheNewOne) {
    auto engine = engine_with_scene([](Scene& s) {
        struct Case {
            const char* name;
            bool loop;
            bool shown;
        };
        for (const Case& c : {Case{"music", true, true}, Case{"short_cry", false, true},
                              Case{"hidden_loop", true, false}, Case{"quiet_loop", true, true}}) {
            auto& src = s.create(c.name).add_component<AudioSource>();
            src.clip = std::string("sounds/") + c.name + ".ogg";
            src.loop = c.loop;
            src.play();
            // Hidden after play(), so this source did start once; the new back end must still not
            // take it up.
            if (!c.shown) s.find(c.name)->set_active(false);
        }
    });
    Scene& s = *engine->scene();
    auto source = [&](const char* name) { return s.find(name)->get_component<AudioSource>(); };
    ASSERT_TRUE(source("music")->is_playing());
    source("quiet_loop")->set_mute(true);
    engine->run_seconds(1.5);  // the one-second cry has ended
    auto fresh = std::make_unique<SilentAudio>();
    // The pointer is taken before the move, after which the engine owns the back end; it is good
    // only while the engine keeps that back end.
    SilentAudio* device = fresh.get();
    engine->set_audio(std::move(fresh));
    EXPECT_EQ(device->history(),
              (std::vector<std::string>{"sounds/music.ogg", "sounds/quiet_loop.ogg"}))
        << "what was playing starts again on the new back end, and nothing else";
    EXPECT_TRUE(source("music")->is_playing());
    EXPECT_TRUE(source("quiet_loop")->mute()) << "a muted source stays muted";
    EXPECT_FALSE(source("short_cry")->is_playing());
    // A new back end may hand out the same voice ids again. If music kept its old id, this stop
    // could hit the voice of quiet_loop.
    source("music")->stop();
    EXPECT_FALSE(source("music")->is_playing());
    EXPECT_TRUE(source("quiet_loop")->is_playing())
        << "stopping one source never stops another through a voice id of the old back end";
    EXPECT_EQ(source("music")->play_count(), 1) << "the carry-over is not a play by game code";
}

namespace {

// Remembers the volume each voice was last given.
class VolumeLog final : public AudioBackend {
  public:
    // A voice has an entry just as long as it plays: play adds it, stop erases it, and a test may
    // erase it to let the voice end by itself.
    std::map<VoiceId, float> volumes;
    int volume_calls = 0;
    VoiceId play(const std::string&, float volume, bool) override {
        // Ids count up from 1, so the tests can name voices 1 and 2 by the order in which they
        // started.
        volumes[next_] = volume;
        return next_++;
    }
    void stop(VoiceId voice) override { volumes.erase(voice); }
    void set_volume(VoiceId voice, float volume) override {
        ++volume_calls;
        // A call for an ended voice is counted but adds no entry, so it cannot bring the voice
        // back.
        if (auto it = volumes.find(voice); it != volumes.end()) it->second = volume;
    }
    bool is_playing(VoiceId voice) const override {
        ++playing_calls;
        return volumes.count(voice) != 0;
    }
    // Mutable because is_playing is const and still has to count its calls.
    mutable int playing_calls = 0;

  private:
    VoiceId next_ = 1;
};

}  // namespace

// Muting again at the same volume leaves the back end alone; every other change reaches
// every voice, also when the source's voices were started at different volumes.
TEST(AudioSources, MuteReachesEveryVoiceAndRepeatsCostNothing) {
    auto engine = engine_with_scene([](Scene& s) {
        auto& src = s.create("music").add_component<AudioSource>();
        src.clip = "sounds/music.ogg";
        src.loop = true;
    });
    auto owned = std::make_unique<VolumeLog>();
    VolumeLog* log = owned.get();
    // Installed before the first play(), so the log sees the voices from their start.
    engine->set_audio(std::move(owned));
    auto* music = engine->scene()->find("music")->get_component<AudioSource>();
    music->volume = 0.5f;
    music->play();
    music->set_mute(false);
    EXPECT_EQ(log->volume_calls, 0) << "the voice started at its volume";
    music->set_mute(true);
    music->set_mute(true);
    // One call for two mutes: the second finds the voice already at 0.
    EXPECT_EQ(log->volume_calls, 1);
    EXPECT_EQ(log->volumes.at(1), 0.0f);
    // Writing the field does not reach the back end; the next set_mute brings the volume to the
    // voices.
    music->volume = 0.8f;
    music->set_mute(true);
    EXPECT_EQ(log->volume_calls, 1) << "muted stays silent whatever the volume";
    music->set_mute(false);
    EXPECT_EQ(log->volumes.at(1), 0.8f) << "a volume written while muted is heard on unmuting";
    music->volume = 0.3f;
    // Voice 2 starts at 0.3 while voice 1 is still at 0.8, since the field alone changed.
    music->play_one_shot("sounds/cry.ogg");
    EXPECT_EQ(log->volumes.at(2), 0.3f);
    // The source was not muted, yet this call must still act. A shortcut that compared just the
    // mute flag, or just the newest voice's volume, would leave voice 1 at 0.8.
    music->set_mute(false);
    EXPECT_EQ(log->volumes.at(1), 0.3f) << "voices of two volumes are brought to the new one";
    EXPECT_EQ(log->volumes.at(2), 0.3f);
    music->set_mute(true);
    EXPECT_EQ(log->volumes.at(1), 0.0f);
    EXPECT_EQ(log->volumes.at(2), 0.0f);
}

// A unit struck by a crowd: hundreds of one-shots, dozens playing at once, ending out of order.
// Muting and stopping still reach every voice that plays, and the source does not look at every
// voice it ever started at every shot.
TEST(AudioSources, ManyOneShotsEndingOutOfOrderAreAllMutedAndStopped) {
    auto engine =
        engine_with_scene([](Scene& s) { s.create("unit").add_component<AudioSource>(); });
    auto owned = std::make_unique<VolumeLog>();
    VolumeLog* log = owned.get();
    engine->set_audio(std::move(owned));
    auto* unit = engine->scene()->find("unit")->get_component<AudioSource>();
    unit->volume = 0.7f;
    constexpr int kShots = 600;
    for (int shot = 1; shot <= kShots; ++shot) {
        unit->play_one_shot("sounds/hit.ogg");
        // The back end lets voices end on their own: two of every three, some long after.
        for (auto it = log->volumes.begin(); it != log->volumes.end();)
            it = it->first % 3 != 0 && it->first + 40 < static_cast<VoiceId>(shot)
                     ? log->volumes.erase(it)
                     : std::next(it);
    }
    // After shot 600 the 200 ids divisible by 3 are left, and 27 others from 560 up, because 559 +
    // 40 < 600 but 560 + 40 is not: 227 voices.
    const size_t playing = log->volumes.size();
    ASSERT_GT(playing, 100u);
    // Asking about every playing voice at every shot would take tens of thousands of calls; the
    // limit is 2400. It is read before the mutes and the stop, so it measures the shots alone.
    EXPECT_LT(log->playing_calls, 4 * kShots) << "ended voices are let go in batches";
    unit->set_mute(true);
    // The map holds the voices still playing, so one that the source had wrongly let go would show
    // its old volume here.
    for (const auto& [voice, volume] : log->volumes) EXPECT_EQ(volume, 0.0f) << "voice " << voice;
    unit->set_mute(false);
    for (const auto& [voice, volume] : log->volumes) EXPECT_EQ(volume, 0.7f) << "voice " << voice;
    unit->stop();
    EXPECT_TRUE(log->volumes.empty()) << "stopping reaches every voice still playing";
}

TEST(SilentAudio, VoicesLastTheirClipAndTheHistoryKeepsTheNewest) {
    SilentAudio audio;
    audio.set_clip_length("sounds/short.ogg", 0.25);
    const VoiceId brief = audio.play("sounds/short.ogg", 1, false);
    const VoiceId plain = audio.play("sounds/plain.ogg", 1, false);  // a second when unknown
    const VoiceId looped = audio.play("sounds/loop.ogg", 1, true);
    const VoiceId stopped = audio.play("sounds/plain.ogg", 1, false);
    // Shares its clip with the voice plain, which must play on: a stop goes by voice and not by
    // clip.
    audio.stop(stopped);
    // Half a second ends the 0.25 second clip and leaves plain half of its second. The 0.6 further
    // down brings the total to 1.1, past that second.
    audio.update(0.5);
    EXPECT_FALSE(audio.is_playing(brief));
    EXPECT_TRUE(audio.is_playing(plain));
    EXPECT_TRUE(audio.is_playing(looped));
    EXPECT_FALSE(audio.is_playing(stopped));
    audio.update(0.6);
    EXPECT_FALSE(audio.is_playing(plain));
    EXPECT_TRUE(audio.is_playing(looped));
    audio.stop(looped);
    EXPECT_FALSE(audio.is_playing(looped));

    // Past the limit the oldest half is let go; what stays is the newest, in order.
    const size_t total = SilentAudio::kHistoryLimit + 300;
    // Numbered names make each entry recognisable, so a lost or swapped one shows.
    for (size_t i = 0; i < total; ++i)
        audio.play("sounds/numbered/clip_" + std::to_string(i) + ".ogg", 1, false);
    const std::vector<std::string>& history = audio.history();
    ASSERT_GE(history.size(), SilentAudio::kHistoryLimit / 2);
    ASSERT_LE(history.size(), SilentAudio::kHistoryLimit);
    // Compares from the newest entry backwards, because how many are left depends on when the last
    // letting-go happened. For k = 0 the name ends in total - 1.
    for (size_t k = 0; k < history.size(); ++k)
        EXPECT_EQ(history[history.size() - 1 - k],
                  "sounds/numbered/clip_" + std::to_string(total - 1 - k) + ".ogg");
    // Places stay beside their entries after a let-go.
    const VoiceId last = audio.play("sounds/placed.ogg", 1, false);
    // The history has been shortened by now, so a place stored by an index from before would miss
    // its entry.
    audio.place(last, {.pan = 0.5f, .depth = 0.25f});
    ASSERT_EQ(audio.places().size(), audio.history().size());
    EXPECT_EQ(audio.places().back(), (SoundPlace{.pan = 0.5f, .depth = 0.25f}));
    EXPECT_EQ(audio.history().back(), "sounds/placed.ogg");
}
