#include "engine/platform/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/log.h"

namespace brennic::platform {

namespace {

std::atomic<uint64_t> mixers_made{0};

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own errors on standard error, several lines of them on a machine without a
// sound card. They are dropped: SDL's error text reaches our one log line instead. ALSA is
// loaded by the name SDL loads it under, so both share the handler; it stays loaded, since the
// handler is part of its state.
void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(&ignore_alsa_error);
}

VoiceSettings sanitized(VoiceSettings s) {
    if (!(s.volume >= 0.0f)) s.volume = 0.0f;
    if (!(s.speed > 0.0f)) s.speed = 1.0f;
    s.speed = std::clamp(s.speed, 1.0f / 64.0f, 64.0f);
    return s;
}

}  // namespace

Mixer::Mixer(uint32_t output_rate, uint32_t channels)
    : rate_(std::max(output_rate, 1u)),
      channels_(std::max(channels, 1u)),
      serial_(++mixers_made),
      release_(float(std::exp(-1.0 / (limiter_release * double(rate_))))) {}

Mixer::~Mixer() {
    // Whatever the audio thread still held; it is stopped before the mixer goes.
    for (size_t i = 0; i < voice_count_; ++i) delete voices_[i].source;
    while (auto s = starts_.pop()) delete s->source;
    while (auto d = done_.pop()) delete d->source;
}

std::optional<SoundId> Mixer::play(std::unique_ptr<SampleSource> source, const VoiceSettings& settings) {
    if (!source || source->sample_rate() == 0) return std::nullopt;
    // Every started sound holds a voice or a queue slot until it is collected, so with this bound
    // neither the start queue nor the voices nor the finished queue can overflow.
    if (active_ >= voice_capacity) return std::nullopt;
    SoundId id = next_id_;
    if (!starts_.push({id, source.get(), sanitized(settings)})) return std::nullopt;
    source.release();
    ++next_id_;
    ++active_;
    return id;
}

bool Mixer::adjust(SoundId id, const VoiceSettings& settings) {
    return controls_.push({id, sanitized(settings), false});
}

bool Mixer::stop(SoundId id) { return controls_.push({id, {}, true}); }

void Mixer::set_volume(float volume) {
    volume_.store(volume >= 0.0f ? volume : 0.0f, std::memory_order_relaxed);
}

void Mixer::collect_finished(std::vector<FinishedSound>& out) {
    while (auto d = done_.pop()) {
        delete d->source;
        --active_;
        out.push_back({d->id, d->frames});
    }
}

bool Mixer::Voice::pull(float& sample) {
    if (position == buffered) {
        if (exhausted) return false;
        buffered = source->read(buffer.data(), buffer_size);
        position = 0;
        if (buffered < buffer_size) exhausted = true;
        if (buffered == 0) return false;
    }
    sample = buffer[position++];
    return true;
}

void Mixer::Voice::apply(const VoiceSettings& s) {
    gain = s.volume;
    step = base_step * double(s.speed);
    paused = s.paused;
}

void Mixer::Voice::render(float* mono, size_t count) {
    size_t f = 0;
    for (; f < count && current_valid; ++f) {
        float after = next_valid ? next : 0.0f;
        float s = current + (after - current) * float(frac);
        mono[f] += s * gain;
        frac += step;
        while (frac >= 1.0 && current_valid) {
            frac -= 1.0;
            current = next;
            current_valid = next_valid;
            next_valid = current_valid && pull(next);
        }
    }
    frames += f;
}

void Mixer::take_starts() {
    while (voice_count_ < voice_capacity) {
        auto start = starts_.pop();
        if (!start) break;
        Voice& v = voices_[voice_count_++];
        v = Voice{};
        v.id = start->id;
        v.source = start->source;
        v.base_step = double(v.source->sample_rate()) / double(rate_);
        v.apply(start->settings);
        v.current_valid = v.pull(v.current);
        v.next_valid = v.current_valid && v.pull(v.next);
    }
}

Mixer::Voice* Mixer::find_voice(SoundId id) {
    for (size_t i = 0; i < voice_count_; ++i)
        if (voices_[i].id == id) return &voices_[i];
    return nullptr;
}

void Mixer::take_controls() {
    while (auto control = controls_.pop()) {
        Voice* v = find_voice(control->id);
        if (!v) {
            // Its start may have been queued after this callback took the starts.
            take_starts();
            v = find_voice(control->id);
        }
        if (!v) continue;  // already ended
        if (control->stop)
            v->stopped = true;
        else
            v->apply(control->settings);
    }
}

void Mixer::limit(const float* mono, float* out, size_t frames, float volume) {
    for (size_t f = 0; f < frames; ++f) {
        float x = mono[f] * volume;
        float a = std::fabs(x);
        // A source that yields infinities or NaNs must not silence the mixer for good.
        if (!(a <= 3.0e38f)) x = a = 0.0f;
        // The envelope jumps to every new peak and falls back toward full scale; dividing by it
        // keeps |x| / envelope <= 1 exactly, since the envelope is never below |x|.
        float decayed = envelope_ * release_;
        envelope_ = std::max(a, decayed > 1.0f ? decayed : 1.0f);
        if (envelope_ > 1.0f) x /= envelope_;
        float* frame = out + f * channels_;
        for (uint32_t c = 0; c < channels_; ++c) frame[c] = x;
    }
}

void Mixer::mix(float* out, size_t frames) {
    take_starts();
    take_controls();
    const float volume = volume_.load(std::memory_order_relaxed);
    for (size_t done = 0; done < frames;) {
        size_t n = std::min(frames - done, chunk_frames);
        std::fill(mono_.begin(), mono_.begin() + n, 0.0f);
        size_t i = 0;
        while (i < voice_count_) {
            Voice& v = voices_[i];
            if (!v.paused && !v.stopped) v.render(mono_.data(), n);
            // Hand an ended source back; if the queue is full, try again in the next chunk.
            if ((!v.current_valid || v.stopped) && done_.push({v.id, v.source, v.frames})) {
                voices_[i] = voices_[--voice_count_];
                continue;
            }
            ++i;
        }
        limit(mono_.data(), out + done * channels_, n, volume);
        done += n;
    }
}

AudioOutput::AudioOutput(const AudioSettings& settings) {
    const uint32_t rate = settings.sample_rate;
    bool opened = !settings.driver.empty() && open(settings.driver.c_str(), rate);
    if (!opened) opened = open(nullptr, rate);
    if (opened) {
        log::debug("Audio: driver " + driver_ + ", " + std::to_string(mixer_->output_rate()) + " Hz, " +
                   std::to_string(mixer_->channels()) + " channels");
    } else {
        // Exactly one line either way: the game goes on without sound.
        std::string reason = SDL_GetError();
        if (open("dummy", rate)) {
            log::info("No audio device could be opened (" + reason + "); sound is off");
        } else {
            log::warn("Audio is unavailable (" + reason + "); sound is off");
            mixer_ = std::make_unique<Mixer>(rate, 2);
            discards_ = true;
        }
    }
    mixer_->set_volume(settings.volume);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::AudioOutput(Headless, uint32_t sample_rate, uint32_t channels)
    : mixer_(std::make_unique<Mixer>(sample_rate, channels)) {}

bool AudioOutput::init_subsystem() {
    if (subsystem_) return true;
    quiet_alsa();
    // Interrupts are ours to turn into an exit request (exit_signal.h), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // SDL refuses the subsystem itself when no driver of its choice starts; the dummy driver
        // always does. The driver is chosen again for each device below.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        int failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (failed) return false;
    }
    subsystem_ = true;
    return true;
}

bool AudioOutput::open(const char* driver, uint32_t rate) {
    if (!init_subsystem()) return false;
    if (SDL_AudioInit(driver) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The format is not allowed to change: SDL converts, so the callback always writes floats.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) return false;
    // The callback reads mixer_, which must exist before the device is unpaused.
    mixer_ = std::make_unique<Mixer>(uint32_t(have.freq), uint32_t(have.channels));
    device_ = id;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    return true;
}

AudioOutput::~AudioOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
    mixer_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* user, uint8_t* stream, int length) {
    auto* self = static_cast<AudioOutput*>(user);
    Mixer& m = *self->mixer_;
    m.mix(reinterpret_cast<float*>(stream), size_t(length) / (sizeof(float) * m.channels()));
}

}  // namespace brennic::platform
