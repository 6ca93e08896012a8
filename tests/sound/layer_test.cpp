// The engine's sound layer over the real module, mixed by the headless
// output: start and its failures, loading from memory, files and packs,
// the decoding fallback, playing, the resource and animation wiring, and
// sound off.
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound.h"
#include "platform/audio/decode.h"
#include "platform/headless_audio.h"
#include "platform/plat.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/channel_capture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The sound channel's lines.
struct LogLines : ChannelCapture {
  std::vector<std::string> lines;
  LogLines() : ChannelCapture(plat::LogChannel::kSound) {}
  void Take(int, const std::string& text) override { lines.push_back(text); }
  // Matches a whole line exactly, case included; a part of a line does not count.
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l == text) return true;
    return false;
  }
};

// Runs each test on the headless backend. The log capture is a member, so it is in place before
// SetUp and still listens during TearDown.
struct SoundLayer : ::testing::Test {
  LogLines log;
  std::string workDir;
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    plat::headless::SetAudioDeviceMissing(false);
    // The file loader is shared by all tests, and some of them point it at their own folder;
    // TearDown puts this one back.
    workDir = GetFileLoader().WorkDirectory();
  }
  void TearDown() override {
    GetFileLoader().SetWorkDirectory(workDir);
    // Also runs after tests that have shut the sound down themselves, which is fine because a
    // shutdown without a start succeeds.
    SoundShutdown();
    plat::headless::SetAudioDeviceMissing(false);
  }
  // Tests that need working sound call this first. It also checks that the output is open, since
  // Pull reads from it.
  void Start() {
    ASSERT_TRUE(SoundInit(CARD_SOUND_MODULE, 44100));
    ASSERT_TRUE(plat::headless::AudioOutputOpen());
  }
  // Gives interleaved stereo, two floats per frame, and moves playback on: consecutive pulls hear
  // consecutive stretches of the mix.
  static std::vector<float> Pull(int frames) { return plat::headless::PullAudio(frames); }
};

// Largest absolute value on one side, 0 for left and 1 for right; an empty buffer gives 0.
float Peak(const std::vector<float>& stereo, int channel) {
  float m = 0;
  for (size_t i = size_t(channel); i < stereo.size(); i += 2) m = std::max(m, std::fabs(stereo[i]));
  return m;
}

// A file that cannot be loaded gives the "Can't load" line. A module that loads but has the wrong
// version or lacks an entry point gives the "Incorrect" line in both cases.
TEST_F(SoundLayer, StartFailsOnAMissingBareOrWrongModule) {
  struct Case {
    const char* path;
    const char* line;
  } cases[] = {
      {"/nonexistent/folder/bass.dll", "Can't load sound module /nonexistent/folder/bass.dll!"},
      {"bass.dll", "Can't load sound module bass.dll!"},   // never searched for by name
      {CARD_WRONG_VERSION_MODULE, "Incorrect sound module " CARD_WRONG_VERSION_MODULE " version!"},
      {CARD_MISSING_ENTRY_MODULE, "Incorrect sound module " CARD_MISSING_ENTRY_MODULE " version!"},
  };
  for (const Case& c : cases) {
    // Without this, a line left by an earlier case could satisfy the check below.
    log.lines.clear();
    EXPECT_FALSE(SoundInit(c.path, 44100)) << c.path;
    EXPECT_FALSE(SoundLoaded());
    EXPECT_TRUE(log.Has(c.line)) << c.path;
  }
  // An empty name means the default module name, which is a bare name too.
  EXPECT_FALSE(SoundInit("", 44100));
  // The match is case-sensitive, so the lower-case bass.dll row above cannot stand in for this
  // line.
  EXPECT_TRUE(log.Has("Can't load sound module BASS.DLL!"));
}

TEST_F(SoundLayer, WithoutAStartEveryCallIsANoOp) {
  auto wav = soundtest::Wav16(soundtest::Level(0.5f, 100));
  EXPECT_EQ(LoadEffect(wav.data(), uint32_t(wav.size())), 0u);
  EXPECT_EQ(LoadStream(wav.data(), uint32_t(wav.size())), 0u);
  EXPECT_EQ(PlaySample(0x10010000u), 0u);
  EXPECT_EQ(PlayEffect(0x10010000u, 100, 0, 1.0f, false), 0u);
  FreeEffect(0x10010000u);
  FreeStream(0x30010000u);
  EXPECT_TRUE(SoundShutdown());
  EXPECT_FALSE(plat::headless::AudioOutputOpen());
  // Even the refused LoadStream stays quiet here, while with a running engine a failed stream load
  // logs a line.
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundLayer, AMissingDeviceFallsBackToNoSoundWhereLoadsGiveNothing) {
  plat::headless::SetAudioDeviceMissing(true);
  // The start still succeeds: the module is loaded but silent, so callers need no separate path
  // for a machine without a sound device.
  ASSERT_TRUE(SoundInit(CARD_SOUND_MODULE, 44100));
  EXPECT_TRUE(log.Has("Sound system init failed, using no sound!"));
  EXPECT_TRUE(SoundIsSilent());
  auto wav = soundtest::Wav16(soundtest::Level(0.5f, 100));
  EXPECT_EQ(LoadEffect(wav.data(), uint32_t(wav.size())), 0u);
  EXPECT_EQ(LoadStream(wav.data(), uint32_t(wav.size())), 0u);
  // A second start keeps the one that is loaded.
  EXPECT_TRUE(SoundInit(CARD_SOUND_MODULE, 44100));
  EXPECT_TRUE(SoundShutdown());
  EXPECT_FALSE(SoundLoaded());
}

TEST_F(SoundLayer, PlayEffectAppliesVolumePanSpeedAndLoop) {
  Start();
  EXPECT_EQ(plat::headless::AudioOutputFrequency(), 44100);
  // At 44100 Hz one period of 441 Hz is 100 frames. Whole periods let the loop below join without
  // a jump that would add other frequencies.
  auto wav = soundtest::Wav16(soundtest::Sine(441.0, 44100, 4400, 0.5f));   // 44 whole periods
  uint32_t sample = LoadEffect(wav.data(), uint32_t(wav.size()));
  ASSERT_NE(sample, 0u);

  // Volume 50 halves the 0.5 peak to 0.25 on the left, and pan -100 silences the right.
  uint32_t ch = PlayEffect(sample, 50, -100, 1.0f, false);
  ASSERT_NE(ch, 0u);
  auto out = Pull(4400);
  EXPECT_NEAR(Peak(out, 0), 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(Peak(out, 1), 0.0f);
  EXPECT_FLOAT_EQ(Peak(Pull(100), 0), 0.0f);   // played once
  // A speed far beyond any rate plays at the mixer's top rate: the sample is over at once.
  ASSERT_NE(PlayEffect(sample, 100, 0, 1e30f, false), 0u);
  // For 4400 source frames to be gone within 400 output frames, the rate must be at least eleven
  // times the output's.
  Pull(400);
  EXPECT_FLOAT_EQ(Peak(Pull(100), 1), 0.0f);

  // The channel is not kept, because freeing the sample further down is what ends this loop.
  PlayEffect(sample, 100, 0, 2.0f, true);
  out = Pull(8800);   // four times through at double speed
  // A pure tone measures half its amplitude, so 0.5 gives about 0.25. Double speed moves all of it
  // from 441 to 882 Hz.
  EXPECT_GT(soundtest::ToneStrength(out, 1, 882.0, 44100), 0.2);
  EXPECT_LT(soundtest::ToneStrength(out, 1, 441.0, 44100), 0.01);
  EXPECT_GT(Peak(Pull(100), 1), 0.4f);           // still looping

  // A stale or missing sample gives no channel, and nothing is played.
  FreeEffect(sample);
  EXPECT_EQ(PlayEffect(sample, 100, 0, 1.0f, false), 0u);
  EXPECT_EQ(PlayEffect(0, 100, 0, 1.0f, false), 0u);
  EXPECT_EQ(PlaySample(sample), 0u);
  EXPECT_FLOAT_EQ(Peak(Pull(100), 1), 0.0f);
}

// The output hears when nothing is left to play (it may stop pulling then), and each start wakes it.
TEST_F(SoundLayer, TheOutputIsToldWhenTheMixGoesQuietAndWokenByEachStart) {
  Start();
  auto wav = soundtest::Wav16(soundtest::Sine(441.0, 44100, 4400, 0.5f));
  uint32_t sample = LoadEffect(wav.data(), uint32_t(wav.size()));
  ASSERT_NE(sample, 0u);
  // Pulling with no voice lets the output learn that the mix is quiet; the pull itself must not
  // count as a wake.
  Pull(100);
  EXPECT_FALSE(plat::headless::AudioOutputPlaying()) << "nothing started yet";
  EXPECT_EQ(plat::headless::AudioOutputWakes(), 0);

  ASSERT_NE(PlayEffect(sample, 100, 0, 1.0f, false), 0u);
  EXPECT_EQ(plat::headless::AudioOutputWakes(), 1);
  Pull(4000);
  EXPECT_TRUE(plat::headless::AudioOutputPlaying()) << "400 frames to go";
  // 4000 and 400 make exactly the 4400 frames of the sample, so quiet must be reported with the
  // last frame and not one pull later.
  Pull(400);
  EXPECT_FALSE(plat::headless::AudioOutputPlaying()) << "the last frame was given";

  // A loop plays on; freeing its sample stops it; a failed start wakes nothing.
  ASSERT_NE(PlayEffect(sample, 100, 0, 1.0f, true), 0u);
  EXPECT_EQ(plat::headless::AudioOutputWakes(), 2);
  // More than two passes of 4400 frames, so a voice that did not loop would have ended by now.
  Pull(9000);
  EXPECT_TRUE(plat::headless::AudioOutputPlaying());
  FreeEffect(sample);
  // The playing state is refreshed by a pull, so a short one is needed after the sample is freed.
  Pull(10);
  EXPECT_FALSE(plat::headless::AudioOutputPlaying());
  EXPECT_EQ(PlayEffect(sample, 100, 0, 1.0f, false), 0u);
  EXPECT_EQ(plat::headless::AudioOutputWakes(), 2);
}

TEST_F(SoundLayer, OtherContainersAreDecodedIntoASampleOfTheirOwnSize) {
  Start();
  // Mono 16-bit data are what the naive fallback sized wrongly.
  const snd::PcmData tone = soundtest::Sine(441.0, 22050, 2205, 0.5f);
  struct Case {
    const char* name;
    int format;
  } cases[] = {
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
  };
  for (const Case& c : cases) {
    auto bytes = soundtest::Encoded(tone, c.format);
    ASSERT_FALSE(bytes.empty()) << c.name;
    uint32_t sample = LoadEffect(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(sample, 0u) << c.name;
    ASSERT_NE(PlaySample(sample), 0u);
    // 2205 frames at 22050 Hz last 4410 output frames at 44100 Hz.
    auto out = Pull(4410);
    // The tone must still be at 441 Hz: a wrong rate or channel count taken from the container
    // would shift its pitch.
    EXPECT_GT(soundtest::ToneStrength(out, 0, 441.0, 44100), 0.2) << c.name;
    // Decoding again directly checks the frame count by itself, apart from what was heard through
    // the mixer.
    snd::PcmData decoded;
    ASSERT_TRUE(snd::DecodeMemory(bytes.data(), bytes.size(), snd::Container::Any, &decoded));
    EXPECT_EQ(decoded.FrameCount(), tone.FrameCount()) << c.name;
    // The one-shot has used up its 4410 output frames, so stray data behind the decoded tone would
    // be heard here.
    EXPECT_FLOAT_EQ(Peak(Pull(200), 0), 0.0f) << c.name;
    FreeEffect(sample);
  }
  std::vector<uint8_t> junk(300, 0x5A);
  log.lines.clear();
  EXPECT_EQ(LoadEffect(junk.data(), uint32_t(junk.size())), 0u);
  EXPECT_TRUE(log.lines.empty());   // bytes that do not decode at all fail quietly
  // The same bytes do log a line as a stream: only the effect loader is quiet about data it cannot
  // decode.
  EXPECT_EQ(LoadStream(junk.data(), uint32_t(junk.size())), 0u);
  EXPECT_TRUE(log.Has("Can't load stream! memory size = 300"));
}

TEST_F(SoundLayer, FilesLoadThroughTheFileLoaderAndFileStreamsKeepTheirBytes) {
  Start();
  std::string dir = ::testing::TempDir() + "sound_layer_files/";
  std::string mkdir = "mkdir -p " + dir;
  // With -p an existing folder is no error, so the test can run again in the same temporary
  // directory.
  ASSERT_EQ(std::system(mkdir.c_str()), 0);
  auto wav = soundtest::Wav16(soundtest::Level(0.5f, 441));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // loader reads it.
  std::ofstream(dir + "beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  GetFileLoader().SetWorkDirectory(dir.c_str());
  // With a size of 0 the first argument is a file name, looked up in the work directory set above.
  uint32_t sample = LoadEffect("beep.wav", 0);
  ASSERT_NE(sample, 0u);
  PlaySample(sample);
  EXPECT_NEAR(Peak(Pull(441), 0), 0.5f, 0.001f);
  EXPECT_EQ(LoadEffect("absent.wav", 0), 0u);

  uint32_t stream = LoadStream("beep.wav", 0);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(KeptStreamCount(), 1u);
  uint32_t fromMemory = LoadStream(wav.data(), uint32_t(wav.size()));
  ASSERT_NE(fromMemory, 0u);
  EXPECT_EQ(KeptStreamCount(), 1u);   // the caller's memory stays the caller's
  FreeStream(stream);
  EXPECT_EQ(KeptStreamCount(), 0u);
  FreeStream(fromMemory);
  // Left open on purpose: the shutdown must release the bytes kept for it.
  LoadStream("beep.wav", 0);
  SoundShutdown();
  EXPECT_EQ(KeptStreamCount(), 0u);
}

TEST_F(SoundLayer, EffectResourcesPlayForControlsAndAnimationFrames) {
  Start();
  std::string dir = ::testing::TempDir() + "sound_layer_resources/";
  std::string mkdir = "mkdir -p " + dir;
  ASSERT_EQ(std::system(mkdir.c_str()), 0);
  auto wav = soundtest::Wav16(soundtest::Level(0.5f, 441));
  std::ofstream(dir + "tick.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  std::ofstream(dir + "bad.wav", std::ios::binary) << "not a sound file at all";
  GetFileLoader().SetWorkDirectory(dir.c_str());
  // Kept outside the block, because the entry that holds the handle goes away with the manager.
  uint32_t released = 0;
  {
    ResourceManager m;
    ASSERT_TRUE(m.Init());
    const char xml[] =
        "<resources><effect filename=\"tick.wav\" resname=\"tick\"/><effect filename=\"bad.wav\" resname=\"bad\"/>"
        "</resources>";
    // The size leaves out the string's closing null. Loading the description succeeds even though
    // one of its two effects cannot be played.
    ASSERT_TRUE(m.LoadDescription(xml, uint32_t(sizeof xml - 1), "", false));
    ResourceEntry* e = m.Find(RES_EFFECT, "tick");
    ASSERT_TRUE(e && e->sound && e->sound->handle);
    released = e->sound->handle;
    EXPECT_EQ(m.Find(RES_EFFECT, "bad"), nullptr);   // nothing playable: the resource does not load

    // A control's sound.
    EXPECT_NE(PlayEffectSound(e->sound, 100, 100, 1.0f, false), 0);
    // Pulls all 441 frames, so the sound is over before the frame's sound is measured below.
    auto out = Pull(441);
    EXPECT_FLOAT_EQ(Peak(out, 0), 0.0f);
    EXPECT_NEAR(Peak(out, 1), 0.5f, 0.001f);

    // A frame's sound, when the frame is selected.
    AnimInstance anim;
    FrameView* a = TakeFrameView();
    FrameView* b = TakeFrameView();
    // Only frame 1 has a sound, so what is heard after SetFrame comes from selecting that frame.
    b->sound = e->sound;
    anim.views = {a, b};
    anim.SetFrame(1, false, false);
    EXPECT_NEAR(Peak(Pull(441), 0), 0.5f, 0.001f);
    // Goes back to frame 0 first, so that the muted call is a real change of frame like the
    // audible one.
    anim.SetFrame(0, true, false);
    anim.SetFrame(1, true, false);   // muted
    EXPECT_FLOAT_EQ(Peak(Pull(441), 0), 0.0f);
  }
  // Released with the manager: the sample is gone.
  EXPECT_EQ(PlaySample(released), 0u);
}

#ifdef CARD_GENERATED_ASSETS_DIR
TEST_F(SoundLayer, TheGeneratedClickPlaysFromTheMainPackAtItsGainAndPan) {
  Start();
  GetFileLoader().SetWorkDirectory(CARD_GENERATED_ASSETS_DIR);
  // The pack name is relative, so the work directory must be set before this.
  ASSERT_TRUE(OpenPack("resource.dat", MainPackPassword()));
  uint32_t size = 0;
  void* bytes = LoadFromPacks("snd/click.wav", &size);
  ASSERT_NE(bytes, nullptr);
  snd::PcmData click;
  ASSERT_TRUE(snd::DecodeMemory(bytes, size, snd::Container::WaveOnly, &click));
  // The decoded frames live in click's own vector, so the file buffer can go before they are
  // compared.
  FreeFileBuffer(bytes);
  // With one channel, click.frames[i] is frame i, which the comparison below relies on.
  ASSERT_EQ(click.channels, 1u);

  uint32_t sample = LoadEffect("snd/click.wav", 0);
  ASSERT_NE(sample, 0u);
  ASSERT_NE(PlayEffect(sample, 50, 50, 1.0f, false), 0u);
  auto out = Pull(int(click.FrameCount()));
  for (size_t i = 0; i < click.FrameCount(); i += 97) {
    // Volume 50 gives 0.5 on both sides, and pan 50 halves the left again to 0.25. Comparing frame
    // by frame works only while the click has the mixer's rate, with no resampling between.
    ASSERT_FLOAT_EQ(out[2 * i], click.frames[i] * 0.25f) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], click.frames[i] * 0.5f) << i;
  }
  // A silent click would pass every comparison above, so this makes sure there was something to
  // hear.
  EXPECT_GT(Peak(out, 1), 0.1f);
  CloseAllPacks();
}
#endif

}  // namespace
