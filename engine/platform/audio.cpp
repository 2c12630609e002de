#include "engine/platform/audio.h"

#include <SDL.h>
#include <algorithm>
#include <spdlog/spdlog.h>

namespace brennic::platform {

Mixer::Mixer(uint32_t output_rate, uint32_t channels) : rate_(output_rate), channels_(std::max(channels, 1u)) {}

Mixer::~Mixer() {
    // Whatever the audio thread still held; it is stopped before the mixer goes.
    for (size_t i = 0; i < voice_count_; ++i) delete voices_[i].source;
    while (auto s = starts_.pop()) delete s->source;
    while (auto d = done_.pop()) delete d->source;
}

std::optional<SoundId> Mixer::play(std::unique_ptr<SampleSource> source) {
    if (!source || source->sample_rate() == 0) return std::nullopt;
    if (active_ >= voice_capacity) return std::nullopt;
    SoundId id = next_id_;
    if (!starts_.push({id, source.get()})) return std::nullopt;
    source.release();
    ++next_id_;
    ++active_;
    return id;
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

void Mixer::mix(float* out, size_t frames) {
    std::fill(out, out + frames * channels_, 0.0f);
    while (voice_count_ < voice_capacity) {
        auto start = starts_.pop();
        if (!start) break;
        Voice& v = voices_[voice_count_++];
        v = Voice{};
        v.id = start->id;
        v.source = start->source;
        v.step = double(v.source->sample_rate()) / double(rate_);
        v.current_valid = v.pull(v.current);
        v.next_valid = v.current_valid && v.pull(v.next);
    }
    float volume = volume_.load(std::memory_order_relaxed);
    size_t i = 0;
    while (i < voice_count_) {
        Voice& v = voices_[i];
        size_t f = 0;
        for (; f < frames && v.current_valid; ++f) {
            float next = v.next_valid ? v.next : 0.0f;
            float s = v.current + (next - v.current) * float(v.frac);
            float* frame = out + f * channels_;
            for (uint32_t c = 0; c < channels_; ++c) frame[c] += s;
            v.frac += v.step;
            while (v.frac >= 1.0 && v.current_valid) {
                v.frac -= 1.0;
                v.current = v.next;
                v.current_valid = v.next_valid;
                v.next_valid = v.current_valid && v.pull(v.next);
            }
        }
        v.frames += f;
        if (!v.current_valid) {
            // Hand the source back; if the queue is full, try again next callback.
            if (done_.push({v.id, v.source, v.frames})) {
                voices_[i] = voices_[--voice_count_];
                continue;
            }
        }
        ++i;
    }
    for (size_t k = 0; k < frames * channels_; ++k) out[k] = std::clamp(out[k] * volume, -1.0f, 1.0f);
}

AudioOutput::AudioOutput(const AudioSettings& settings) {
    bool opened = (!settings.driver.empty() && open(settings.driver.c_str(), settings.sample_rate)) ||
                  open(nullptr, settings.sample_rate);
    if (!opened && open("dummy", settings.sample_rate)) {
        opened = true;
        spdlog::info("No audio device could be opened; sound is off");
    }
    if (!opened) {
        spdlog::warn("Audio is unavailable: {}", SDL_GetError());
        mixer_ = std::make_unique<Mixer>(settings.sample_rate, 2);
    }
    mixer_->set_volume(settings.volume);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

bool AudioOutput::open(const char* driver, uint32_t rate) {
    if (!subsystem_) {
        // Interrupts are ours to turn into an exit request (exit_signal.h), not SDL's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    if (SDL_AudioInit(driver) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) return false;
    // The callback reads mixer_, which must exist before the device is unpaused.
    mixer_ = std::make_unique<Mixer>(uint32_t(have.freq), uint32_t(have.channels));
    device_ = id;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    spdlog::debug("Audio: driver {}, {} Hz, {} channels", driver_, have.freq, int(have.channels));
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
