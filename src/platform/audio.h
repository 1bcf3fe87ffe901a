// The audio model: sources on scene objects play clips through a back end.
//
// The engine starts with a silent back end that keeps time like a real one; the window
// front end swaps in the device back end, and every source playing at that moment goes on
// playing through the device.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace platform {

using VoiceId = uint64_t;

// Where a sound sits: pan from -1 (left) through 0 (centre) to 1 (right), depth from 0 (near)
// to 1 (far). Sounds of the battlefield are placed by their position along the lane and by
// their lane; music and the interface stay in the centre.
struct SoundPlace {
    float pan = 0;
    float depth = 0;
    bool operator==(const SoundPlace&) const = default;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts a clip (asset path under assets/); 0 when it cannot be played.
    virtual VoiceId play(const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void set_volume(VoiceId voice, float volume) = 0;
    virtual bool is_playing(VoiceId voice) const = 0;
    // Places a playing voice; every voice starts in the centre.
    virtual void place(VoiceId /*voice*/, SoundPlace /*where*/) {}
    // Advances time-keeping back ends; called once a frame with unscaled time.
    virtual void update(double /*unscaled_dt*/) {}
};

// Plays nothing, but a voice "plays" for its clip's length (1 s when unknown) so that game
// code sees the same is-playing answers as with sound. Once its voice list has grown to what a
// battle plays at once it allocates nothing: voices sit in a vector in order of their ids, and
// the history's strings are made with room for a clip's path up front and reused.
class SilentAudio final : public AudioBackend {
  public:
    // The play calls history() keeps, the newest; older ones are let go, half at a time.
    static constexpr size_t kHistoryLimit = 1024;

    SilentAudio();
    VoiceId play(const std::string& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    bool is_playing(VoiceId voice) const override { return find(voice) != nullptr; }
    void update(double unscaled_dt) override;
    void place(VoiceId voice, SoundPlace where) override;
    void set_clip_length(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
    // The play calls in order (the last kHistoryLimit at most), for tests, with the place each
    // voice was given.
    const std::vector<std::string>& history() const { return history_; }
    const std::vector<SoundPlace>& places() const { return places_; }

  private:
    struct Voice {
        VoiceId id;
        double left;
        bool loop;
        float volume;
    };
    const Voice* find(VoiceId voice) const;
    Voice* find(VoiceId voice) { return const_cast<Voice*>(std::as_const(*this).find(voice)); }

    std::vector<Voice> voices_;  // by id: ids only grow, so a new voice goes at the end
    std::unordered_map<std::string, double> lengths_;
    std::vector<std::string> history_;
    std::vector<std::string> spare_;  // history strings not in use, their buffers kept
    std::vector<SoundPlace> places_;  // one per history entry
    VoiceId history_first_ = 1;       // the voice of history_[0]
    VoiceId next_ = 1;
};

class AudioSource : public ComponentOf<AudioSource> {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::string clip;
    float volume = 1;
    bool loop = false;
    bool play_on_awake = false;

    void play();
    void stop();
    // Plays a clip over whatever is playing, without changing `clip`.
    void play_one_shot(const std::string& one_shot);
    bool is_playing() const;
    bool mute() const { return mute_; }
    void set_mute(bool mute);
    // How many times play() started the source, for tests.
    int play_count() const { return play_count_; }
    const std::string& last_played() const { return last_played_; }

    void on_attach() override;
    void on_active_changed(bool active) override;
    void on_remove() override;

    // A change of back end (see Engine::set_audio): first forget every voice on the old one,
    // noting whether the source was playing, then start again on the new one. Voice ids of two
    // back ends mean nothing to each other, so none may be carried across.
    bool release_voices_for_new_backend();
    void resume_on_new_backend();

  private:
    void stop_voices();
    AudioBackend* backend() const;
    // The place of a sound of this object: by position and lane for a unit, a zone or anything
    // else of the battlefield's lanes; the centre for everything else.
    SoundPlace place() const;
    VoiceId start(AudioBackend& b, const std::string& what, bool looped);
    VoiceId voice_ = 0;
    std::vector<VoiceId> one_shots_;
    // The volume every voice of the source was last given; NaN while they differ. Sources are
    // muted again every frame, and a voice already at its volume needs no call to the back end.
    float voices_at_ = std::numeric_limits<float>::quiet_NaN();
    bool mute_ = false;
    int play_count_ = 0;
    std::string last_played_;
};

}  // namespace platform
