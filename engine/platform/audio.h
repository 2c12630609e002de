#pragma once
// Audio output: a mixer of mono sample sources, played through an SDL audio device.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/spsc_queue.h"

namespace brennic::platform {

// A mono stream of float samples at its own rate. read() runs on the audio thread: it must not
// allocate, lock or block.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual uint32_t sample_rate() const = 0;
    // Writes up to count samples and returns how many; fewer than count means the source has ended.
    virtual size_t read(float* out, size_t count) = 0;
};

using SoundId = uint64_t;

struct FinishedSound {
    SoundId id = 0;
    uint64_t frames = 0;  // output frames the sound lasted
};

// Mixes up to `voice_capacity` sources into interleaved float output at the device's rate, with
// linear resampling and a global volume. play() and collect_finished() belong to one thread (the
// game's); mix() to the audio thread. The two meet only through lock-free queues, so the audio
// thread never allocates, frees or waits: ended sources are handed back and destroyed by
// collect_finished().
class Mixer {
public:
    static constexpr size_t voice_capacity = 64;

    Mixer(uint32_t output_rate, uint32_t channels);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts a source; returns its id, or nothing when too many sounds are queued or playing.
    std::optional<SoundId> play(std::unique_ptr<SampleSource> source);
    void set_volume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    // Sounds that ended since the last call, appended to out; their sources are destroyed here.
    void collect_finished(std::vector<FinishedSound>& out);
    // Sounds started and not yet collected as finished.
    size_t active() const { return active_; }

    uint32_t output_rate() const { return rate_; }
    uint32_t channels() const { return channels_; }
    // Audio thread: fills frames * channels interleaved samples.
    void mix(float* out, size_t frames);

private:
    struct Start {
        SoundId id;
        SampleSource* source;
    };
    struct Done {
        SoundId id;
        SampleSource* source;
        uint64_t frames;
    };
    struct Voice {
        static constexpr size_t buffer_size = 256;
        SoundId id = 0;
        SampleSource* source = nullptr;
        double step = 1.0;
        double frac = 0.0;
        float current = 0.0f, next = 0.0f;
        bool current_valid = false, next_valid = false;
        bool exhausted = false;
        uint64_t frames = 0;
        size_t buffered = 0, position = 0;
        std::array<float, buffer_size> buffer{};
        bool pull(float& sample);
    };

    uint32_t rate_;
    uint32_t channels_;
    std::atomic<float> volume_{1.0f};
    SoundId next_id_ = 1;
    size_t active_ = 0;
    SpscQueue<Start, 128> starts_;
    SpscQueue<Done, 128> done_;
    std::array<Voice, voice_capacity> voices_{};
    size_t voice_count_ = 0;  // audio thread only
};

struct AudioSettings {
    float volume = 1.0f;
    uint32_t sample_rate = 48000;
    // SDL audio driver to use; empty: SDL's choice. The "dummy" driver is used when no device opens.
    std::string driver;
};

// The output device (one per process: SDL has one audio driver at a time). Never fails for lack of
// sound hardware: it falls back to SDL's "dummy" driver, and when even that fails it keeps a mixer
// that nothing plays.
class AudioOutput {
public:
    explicit AudioOutput(const AudioSettings& settings = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    Mixer& mixer() { return *mixer_; }
    const std::string& driver() const { return driver_; }
    bool has_device() const { return device_ != 0; }

private:
    bool open(const char* driver, uint32_t rate);
    static void callback(void* user, uint8_t* stream, int length);

    std::unique_ptr<Mixer> mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    std::string driver_;
};

}  // namespace brennic::platform
