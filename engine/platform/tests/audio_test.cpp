#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/platform/audio.h"

namespace brennic::platform {
namespace {

// A sine tone of a given length that counts what it hands out.
class Sine : public SampleSource {
public:
    Sine(uint32_t rate, float seconds, float hz, std::atomic<size_t>* produced = nullptr)
        : rate_(rate), total_(size_t(std::lround(seconds * float(rate)))), hz_(hz), produced_(produced) {}
    uint32_t sample_rate() const override { return rate_; }
    size_t read(float* out, size_t count) override {
        size_t n = std::min(count, total_ - done_);
        for (size_t i = 0; i < n; ++i) {
            out[i] = std::sin(6.2831853f * hz_ * float(done_ + i) / float(rate_));
        }
        done_ += n;
        if (produced_) *produced_ += n;
        return n;
    }

private:
    uint32_t rate_;
    size_t total_;
    size_t done_ = 0;
    float hz_;
    std::atomic<size_t>* produced_;
};

class Constant : public SampleSource {
public:
    Constant(uint32_t rate, size_t count, float value) : rate_(rate), left_(count), value_(value) {}
    uint32_t sample_rate() const override { return rate_; }
    size_t read(float* out, size_t count) override {
        size_t n = std::min(count, left_);
        std::fill(out, out + n, value_);
        left_ -= n;
        return n;
    }

private:
    uint32_t rate_;
    size_t left_;
    float value_;
};

TEST(MixerTest, SourceLastsItsLengthAtAnyRateAndIsRemovedAtItsEnd) {
    struct Case {
        uint32_t source_rate;
        size_t samples;
        size_t expected_frames;
    };
    for (const Case& c : {Case{48000, 48000, 48000}, Case{24000, 2400, 4800}, Case{44100, 44100, 48000}}) {
        Mixer mixer(48000, 2);
        std::vector<FinishedSound> finished;
        auto id = mixer.play(std::make_unique<Constant>(c.source_rate, c.samples, 0.5f));
        ASSERT_TRUE(id);
        EXPECT_EQ(mixer.active(), 1u);
        std::vector<float> out(512 * 2);
        size_t audible = 0;
        for (int block = 0; block < 200; ++block) {
            mixer.mix(out.data(), 512);
            for (size_t f = 0; f < 512; ++f) {
                if (out[f * 2] != 0.0f) ++audible;
                EXPECT_EQ(out[f * 2], out[f * 2 + 1]);
            }
        }
        mixer.collect_finished(finished);
        ASSERT_EQ(finished.size(), 1u) << c.source_rate;
        EXPECT_EQ(finished[0].id, *id);
        EXPECT_NEAR(double(finished[0].frames), double(c.expected_frames), 1.0) << c.source_rate;
        EXPECT_NEAR(double(audible), double(c.expected_frames), 1.0) << c.source_rate;
        EXPECT_EQ(mixer.active(), 0u);
    }
}

TEST(MixerTest, VolumeScalesTheSumAndClampsIt) {
    Mixer mixer(1000, 1);
    mixer.set_volume(0.1f);
    mixer.play(std::make_unique<Constant>(1000, 100, 0.5f));
    mixer.play(std::make_unique<Constant>(1000, 50, 0.25f));
    std::vector<float> out(100);
    mixer.mix(out.data(), 100);
    EXPECT_FLOAT_EQ(out[0], 0.075f);
    EXPECT_FLOAT_EQ(out[49], 0.075f);
    EXPECT_FLOAT_EQ(out[50], 0.05f);
    mixer.set_volume(4.0f);
    mixer.play(std::make_unique<Constant>(1000, 10, 0.5f));
    mixer.mix(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    std::vector<FinishedSound> finished;
    mixer.collect_finished(finished);
    EXPECT_EQ(finished.size(), 3u);
}

TEST(MixerTest, TooManySoundsAreRefusedNotLost) {
    Mixer mixer(1000, 1);
    for (size_t i = 0; i < Mixer::voice_capacity; ++i) {
        ASSERT_TRUE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
    }
    EXPECT_FALSE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
    std::vector<float> out(20);
    mixer.mix(out.data(), 20);
    std::vector<FinishedSound> finished;
    mixer.collect_finished(finished);
    EXPECT_EQ(finished.size(), Mixer::voice_capacity);
    EXPECT_TRUE(mixer.play(std::make_unique<Constant>(1000, 10, 0.0f)));
}

TEST(AudioOutputTest, OneSecondSineThroughTheDummyDriver) {
    AudioOutput audio({0.1f, 48000, "dummy"});
    ASSERT_TRUE(audio.has_device());
    EXPECT_EQ(audio.driver(), "dummy");
    Mixer& mixer = audio.mixer();
    std::atomic<size_t> produced{0};
    uint32_t rate = mixer.output_rate();
    auto id = mixer.play(std::make_unique<Sine>(rate, 1.0f, 440.0f, &produced));
    ASSERT_TRUE(id);
    std::vector<FinishedSound> finished;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finished.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mixer.collect_finished(finished);
    }
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, *id);
    EXPECT_EQ(produced.load(), size_t(rate));
    EXPECT_EQ(finished[0].frames, uint64_t(rate));
    EXPECT_EQ(mixer.active(), 0u);
}

TEST(AudioOutputTest, UnknownDriverFallsBackToAWorkingOne) {
    AudioOutput audio({1.0f, 48000, "no-such-driver"});
    EXPECT_TRUE(audio.has_device());
    EXPECT_FALSE(audio.driver().empty());
}

}  // namespace
}  // namespace brennic::platform
