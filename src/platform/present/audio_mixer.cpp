// The SDL2_mixer back end of the audio model; see audio_mixer.h.
#include "platform/present/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/store/log.h"

namespace platform {

namespace {

// Plays clips on SDL_mixer channels and tracks which voice holds which channel. open() settles on
// a driver and sizes the channel tables; play() fetches the clip through a cache, and start()
// applies the group limit, the repeat gap and the channel search before anything sounds. A
// channel's table entry outlasts its sound, so stop, set_volume, place and is_playing check that
// the channel still names their voice. Loops whose clip has yet to come sit in waiting_ until
// arrived() gives them a channel.
bool open_device(const MixerOptions& o) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, 2, o.chunk_size) == 0;
}

// Volume times group gain can pass 1, so it is clamped first: 0.5 gives 64 of 128, and 1.5 gives
// 128.
int to_mixer_volume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Tests the text alone: two dots in a row are refused anywhere, even in "a..b.ogg".
bool inside_assets(const std::string& path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos;
}

// The drivers to try, in SDL's order, when the player has not named one. On a machine without
// sound-card devices ALSA (and sndio, which plays through it unless told of a remote server)
// could only reach a sound server whose own driver comes first, and they fill the terminal with
// errors while failing, so they are left out there.
std::vector<std::string> candidate_drivers() {
    std::vector<std::string> drivers;
    std::error_code ec;
    const bool cards = std::filesystem::exists("/dev/snd", ec);
    const char* sndio_server = std::getenv("AUDIODEVICE");
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string d = SDL_GetAudioDriver(i);
        // These open without sound hardware, so they would count as success here and open() would
        // skip its warning.
        if (d == "dummy" || d == "disk") continue;
        if (!cards && (d == "alsa" || (d == "sndio" && !(sndio_server && *sndio_server)))) continue;
        drivers.push_back(d);
    }
    return drivers;
}

bool open_any_device(const MixerOptions& o, std::string& tried) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    // A driver the player names is tried alone, with no search after it fails.
    if (chosen && *chosen) {
        tried = chosen;
        return open_device(o);
    }
    for (const std::string& driver : candidate_drivers()) {
        tried += (tried.empty() ? "" : ", ") + driver;
        // SDL reads the driver hint when audio starts up. Without this shutdown open_device would
        // find audio already running and stay with the previous driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        if (open_device(o)) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string assets_root, Log& log,
                                             const MixerOptions& options) {
    std::unique_ptr<MixerAudio> audio(new MixerAudio(std::move(assets_root), log, options));
    Mix_Init(MIX_INIT_OGG);
    bool opened = false;
    if (!options.force_dummy) {
        std::string tried;
        opened = open_any_device(options, tried);
        if (!opened) {
            log.warn("no sound device (tried " +
                     (tried.empty() ? std::string("no driver") : tried) + ": " + Mix_GetError() +
                     "); the game goes on silently");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!opened) {
        // Override priority is needed to beat an SDL_AUDIODRIVER set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = open_device(options);
        if (!opened) {
            log.error(std::string("not even the silent sound driver opened (") + Mix_GetError() +
                      ")");
            Mix_Quit();
            return nullptr;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->driver_ = driver ? driver : "";
    // Judged by the driver that really opened, so a player who names the dummy driver also counts
    // as silent.
    audio->silent_ = audio->driver_ == "dummy" || audio->driver_ == "disk";
    const int channels = std::max(1, options.channels);
    Mix_AllocateChannels(channels);
    // Both tables stay as long as the mixer's channel list. Voice 0 and group -1 mean none; real
    // voices start at 1.
    audio->channel_voice_.assign(static_cast<size_t>(channels), 0);
    audio->channel_group_.assign(static_cast<size_t>(channels), -1);
    return audio;
}

MixerAudio::~MixerAudio() {
    // Channels stop first, since a playing one still reads from the chunk about to be freed.
    Mix_HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
}

bool MixerAudio::still_arriving(const std::string& clip) const {
    for (const std::string& prefix : options_.arriving)
        if (clip.rfind(prefix, 0) == 0) return true;
    return false;
}

// Failures are cached as null too, so a broken clip is logged once and not loaded again.
Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (!inside_assets(clip)) {
        log_.warn("sound \"" + clip + "\" is not a path inside the assets folder");
    } else {
        const std::string full = root_ + "/" + clip;
        std::error_code ec;
        // Leaves without caching, so that a later call looks on disk again.
        if (still_arriving(clip) && !std::filesystem::exists(full, ec)) return nullptr;
        c = Mix_LoadWAV(full.c_str());
        if (!c) log_.warn("sound \"" + clip + "\" could not be loaded (" + Mix_GetError() + ")");
    }
    chunks_[clip] = c;
    return c;
}

void MixerAudio::arrived() {
    // Cleared before the loop, so chunk() now logs and remembers a clip that is still absent.
    options_.arriving.clear();
    // Each waiting loop gets one try: it starts under the voice it already has, or is forgotten.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [voice, w] : waiting)
        if (Mix_Chunk* c = chunk(w.clip)) start(voice, w.clip, c, w.volume, true);
}

bool MixerAudio::preload(const std::string& clip) {
    return chunk(clip) != nullptr;
}

// Takes the lowest idle channel, else doubles the list up to max_channels: with 32 busy it grows
// to 64 and returns channel 32. Gives -1 at the limit.
int MixerAudio::free_channel() {
    for (size_t i = 0; i < channel_voice_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    if (static_cast<int>(channel_voice_.size()) >= options_.max_channels) return -1;
    const size_t grown =
        std::min(channel_voice_.size() * 2, static_cast<size_t>(options_.max_channels));
    const size_t first_new = channel_voice_.size();
    Mix_AllocateChannels(static_cast<int>(grown));
    channel_voice_.resize(grown, 0);
    channel_group_.resize(grown, -1);
    return static_cast<int>(first_new);
}

// The first match wins, so a longer prefix must be listed before a shorter one that it begins
// with.
int MixerAudio::group_of(const std::string& clip) const {
    for (size_t i = 0; i < options_.groups.size(); ++i)
        if (clip.rfind(options_.groups[i].prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

float MixerAudio::gain_of(int group) const {
    return group < 0 ? 1.0f : options_.groups[static_cast<size_t>(group)].gain;
}

int MixerAudio::playing_in(int group) const {
    int n = 0;
    // channel_group_ keeps the group of a finished sound, so the channel must also be playing to
    // count.
    for (size_t i = 0; i < channel_group_.size(); ++i)
        if (channel_group_[i] == group && Mix_Playing(static_cast<int>(i))) ++n;
    return n;
}

VoiceId MixerAudio::play(const std::string& clip, float volume, bool loop) {
    Mix_Chunk* c = chunk(clip);
    if (!c) {
        // Only a loop with a valid path may wait; it gets its voice now, so the caller can stop it
        // or change its volume meanwhile.
        if (!loop || !still_arriving(clip) || !inside_assets(clip)) return 0;
        const VoiceId voice = next_voice_++;
        waiting_[voice] = {clip, volume};
        return voice;
    }
    const VoiceId voice = next_voice_;
    if (!start(voice, clip, c, volume, loop)) return 0;
    // The number is used up only once the sound has started.
    ++next_voice_;
    return voice;
}

bool MixerAudio::start(VoiceId voice, const std::string& clip, Mix_Chunk* c, float volume,
                       bool loop) {
    const int group = group_of(clip);
    if (group >= 0) {
        const int limit = options_.groups[static_cast<size_t>(group)].max_voices;
        if (limit > 0 && playing_in(group) >= limit) return false;  // the crowd is full: dropped
    }
    const double now = static_cast<double>(SDL_GetTicks64()) / 1000.0;
    // With a gap of 0.05, a clip started at 2.00 is dropped at 2.03 and plays at 2.06, as a
    // dropped try does not move the time. Loops skip this test but still record their start.
    if (!loop && options_.same_clip_gap > 0) {
        auto it = last_start_.find(clip);
        if (it != last_start_.end() && now - it->second < options_.same_clip_gap) return false;
    }
    const int channel = free_channel();
    if (channel < 0) return false;  // every channel busy: this sound is dropped
    // Set before playing, so nothing is mixed at the level of the channel's last sound.
    Mix_Volume(channel, to_mixer_volume(volume * gain_of(group)));
    Mix_SetPosition(channel, 0, 0);  // a channel's last place goes with its last sound
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) return false;
    last_start_[clip] = now;
    // The last voice may still be listed if update() has not run since it ended; its entry must
    // not lead to the new sound.
    if (VoiceId old = channel_voice_[static_cast<size_t>(channel)]) voice_channel_.erase(old);
    channel_voice_[static_cast<size_t>(channel)] = voice;
    channel_group_[static_cast<size_t>(channel)] = group;
    voice_channel_[voice] = channel;
    return true;
}

void MixerAudio::stop(VoiceId voice) {
    waiting_.erase(voice);
    auto it = voice_channel_.find(voice);
    if (it == voice_channel_.end()) return;
    if (channel_voice_[static_cast<size_t>(it->second)] == voice) Mix_HaltChannel(it->second);
    voice_channel_.erase(it);
}

void MixerAudio::set_volume(VoiceId voice, float volume) {
    // A waiting loop stores the source volume; start() applies the group gain later.
    if (auto w = waiting_.find(voice); w != waiting_.end()) w->second.volume = volume;
    auto it = voice_channel_.find(voice);
    if (it == voice_channel_.end()) return;
    const auto channel = static_cast<size_t>(it->second);
    if (channel_voice_[channel] == voice)
        Mix_Volume(it->second, to_mixer_volume(volume * gain_of(channel_group_[channel])));
}

void MixerAudio::place(VoiceId voice, SoundPlace where) {
    auto it = voice_channel_.find(voice);
    if (it == voice_channel_.end() || channel_voice_[static_cast<size_t>(it->second)] != voice)
        return;
    // SDL_mixer's angle: 0 in front, 90 to the right, 270 to the left; its distance 0 to 255
    // only lowers the level, which is what a far lane should do.
    const float pan = std::clamp(where.pan, -1.0f, 1.0f);
    // Pan 0.5 gives 45 and -0.5 gives 315. A tiny negative pan rounds to 360, which the remainder
    // below turns into 0.
    const auto angle = static_cast<Sint16>(std::lround(pan >= 0 ? pan * 90 : 360 + pan * 90));
    const auto distance =
        static_cast<Uint8>(std::lround(std::clamp(where.depth, 0.0f, 1.0f) * 255));
    Mix_SetPosition(it->second, angle % 360, distance);
}

// Passing -1 reads the level without changing it. A voice without a channel, such as a waiting
// loop, gives 0.
float MixerAudio::voice_volume(VoiceId voice) const {
    auto it = voice_channel_.find(voice);
    if (it == voice_channel_.end()) return 0;
    return static_cast<float>(Mix_Volume(it->second, -1)) / MIX_MAX_VOLUME;
}

// For a clip in no group this counts the playing sounds that have no group.
int MixerAudio::playing_in_group_of(const std::string& clip) const {
    return playing_in(group_of(clip));
}

bool MixerAudio::is_playing(VoiceId voice) const {
    if (waiting_.contains(voice)) return true;  // a loop waiting for its clip is under way
    auto it = voice_channel_.find(voice);
    return it != voice_channel_.end() && channel_voice_[static_cast<size_t>(it->second)] == voice &&
           Mix_Playing(it->second);
}

// erase returns the next entry, which keeps the walk valid while removing. Waiting loops are in
// another table and stay.
void MixerAudio::update(double) {
    // Forget voices whose sound has ended, so the table stays small.
    for (auto it = voice_channel_.begin(); it != voice_channel_.end();)
        it = Mix_Playing(it->second) ? std::next(it) : voice_channel_.erase(it);
}

// Here -1 means all channels, so the result is a count; waiting loops are not in it.
int MixerAudio::playing_count() const {
    return Mix_Playing(-1);
}

}  // namespace platform
