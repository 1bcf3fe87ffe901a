// The battle as it sounds: the real game records its mix through SDL's disk audio driver, in
// step with the frames, and the recording is measured after a defeat and a victory, and for the
// place of the battlefield's sounds between the left and the right speaker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/sound_mix.h"
#include "platform/engine.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/audio_pace.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"

using namespace platform;

namespace {

constexpr int kRate = 44100;

class EndSound : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("end_sound_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        raw_ = dir_ / "mix.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
        // 2 ms between chunks of 23 ms: the driver mixes about ten times faster than real time.
        ::setenv("SDL_DISKAUDIODELAY", "2", 1);
        EngineConfig config;
        config.seed = 7;
        config.log_to_stderr = false;
        config.data_dir = dir_ / "data";
        engine_ = std::make_unique<Engine>(config);
        app::build_game(*engine_);
        engine_->load_scene(0);
        engine_->run_seconds(1);  // the menu seeds the sound switches
    }
    void TearDown() override {
        pace_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Opens the disk driver; from here every frame waits until its sound has been mixed.
    void record() {
        auto mixer =
            MixerAudio::open(engine_->asset_path("").string(), engine_->log(), app::game_mix());
        ASSERT_NE(mixer, nullptr);
        ASSERT_EQ(mixer->driver(), "disk");
        engine_->set_audio(std::move(mixer));
        pace_ = std::make_unique<AudioPace>(kRate);
    }
    void frame() {
        engine_->step(Engine::kFixedStep);
        game_seconds_ += Engine::kFixedStep;
        pace_->wait_until(game_seconds_);
    }
    bool shown(const char* name) { return engine_->scene()->find(name) != nullptr; }

    // Plays the level undefended at the raised speed until an end panel shows; the second of
    // the recording at which it did, or a negative number.
    double play_to_the_end(int level) {
        engine_->load_scene(level);
        frame();
        if (!engine_->tap_ui("Btn_Speed")) return -1;
        for (int i = 0; i < 60 * 120; ++i) {
            frame();
            if (shown("PanelVictory") || shown("PanelGameOver")) return pace_->mixed_seconds();
        }
        return -1;
    }
    void run_recorded(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }

    // RMS of the recording from `from` to `to` seconds, in dB below full scale: both channels
    // (channel -1), the left (0) or the right (1).
    double level_db(double from, double to, int channel = -1) {
        const std::vector<int16_t>& samples = recording(to);
        const size_t count = samples.size();
        const auto first = static_cast<size_t>(from * kRate) * 2;
        const auto last = std::min(count, static_cast<size_t>(to * kRate) * 2);
        if (last <= first) return -200;
        double sum = 0;
        size_t used = 0;
        for (size_t i = first; i < last; ++i) {
            if (channel >= 0 && static_cast<int>(i % 2) != channel) continue;
            sum += double(samples[i]) * samples[i];
            ++used;
        }
        const double rms = std::sqrt(sum / double(used)) / 32768.0;
        return rms > 0 ? 20 * std::log10(rms) : -200;
    }

    // The recording up to `to` seconds, read again only when what was read ends before that (the
    // driver goes on writing while the test measures).
    const std::vector<int16_t>& recording(double to) {
        if (samples_.size() < static_cast<size_t>(to * kRate) * 2) {
            const auto size = std::filesystem::file_size(raw_);
            std::ifstream in(raw_, std::ios::binary);
            samples_.assign(size / sizeof(int16_t), 0);
            in.read(reinterpret_cast<char*>(samples_.data()),
                    static_cast<std::streamsize>(samples_.size() * sizeof(int16_t)));
        }
        return samples_;
    }

    // The call of the panel, then its music: neither part of the end is silent.
    void expect_heard_to_the_end(double end) {
        EXPECT_GT(level_db(end + 0.1, end + 2.0), -40) << "the panel's call";
        EXPECT_GT(level_db(end + 4.0, end + 8.0), -40) << "the music after the call";
    }

    std::filesystem::path dir_, raw_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AudioPace> pace_;
    double game_seconds_ = 0;
    std::vector<int16_t> samples_;
};

// Level 2 undefended: with a castle of 1 the first enemy ends it, with 20 every enemy walks in.
struct EndCase {
    int32_t castle;
    const char* panel;
};

class EndSoundOf : public EndSound, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndSoundOf, TheEndIsHeardFromItsCallThroughItsMusic) {
    engine_->store().set("castel", GetParam().castle);
    record();
    const double end = play_to_the_end(2);
    ASSERT_GT(end, 0) << "the battle ended";
    ASSERT_TRUE(shown(GetParam().panel));
    run_recorded(8.5);
    expect_heard_to_the_end(end);
}

INSTANTIATE_TEST_SUITE_P(DefeatAndVictory, EndSoundOf,
                         ::testing::Values(EndCase{1, "PanelGameOver"},
                                           EndCase{20, "PanelVictory"}),
                         [](const ::testing::TestParamInfo<EndCase>& param_info) {
                             return std::string(param_info.param.panel);
                         });

// The music switch off silences the end's music, not its call.
TEST_F(EndSound, WithMusicOffOnlyTheCallIsHeard) {
    engine_->store().set("castel", 1);
    engine_->store().set("Music", 0);
    record();
    const double end = play_to_the_end(2);
    ASSERT_GT(end, 0);
    run_recorded(8.5);
    EXPECT_GT(level_db(end + 0.1, end + 2.0), -40) << "the panel's call";
    EXPECT_LT(level_db(end + 4.0, end + 8.0), -90) << "no music";
}

// The castle stands at the left end of the lanes: an enemy reaching it is heard on the left,
// while the music, alone before the first wave, is the same in both speakers.
TEST_F(EndSound, TheCastleIsHeardOnTheLeftAndTheMusicInTheCentre) {
    engine_->store().set("castel", 5);
    record();
    engine_->load_scene(2);
    frame();
    ASSERT_TRUE(engine_->tap_ui("Btn_Speed"));
    const auto castle = [&] {
        GameObject* label = engine_->scene()->find("casteltxt");
        return label ? label->get_component<Text>()->text : std::string();
    };
    // The driver does not wait for the game, so on a loaded machine it may mix well ahead while
    // one frame runs: the blow starts somewhere between the mix before and after its frame.
    double hit_from = -1, hit_to = -1;
    for (int i = 0; i < 60 * 60 && hit_from < 0; ++i) {
        const double before = pace_->mixed_seconds();
        frame();
        if (castle() == "4") hit_from = before, hit_to = pace_->mixed_seconds();
    }
    ASSERT_GT(hit_from, 0) << "an enemy reached the castle";
    run_recorded(0.6);
    // The centred music carries on over the blow: where the blow sounds, the left is louder by
    // what the blow adds.
    double left_over_right = -200;
    for (double t = hit_from; t <= hit_to + 0.2; t += 0.02)
        left_over_right =
            std::max(left_over_right, level_db(t, t + 0.2, 0) - level_db(t, t + 0.2, 1));
    EXPECT_GT(left_over_right, 0.8) << "the blow on the castle is on the left";
    EXPECT_NEAR(level_db(0.3, 1.5, 0), level_db(0.3, 1.5, 1), 0.01) << "the music is centred";
}

}  // namespace
