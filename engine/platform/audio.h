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

// How one sound plays. Out-of-range values are made safe: a volume that is negative or not a
// number is silence, a speed that is not positive is 1, and speeds are held within [1/64, 64].
struct VoiceSettings {
    float volume = 1.0f;  // linear gain of this sound
    float speed = 1.0f;   // 2 plays twice as fast and an octave higher
    bool paused = false;  // a paused sound holds its place and is silent
    bool operator==(const VoiceSettings&) const = default;
};

// Mixes up to `voice_capacity` sources into interleaved float output at the device's rate, with
// linear resampling, a volume per sound and a global volume. The sum goes through a peak limiter
// (instant attack, quarter-second release) that keeps the output within full scale however many
// sounds play: below full scale it passes the sum unchanged; above it, it scales the sum down
// instead of clipping the waveform. play(), adjust(), stop() and collect_finished() belong to one
// thread (the game's); mix() to the audio thread. The two meet only through lock-free queues, so
// neither side ever waits for the other and the audio thread never allocates or frees: ended
// sources are handed back and destroyed by collect_finished().
class Mixer {
public:
    static constexpr size_t voice_capacity = 256;
    // Seconds the limiter takes to recover by a factor of e after a peak.
    static constexpr double limiter_release = 0.25;

    Mixer(uint32_t output_rate, uint32_t channels);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts a source; returns its id, or nothing when too many sounds are queued or playing.
    std::optional<SoundId> play(std::unique_ptr<SampleSource> source, const VoiceSettings& settings = {});
    // Changes how a playing sound plays, or ends it early. False when the request could not be
    // queued (try again later); a sound that has already ended ignores it.
    bool adjust(SoundId id, const VoiceSettings& settings);
    bool stop(SoundId id);
    // Global volume, applied to the sum before the limiter. Negative or not a number: silence.
    void set_volume(float volume);
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    // Sounds that ended since the last call, appended to out; their sources are destroyed here.
    void collect_finished(std::vector<FinishedSound>& out);
    // Sounds started and not yet collected as finished.
    size_t active() const { return active_; }

    uint32_t output_rate() const { return rate_; }
    uint32_t channels() const { return channels_; }
    // Different for every mixer the process makes, so sound ids are never taken for another's.
    uint64_t serial() const { return serial_; }
    // Audio thread: fills frames * channels interleaved samples.
    void mix(float* out, size_t frames);

private:
    struct Start {
        SoundId id;
        SampleSource* source;
        VoiceSettings settings;
    };
    struct Control {
        SoundId id;
        VoiceSettings settings;
        bool stop;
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
        double base_step = 1.0;  // source samples per output frame at speed 1
        double step = 1.0;
        double frac = 0.0;
        float gain = 1.0f;
        bool paused = false;
        bool stopped = false;
        float current = 0.0f, next = 0.0f;
        bool current_valid = false, next_valid = false;
        bool exhausted = false;
        uint64_t frames = 0;
        size_t buffered = 0, position = 0;
        std::array<float, buffer_size> buffer{};
        bool pull(float& sample);
        void apply(const VoiceSettings& s);
        void render(float* mono, size_t frames);
    };
    static constexpr size_t chunk_frames = 256;

    void take_starts();
    void take_controls();
    Voice* find_voice(SoundId id);
    void limit(const float* mono, float* out, size_t frames, float volume);

    uint32_t rate_;
    uint32_t channels_;
    uint64_t serial_;
    std::atomic<float> volume_{1.0f};
    SoundId next_id_ = 1;
    size_t active_ = 0;
    SpscQueue<Start, voice_capacity> starts_;
    SpscQueue<Control, voice_capacity> controls_;
    SpscQueue<Done, voice_capacity> done_;
    // Audio thread only from here on.
    std::array<Voice, voice_capacity> voices_{};
    size_t voice_count_ = 0;
    std::array<float, chunk_frames> mono_{};
    float envelope_ = 1.0f;  // limiter: the recent peak, never below full scale
    float release_ = 0.0f;   // limiter: envelope decay per output frame
};

struct AudioSettings {
    float volume = 1.0f;
    uint32_t sample_rate = 48000;
    // SDL audio driver to use; empty: SDL's choice. The "dummy" driver is used when no device opens.
    std::string driver;
};

// The output device (one per process: SDL has one audio driver at a time). Never fails for lack of
// sound hardware: it falls back to SDL's "dummy" driver with one logged line, and when even that
// fails it logs one warning and discards every sound.
class AudioOutput {
public:
    // An output with no device whose mixer the caller drives (tests, headless runs).
    struct Headless {};

    explicit AudioOutput(const AudioSettings& settings = {});
    AudioOutput(Headless, uint32_t sample_rate = 48000, uint32_t channels = 2);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    Mixer& mixer() { return *mixer_; }
    // The global volume of every sound.
    void set_volume(float volume) { mixer_->set_volume(volume); }
    const std::string& driver() const { return driver_; }
    bool has_device() const { return device_ != 0; }
    // True when nothing will ever play the mixer: sounds should end at once instead of waiting.
    bool discards() const { return discards_; }

private:
    bool init_subsystem();
    bool open(const char* driver, uint32_t rate);
    static void callback(void* user, uint8_t* stream, int length);

    std::unique_ptr<Mixer> mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    bool discards_ = false;
    std::string driver_;
};

}  // namespace brennic::platform
