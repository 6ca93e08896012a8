// The mixer offline: gains and pans, resampling, the voice limit, looping and
// stale handles, read from Render's output.
#include "platform/audio/mixer.h"
#include "platform/audio/sound_module.h"
#include "tests/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using snd::Mixer;

std::vector<float> Render(Mixer& m, int frames) {
  std::vector<float> out(size_t(frames) * 2, 123.0f);   // Render overwrites, never adds to old data
  m.Render(out.data(), frames);
  return out;
}

TEST(Mixer, VolumePanAndGlobalVolumeScaleEachSide) {
  struct Case {
    int volume, pan;
    uint32_t global;
    float left, right;
  } cases[] = {
      {100, 0, 100, 0.5f, 0.5f},    {50, 0, 100, 0.25f, 0.25f}, {0, 0, 100, 0.0f, 0.0f},
      {100, -100, 100, 0.5f, 0.0f}, {100, 100, 100, 0.0f, 0.5f}, {100, 50, 100, 0.25f, 0.5f},
      {100, -50, 100, 0.5f, 0.25f}, {100, 0, 50, 0.25f, 0.25f},  {50, 100, 50, 0.0f, 0.125f},
  };
  for (const Case& c : cases) {
    Mixer m(44100);
    m.SetGlobalVolume(c.global);
    uint32_t s = m.AddSample(soundtest::Level(0.5f, 1000), 4, 0);
    uint32_t ch = m.GetChannel(s, false);
    ASSERT_TRUE(m.SetAttributes(ch, 0, c.volume, c.pan));
    ASSERT_TRUE(m.Play(ch, true));
    auto out = Render(m, 64);
    EXPECT_FLOAT_EQ(out[20], c.left) << c.volume << " " << c.pan << " " << c.global;
    EXPECT_FLOAT_EQ(out[21], c.right) << c.volume << " " << c.pan << " " << c.global;
  }
}

TEST(Mixer, StereoSamplesKeepTheirSidesAndVoicesAdd) {
  Mixer m(44100);
  uint32_t a = m.AddSample(soundtest::StereoLevel(0.25f, -0.5f, 100), 2, 0);
  uint32_t b = m.AddSample(soundtest::Level(0.125f, 100), 2, 0);
  m.Play(m.GetChannel(a, false), true);
  m.Play(m.GetChannel(b, false), true);
  uint32_t second = m.GetChannel(b, false);   // the same sample twice
  m.Play(second, true);
  auto out = Render(m, 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f);
  EXPECT_FLOAT_EQ(out[1], -0.5f + 0.25f);
}

TEST(Mixer, DoubleSpeedDoublesTheFrequencyAndHalvesTheLength) {
  Mixer m(44100);
  uint32_t s = m.AddSample(soundtest::Sine(441.0, 44100, 44100), 4, 0);
  uint32_t ch = m.GetChannel(s, false);
  ASSERT_TRUE(m.SetAttributes(ch, 88200, 100, 0));
  m.Play(ch, true);
  auto out = Render(m, 11025);
  EXPECT_GT(soundtest::ToneStrength(out, 0, 882.0, 44100), 0.2);
  EXPECT_LT(soundtest::ToneStrength(out, 0, 441.0, 44100), 0.01);
  // One second of source at twice the rate lasts half a second.
  Render(m, 22050 - 11025 - 1);
  EXPECT_TRUE(m.IsPlaying(ch));
  Render(m, 2);
  EXPECT_FALSE(m.IsPlaying(ch));

  // A half-rate sample is resampled up to the output rate: the tone keeps its pitch.
  Mixer up(44100);
  uint32_t low = up.AddSample(soundtest::Sine(441.0, 22050, 22050), 1, 0);
  uint32_t c2 = up.GetChannel(low, false);
  up.Play(c2, true);
  auto tone = Render(up, 8820);
  EXPECT_GT(soundtest::ToneStrength(tone, 1, 441.0, 44100), 0.2);
  EXPECT_LT(soundtest::ToneStrength(tone, 1, 882.0, 44100), 0.01);
}

TEST(Mixer, APlayPastTheVoiceLimitTakesOverTheVoiceFurthestAlong) {
  Mixer m(44100);
  uint32_t s = m.AddSample(soundtest::Level(0.1f, 10000), 4, SND_SAMPLE_OVER_POS);
  std::vector<uint32_t> voices;
  for (int i = 0; i < 4; ++i) {
    voices.push_back(m.GetChannel(s, false));
    m.Play(voices.back(), true);
    Render(m, 100);   // each starts 100 frames after the one before
  }
  EXPECT_EQ(m.Position(voices[0]), 400);
  EXPECT_EQ(m.Position(voices[3]), 100);
  uint32_t fifth = m.GetChannel(s, false);
  ASSERT_NE(fifth, 0u);
  m.Play(fifth, true);
  // The oldest playback is restarted on its voice; its old handle is stale.
  EXPECT_EQ(fifth & 0xFFFFu, voices[0] & 0xFFFFu);
  EXPECT_NE(fifth, voices[0]);
  EXPECT_FALSE(m.IsPlaying(voices[0]));
  EXPECT_FALSE(m.SetAttributes(voices[0], 0, 0, 0));
  EXPECT_EQ(m.Position(fifth), 0);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(m.IsPlaying(voices[size_t(i)])) << i;
  EXPECT_EQ(m.Position(voices[1]), 300);
  auto out = Render(m, 1);
  EXPECT_FLOAT_EQ(out[0], 0.4f);   // still four voices

  // Only new voices, or a sample without OVER_POS: none is taken over.
  EXPECT_EQ(m.GetChannel(s, true), 0u);
  uint32_t plain = m.AddSample(soundtest::Level(0.1f, 10000), 1, 0);
  m.Play(m.GetChannel(plain, false), true);
  EXPECT_EQ(m.GetChannel(plain, false), 0u);
}

TEST(Mixer, LoopRepeatsUntilStoppedAndAOneShotEndsInSilence) {
  // A ramp 0, 1, ..., 99 (scaled) shows where in the sample each output frame comes from.
  snd::PcmData ramp;
  for (int i = 0; i < 100; ++i) ramp.frames.push_back(float(i) / 1000.0f);
  Mixer m(44100);
  uint32_t s = m.AddSample(ramp, 2, 0);
  uint32_t looped = m.GetChannel(s, false);
  m.SetLoop(looped, true);
  m.Play(looped, true);
  auto out = Render(m, 250);
  EXPECT_FLOAT_EQ(out[2 * 99], 0.099f);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 249], 0.049f);
  EXPECT_TRUE(m.IsPlaying(looped));
  EXPECT_TRUE(m.Stop(looped));
  EXPECT_FLOAT_EQ(Render(m, 4)[0], 0.0f);

  uint32_t once = m.GetChannel(s, false);
  m.Play(once, true);
  out = Render(m, 150);
  EXPECT_FLOAT_EQ(out[2 * 99], 0.099f);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
  EXPECT_FALSE(m.IsPlaying(once));
  // The sample's loop flag is the default of every new playback.
  uint32_t loopingSample = m.AddSample(ramp, 1, SND_SAMPLE_LOOP);
  uint32_t v = m.GetChannel(loopingSample, false);
  m.Play(v, true);
  Render(m, 300);
  EXPECT_TRUE(m.IsPlaying(v));
}

TEST(Mixer, FreedSamplesAndStaleHandlesDoNothing) {
  Mixer m(44100);
  uint32_t s = m.AddSample(soundtest::Level(0.5f, 1000), 2, 0);
  uint32_t ch = m.GetChannel(s, false);
  m.Play(ch, true);
  ASSERT_TRUE(m.FreeSample(s));
  EXPECT_FALSE(m.FreeSample(s));
  EXPECT_EQ(m.GetChannel(s, false), 0u);
  EXPECT_FALSE(m.Play(ch, true));
  EXPECT_FALSE(m.IsPlaying(ch));
  EXPECT_FLOAT_EQ(Render(m, 8)[0], 0.0f);
  // A new sample in the freed slot answers to its own handle only.
  uint32_t again = m.AddSample(soundtest::Level(0.25f, 1000), 2, 0);
  EXPECT_NE(again, s);
  EXPECT_EQ(m.SampleData(s), nullptr);
  ASSERT_NE(m.SampleData(again), nullptr);
  EXPECT_FALSE(m.Play(ch, true));
  for (uint32_t bad : {0u, 0xFFFFFFFFu, again}) EXPECT_FALSE(m.Play(bad, true)) << bad;
  // Refused data: nothing, or counts out of range.
  EXPECT_EQ(m.AddSample(snd::PcmData{}, 4, 0), 0u);
  EXPECT_EQ(m.AddSample(soundtest::Level(0.5f, 10), 0, 0), 0u);
  EXPECT_EQ(m.AddSample(soundtest::Level(0.5f, 10), Mixer::kMaxVoicesPerSample + 1, 0), 0u);
}

}  // namespace
