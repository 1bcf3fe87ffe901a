// Sound through SDL2_mixer: OGG and WAV clips, loaded once, played on as many channels as needed.
//
// When no sound device opens (no sound server, a machine without audio) it falls back to SDL's
// "dummy" driver with one log line and goes on silently, so the game never stops for sound.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace platform {

class Log;

// Clips whose path starts with `prefix` share a volume and a limit on how many play at once,
// so that a crowd of effects cannot drown the voices or drive the mix past full scale.
struct MixGroup {
    std::string prefix;
    float gain = 1;      // multiplies every source volume of the group
    int max_voices = 0;  // 0: no limit; a sound beyond the limit is dropped
};

struct MixerOptions {
    int frequency = 44100;
    int chunk_size = 1024;
    int channels = 32;  // grows on demand up to max_channels
    int max_channels = 256;
    bool force_dummy = false;      // open the dummy driver at once (headless runs, tests)
    std::vector<MixGroup> groups;  // the first group whose prefix matches a clip is its group
    // A clip started again within this many seconds of itself is dropped: two copies in step
    // only add up to twice the level.
    double same_clip_gap = 0;
    // Clips under these prefixes may not be on disk yet (a browser page fetches them after its
    // first frame): while one is missing, a loop of it waits and is started by arrived(), a
    // single play of it is dropped, and neither is logged nor remembered as missing.
    std::vector<std::string> arriving;
};

class MixerAudio final : public AudioBackend {
  public:
    // Null only when not even the dummy driver opens; the caller keeps a silent back end then.
    static std::unique_ptr<MixerAudio> open(std::string assets_root, Log& log,
                                            const MixerOptions& options = {});
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    bool is_playing(VoiceId voice) const override;
    void place(VoiceId voice, SoundPlace where) override;
    void update(double unscaled_dt) override;

    // True when the sound goes nowhere (the dummy driver).
    bool silent() const { return silent_; }
    const std::string& driver() const { return driver_; }
    int channel_count() const { return static_cast<int>(channel_voice_.size()); }
    int playing_count() const;
    // Voices of the group of `clip` playing now.
    int playing_in_group_of(const std::string& clip) const;
    // The channel volume a voice plays at, 0 to 1 (source volume times group gain).
    float voice_volume(VoiceId voice) const;
    // Loads a clip ahead of its first play; false (logged once) when it is missing or broken.
    bool preload(const std::string& clip);
    // The arriving clips are on disk now: the loops waiting for them start, under the voices
    // they were given, and from now on a missing clip is missing.
    void arrived();
    // Loops waiting for their clip to arrive.
    int waiting_count() const { return static_cast<int>(waiting_.size()); }

  private:
    MixerAudio(std::string assets_root, Log& log, const MixerOptions& options)
        : root_(std::move(assets_root)), log_(log), options_(options) {}
    struct Waiting {
        std::string clip;
        float volume = 1;
    };
    Mix_Chunk* chunk(const std::string& clip);
    bool still_arriving(const std::string& clip) const;
    // Starts `c` on a free channel for `voice`; false when the sound is dropped.
    bool start(VoiceId voice, const std::string& clip, Mix_Chunk* c, float volume, bool loop);
    int free_channel();
    int group_of(const std::string& clip) const;  // -1: no group
    float gain_of(int group) const;
    int playing_in(int group) const;

    std::string root_;
    Log& log_;
    MixerOptions options_;
    bool silent_ = false;
    std::string driver_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: reported as missing or broken
    std::vector<VoiceId> channel_voice_;                  // the voice each channel last started
    std::vector<int> channel_group_;                      // the group of that voice
    std::unordered_map<std::string, double> last_start_;  // seconds, by clip
    std::unordered_map<VoiceId, int> voice_channel_;
    std::unordered_map<VoiceId, Waiting> waiting_;  // loops whose clip has not arrived yet
    VoiceId next_voice_ = 1;
};

}  // namespace platform
