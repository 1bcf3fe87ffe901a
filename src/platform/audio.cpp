// Audio sources and the silent back end that keeps time.
#include "platform/audio.h"

#include <algorithm>
#include <iterator>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/renderers.h"

namespace platform {

namespace {
// Room made up front in each history string: longer than the game's clip paths.
constexpr size_t kClipRoom = 64;
constexpr size_t kVoiceRoom = 256;
}  // namespace

SilentAudio::SilentAudio() : spare_(kHistoryLimit) {
    history_.reserve(kHistoryLimit);
    places_.reserve(kHistoryLimit);
    for (std::string& s : spare_) s.reserve(kClipRoom);
    voices_.reserve(kVoiceRoom);
}

const SilentAudio::Voice* SilentAudio::find(VoiceId voice) const {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                               [](const Voice& v, VoiceId id) { return v.id < id; });
    return it != voices_.end() && it->id == voice ? &*it : nullptr;
}

VoiceId SilentAudio::play(const std::string& clip, float volume, bool loop) {
    if (history_.size() == kHistoryLimit) {
        const auto half = static_cast<std::ptrdiff_t>(kHistoryLimit / 2);
        std::move(history_.begin(), history_.begin() + half, std::back_inserter(spare_));
        history_.erase(history_.begin(), history_.begin() + half);
        places_.erase(places_.begin(), places_.begin() + half);
        history_first_ += kHistoryLimit / 2;
    }
    // Every string is in the history or among the spares, so one is always at hand.
    spare_.back().assign(clip);
    history_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    places_.emplace_back();
    auto it = lengths_.find(clip);
    double length = it == lengths_.end() ? 1.0 : it->second;
    VoiceId id = next_++;
    voices_.push_back({id, length, loop, volume});
    return id;
}

void SilentAudio::stop(VoiceId voice) {
    if (const Voice* v = find(voice)) voices_.erase(voices_.begin() + (v - voices_.data()));
}

void SilentAudio::place(VoiceId voice, SoundPlace where) {
    // Voice ids count up in play order, one per history entry.
    if (voice >= history_first_ && voice - history_first_ < places_.size())
        places_[voice - history_first_] = where;
}

void SilentAudio::set_volume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) v->volume = volume;
}

void SilentAudio::update(double unscaled_dt) {
    // Ended voices are dropped in place; the rest keep their order.
    size_t kept = 0;
    for (Voice& v : voices_) {
        if (!v.loop) v.left -= unscaled_dt;
        if (v.loop || v.left > 0) voices_[kept++] = v;
    }
    voices_.resize(kept);
}

// Voice ids are left out, so a clone cannot stop or mute sounds that the original started.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      play_on_awake(other.play_on_awake),
      mute_(other.mute_) {}

AudioSource::~AudioSource() = default;

AudioBackend* AudioSource::backend() const {
    if (!attached() || object().is_template()) return nullptr;
    return &engine().audio();
}

namespace {

// Lanes "1" (the far one, at the top) to "5" (the near one); 0 for anything else.
int lane_number(std::string_view name) {
    return name.size() == 1 && name[0] >= '1' && name[0] <= '5' ? name[0] - '0' : 0;
}

constexpr float kWidestPan = 0.8f;  // the field's edges, not hard left and right
constexpr float kFarthest = 0.3f;   // the far lane's depth

}  // namespace

SoundPlace AudioSource::place() const {
    const GameObject& o = object();
    const auto* renderer = o.get_component_in_parent<Renderer>();
    int lane = renderer ? lane_number(renderer->sorting_layer) : 0;
    if (!lane) lane = lane_number(o.tag());
    if (!lane) return {};
    const Camera& camera = engine().camera();
    const float half_width = camera.half_height * kCanvasSize.x / kCanvasSize.y;
    const float x = (o.position().x - camera.center.x) / half_width;
    return {.pan = std::clamp(x, -1.0f, 1.0f) * kWidestPan,
            .depth = kFarthest * static_cast<float>(5 - lane) / 4};
}

VoiceId AudioSource::start(AudioBackend& b, const std::string& what, bool looped) {
    const float at = mute_ ? 0.0f : volume;
    const bool alone = !voice_ && one_shots_.empty();
    if (alone)
        voices_at_ = at;
    else if (at != voices_at_)
        voices_at_ = std::numeric_limits<float>::quiet_NaN();
    const VoiceId v = b.play(what, at, looped);
    if (v) {
        const SoundPlace where = place();
        if (where != SoundPlace{}) b.place(v, where);
    }
    return v;
}

void AudioSource::play() {
    AudioBackend* b = backend();
    if (!b || !object().active_in_hierarchy()) return;
    if (voice_) b->stop(voice_);
    voice_ = 0;
    ++play_count_;
    last_played_ = clip;
    if (clip.empty()) return;
    voice_ = start(*b, clip, loop);
}

void AudioSource::play_one_shot(const std::string& one_shot) {
    AudioBackend* b = backend();
    if (!b || !object().active_in_hierarchy() || one_shot.empty()) return;
    ++play_count_;
    last_played_ = one_shot;
    // Ended voices are let go once the list is full, not at every shot: a unit struck by a
    // crowd of arrows keeps dozens playing, and stopping or muting an ended voice does nothing.
    // Where the live ones still fill half of it, it grows, so the next look is as far off.
    if (one_shots_.size() == one_shots_.capacity()) {
        std::erase_if(one_shots_, [&](VoiceId v) { return !b->is_playing(v); });
        if (one_shots_.size() > one_shots_.capacity() / 2)
            one_shots_.reserve(std::max<size_t>(4, 2 * one_shots_.capacity()));
    }
    one_shots_.push_back(start(*b, one_shot, false));
}

void AudioSource::stop() {
    stop_voices();
}

void AudioSource::stop_voices() {
    AudioBackend* b = backend();
    if (!b) return;
    if (voice_) b->stop(voice_);
    for (VoiceId v : one_shots_) b->stop(v);
    voice_ = 0;
    one_shots_.clear();
}

bool AudioSource::is_playing() const {
    AudioBackend* b = backend();
    return b && voice_ && b->is_playing(voice_);
}

void AudioSource::set_mute(bool mute) {
    mute_ = mute;
    AudioBackend* b = backend();
    if (!b) return;
    const float v = mute ? 0.0f : volume;
    if (v == voices_at_) return;
    voices_at_ = v;
    if (voice_) b->set_volume(voice_, v);
    for (VoiceId one : one_shots_) b->set_volume(one, v);
}

void AudioSource::on_attach() {
    if (play_on_awake && !object().is_template() && object().active_in_hierarchy()) play();
}

void AudioSource::on_active_changed(bool active) {
    if (active && play_on_awake) play();
    if (!active) stop_voices();
}

bool AudioSource::release_voices_for_new_backend() {
    const bool was_playing = is_playing();
    stop_voices();
    return was_playing;
}

void AudioSource::resume_on_new_backend() {
    AudioBackend* b = backend();
    if (!b || clip.empty() || !object().active_in_hierarchy()) return;
    voice_ = start(*b, clip, loop);
}

void AudioSource::on_remove() {
    stop_voices();
}

}  // namespace platform
