// Sound through SDL_mixer on the silent driver: clips, looping, stopping, many voices at once,
// and missing files named in the log.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/present/audio_mixer.h"
#include "present_fixture.h"

namespace present_test {
namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
void write_wav(const std::filesystem::path& path, double seconds) {
    // The sample count is cut to a whole number: 0.05 seconds gives 1102 samples and 2204 bytes, 5
    // seconds gives 110250 samples and 220500 bytes.
    const uint32_t rate = 22050, samples = static_cast<uint32_t>(rate * seconds),
                   bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Integers go out as they lie in memory, which on a little-endian machine is the byte order
    // RIFF asks for.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8
    // of the data chunk's head, then the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM; the 1 after it is the channel count.
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: each mono sample takes 2 bytes, so 44100.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // A square wave that changes sign every 20 samples, so one period is 40 samples, about 551 Hz.
    // The first half period is -800, whose cast keeps its two's complement bits.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 20) % 2 ? 800 : -800));
}

// Gives each test its own folder with a 5 second and a 0.05 second clip, and a mixer forced onto
// the silent driver. A fatal failure in SetUp skips the test body, so the tests use audio_ without
// checking it.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log_.set_stderr(false);
        ASSERT_EQ(SDL_Init(0), 0);
        write_wav(assets_.root() / "long.wav", 5);
        write_wav(assets_.root() / "short.wav", 0.05);
        // It starts with 2 channels and may grow to 8; the voice limit test counts on both
        // numbers.
        audio_ = MixerAudio::open(assets_.root().string(), log_,
                                  {.channels = 2, .max_channels = 8, .force_dummy = true});
        ASSERT_TRUE(audio_);
    }
    void TearDown() override {
        // The mixer has to go while SDL is still up. Tests that moved it into an engine leave a
        // null pointer here, and resetting that does nothing.
        audio_.reset();
        SDL_Quit();
    }
    // Declared before the mixer, so the folder and the log are destroyed after it.
    TempAssets assets_;
    Log log_;
    std::unique_ptr<MixerAudio> audio_;
};

TEST_F(MixerTest, SilentDriverPlaysStopsAndLoops) {
    EXPECT_TRUE(audio_->silent());
    const VoiceId a = audio_->play("long.wav", 1, false);
    const VoiceId b = audio_->play("long.wav", 0.5f, true);
    // An id of 0 means that nothing was started.
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio_->is_playing(a));
    EXPECT_TRUE(audio_->is_playing(b));
    // Both voices play the same clip, so stopping one must go by voice and not by clip name.
    audio_->stop(a);
    EXPECT_FALSE(audio_->is_playing(a));
    EXPECT_TRUE(audio_->is_playing(b));
    audio_->stop(b);
    EXPECT_EQ(audio_->playing_count(), 0);
}

TEST_F(MixerTest, ManyVoicesGrowTheChannelsUpToTheLimit) {
    std::vector<VoiceId> voices;
    // Looping keeps all eight voices busy however slowly the test runs.
    for (int i = 0; i < 8; ++i) voices.push_back(audio_->play("long.wav", 1, true));
    for (VoiceId v : voices) EXPECT_NE(v, 0u);
    EXPECT_EQ(audio_->channel_count(), 8);
    EXPECT_EQ(audio_->playing_count(), 8);
    EXPECT_EQ(audio_->play("long.wav", 1, false), 0u);  // every channel busy: dropped, not a crash
    // The channel freed here is the only one the next play can take, as the count is already at
    // its limit.
    audio_->stop(voices[3]);
    EXPECT_NE(audio_->play("long.wav", 1, false), 0u);
}

TEST_F(MixerTest, AShortClipEnds) {
    const VoiceId v = audio_->play("short.wav", 1, false);
    ASSERT_NE(v, 0u);
    // Asks every 10 ms, for about a second at most, so the 50 ms clip has ample time on a slow
    // machine and the test ends early on a fast one.
    for (int i = 0; i < 100 && audio_->is_playing(v); ++i) SDL_Delay(10);
    EXPECT_FALSE(audio_->is_playing(v));
}

TEST_F(MixerTest, MissingAndOutsideClipsAreLoggedOnceByName) {
    EXPECT_EQ(audio_->play("sounds/nothing.ogg", 1, false), 0u);
    EXPECT_EQ(audio_->play("sounds/nothing.ogg", 1, false), 0u);
    EXPECT_EQ(audio_->play("/etc/passwd", 1, false), 0u);
    // Three refused plays leave two lines, because the second request for the same missing clip
    // adds none. The size is asserted first since both lines are indexed below.
    const auto lines = log_.recent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("sounds/nothing.ogg"), std::string::npos);
    EXPECT_NE(lines[1].find("/etc/passwd"), std::string::npos);
}

// A browser page's later sounds: before they are on disk a loop of one waits (playing, as far
// as its source knows) and a single play is dropped, with nothing logged; once arrived() is
// told, the loop sounds under its voice and a clip still missing is reported as ever.
TEST_F(MixerTest, ArrivingClipsWaitSilentlyAndLoopsStartWhenTheyCome) {
    // The fixture's mixer is closed first; a plain assignment would open the second one while the
    // first still existed.
    audio_.reset();
    audio_ = MixerAudio::open(assets_.root().string(), log_,
                              {.channels = 2, .force_dummy = true, .arriving = {"sounds/"}});
    ASSERT_TRUE(audio_);
    const VoiceId music = audio_->play("sounds/music.wav", 0.5f, true);
    const VoiceId stopped = audio_->play("sounds/music.wav", 0.5f, true);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(audio_->is_playing(music));
    // Two loops were waiting; this takes one away, which is why one is counted below.
    audio_->stop(stopped);
    EXPECT_EQ(audio_->play("sounds/hit.wav", 1, false), 0u) << "a single play is not kept";
    EXPECT_NE(audio_->play("long.wav", 1, false), 0u) << "what is here plays at once";
    EXPECT_EQ(audio_->waiting_count(), 1);
    EXPECT_TRUE(log_.recent().empty());

    // The clip is written only now, so the plays above could not have found it on disk.
    std::filesystem::create_directories(assets_.root() / "sounds");
    write_wav(assets_.root() / "sounds/music.wav", 5);
    audio_->arrived();
    EXPECT_EQ(audio_->waiting_count(), 0);
    EXPECT_TRUE(audio_->is_playing(music));
    // The tolerance leaves room for SDL_mixer's volume, which is a whole number out of 128.
    EXPECT_NEAR(audio_->voice_volume(music), 0.5f, 0.01f) << "at the volume it was given";
    EXPECT_EQ(audio_->playing_count(), 2) << "the loop and the clip that was here";
    EXPECT_FALSE(audio_->is_playing(stopped)) << "a loop stopped while it waited stays stopped";

    EXPECT_EQ(audio_->play("sounds/hit.wav", 1, true), 0u);
    ASSERT_EQ(log_.recent().size(), 1u) << "after arrival a missing clip is missing";
    EXPECT_NE(log_.recent()[0].find("sounds/hit.wav"), std::string::npos);
}

TEST(MixerAssets, EverySoundUnderAssetsLoads) {
    Log log;
    log.set_stderr(false);
    ASSERT_EQ(SDL_Init(0), 0);
    const std::filesystem::path root = std::filesystem::path(GAME_SOURCE_ROOT) / "assets";
    // The inner block closes the mixer before SDL_Quit, and before the log is searched for
    // warnings.
    size_t sounds = 0;
    {
        auto audio = MixerAudio::open(root.string(), log, {.force_dummy = true});
        ASSERT_TRUE(audio);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".ogg" && ext != ".wav") continue;
            // Clips are named relative to the assets folder with forward slashes, as play() is
            // given them elsewhere.
            const std::string relative =
                std::filesystem::relative(entry.path(), root).generic_string();
            EXPECT_TRUE(audio->preload(relative)) << relative;
            ++sounds;
        }
    }
    // Without this an empty folder would pass with nothing loaded.
    EXPECT_GT(sounds, 10u);
    for (const std::string& line : log.recent())
        EXPECT_EQ(line.find("WARN"), std::string::npos) << line;
    SDL_Quit();
}

TEST_F(MixerTest, SourcesOfAnEnginePlayThroughTheMixer) {
    EngineConfig config;
    config.log_to_stderr = false;
    config.assets_dir = assets_.root();
    Engine engine(config);
    // The engine owns the mixer from here on and audio_ is null.
    engine.set_audio(std::move(audio_));
    AudioSource* source = nullptr;
    engine.add_scene("Test", [&](Scene& s) {
        source = &s.create("speaker").add_component<AudioSource>();
        source->clip = "long.wav";
        source->loop = true;
    });
    engine.load_scene(0);
    engine.run_frames(1);
    source->play();
    EXPECT_TRUE(source->is_playing());
    source->stop();
    EXPECT_FALSE(source->is_playing());
    // The mixer is replaced while SDL still runs; TearDown quits SDL only afterwards.
    engine.set_audio(std::make_unique<SilentAudio>());
}

// A crowded battle: each kind of sound has its own volume and its own limit.
TEST_F(MixerTest, GroupsScaleVolumesAndCapHowManyPlayAtOnce) {
    std::filesystem::create_directories(assets_.root() / "fx");
    std::filesystem::create_directories(assets_.root() / "voice");
    for (const char* clip : {"fx/a.wav", "fx/b.wav", "fx/c.wav", "voice/a.wav"})
        write_wav(assets_.root() / clip, 5);
    audio_.reset();
    audio_ = MixerAudio::open(assets_.root().string(), log_,
                              {.channels = 2,
                               .max_channels = 16,
                               .force_dummy = true,
                               .groups = {{.prefix = "fx/", .gain = 0.5f, .max_voices = 2},
                                          {.prefix = "voice/", .gain = 1.0f}},
                               .same_clip_gap = 10});
    ASSERT_TRUE(audio_);
    const VoiceId first = audio_->play("fx/a.wav", 0.8f, false);
    ASSERT_NE(first, 0u);
    EXPECT_NEAR(audio_->voice_volume(first), 0.4f, 0.01f) << "source volume times group gain";
    // Only one of the group's two places is taken, so it is same_clip_gap that refuses this play.
    EXPECT_EQ(audio_->play("fx/a.wav", 1, false), 0u) << "the same clip again at once";
    EXPECT_NE(audio_->play("fx/b.wav", 1, false), 0u);
    EXPECT_EQ(audio_->play("fx/c.wav", 1, false), 0u) << "a third effect is over the limit";
    // The name only picks the group by its prefix; fx/c.wav itself is not playing, and the two
    // counted are fx/a.wav and fx/b.wav.
    EXPECT_EQ(audio_->playing_in_group_of("fx/c.wav"), 2);
    const VoiceId voice = audio_->play("voice/a.wav", 0.8f, false);
    EXPECT_NE(voice, 0u) << "a full effect group leaves the voices alone";
    EXPECT_NEAR(audio_->voice_volume(voice), 0.8f, 0.01f);
    // 0.2 times the gain of 0.5 is 0.1; a volume set without the gain would read 0.2.
    audio_->set_volume(first, 0.2f);
    EXPECT_NEAR(audio_->voice_volume(first), 0.1f, 0.01f) << "a new volume keeps the group gain";
    audio_->stop(first);
    EXPECT_NE(audio_->play("fx/c.wav", 1, false), 0u) << "a stopped effect frees its place";
}

// The game's first scene starts its music before the window opens the sound device.
TEST_F(MixerTest, MusicStartedBeforeTheDeviceOpensIsHeardThroughIt) {
    EngineConfig config;
    config.log_to_stderr = false;
    config.assets_dir = assets_.root();
    Engine engine(config);
    engine.add_scene("Menu", [&](Scene& s) {
        auto& music = s.create("music").add_component<AudioSource>();
        music.clip = "long.wav";
        music.loop = true;
        // Played while the scene is being built, before any frame has run.
        music.play();
    });
    engine.load_scene(0);
    engine.run_frames(3);
    ASSERT_TRUE(engine.scene()->find("music")->get_component<AudioSource>()->is_playing())
        << "the music plays on the silent back end the engine starts with";
    ASSERT_EQ(audio_->playing_count(), 0);
    // Kept because audio_ is null after the move; the pointer is used only while the engine holds
    // the mixer.
    MixerAudio* mixer = audio_.get();
    engine.set_audio(std::move(audio_));
    // No frame runs after set_audio, so the switch itself must carry the playing loop over.
    EXPECT_EQ(mixer->playing_count(), 1) << "the menu music plays through the device";
    auto* music = engine.scene()->find("music")->get_component<AudioSource>();
    EXPECT_TRUE(music->is_playing());
    engine.set_audio(std::make_unique<SilentAudio>());
}

}  // namespace
}  // namespace present_test
