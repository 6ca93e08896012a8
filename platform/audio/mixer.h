// The software mixer of the sound module: samples held as float frames, a
// fixed set of voices per sample, and Render, a pure function of the voices
// that adds every playing voice into an interleaved stereo buffer. It knows
// no device and no clock, so tests drive it offline.
//
// Not thread-safe: the module serialises calls with its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace snd {

// Decoded sound: interleaved float frames of 1 or 2 channels at freq Hz.
struct PcmData {
  std::vector<float> frames;
  uint32_t channels = 1;
  uint32_t freq = 44100;
  size_t FrameCount() const { return channels ? frames.size() / channels : 0; }
};

class Mixer {
 public:
  static constexpr uint32_t kMaxVoicesPerSample = 64;

  explicit Mixer(uint32_t outputFreq);

  // ---- samples --------------------------------------------------------------------------
  // maxVoices 1..64; flags SND_SAMPLE_LOOP and SND_SAMPLE_OVER_POS are kept as
  // the sample's defaults. 0 when the data are empty or the counts are out of range.
  uint32_t AddSample(PcmData data, uint32_t maxVoices, uint32_t flags);
  bool FreeSample(uint32_t sample);                 // stops and invalidates its voices
  const PcmData* SampleData(uint32_t sample) const;
  bool SampleInfo(uint32_t sample, uint32_t* freq, uint32_t* flags, uint32_t* maxVoices) const;

  // ---- voices ---------------------------------------------------------------------------
  // A voice of the sample for a new playback: a silent one, else (only with
  // OVER_POS, and unless onlyNew) the playing one furthest along. The voice
  // gets the sample's defaults and a new generation, so handles to its earlier
  // playback go stale. 0 when every voice is busy.
  uint32_t GetChannel(uint32_t sample, bool onlyNew);
  // freq <= 0 keeps the rate; volume 0..100 (< 0 keeps it); pan -100..100 (outside keeps it).
  bool SetAttributes(uint32_t channel, int freq, int volume, int pan);
  bool SetLoop(uint32_t channel, bool loop);
  bool Play(uint32_t channel, bool restart);
  bool Stop(uint32_t channel);
  bool IsPlaying(uint32_t channel) const;
  void StopAll();
  // Playback position of the voice in source frames (fractions dropped); -1 for a stale handle.
  int64_t Position(uint32_t channel) const;

  // ---- output ---------------------------------------------------------------------------
  void SetGlobalVolume(uint32_t volume);            // 0..100, scales every voice
  uint32_t OutputFreq() const { return outputFreq_; }
  // Overwrites frames stereo frames of out (2 floats each) with the mix of the
  // playing voices and advances them; voices that reach their end stop unless
  // looping. True while a voice still plays afterwards.
  bool Render(float* out, int frames);

 private:
  struct Voice {
    uint32_t generation = 1;
    int32_t sample = -1;          // owning sample's slot
    bool playing = false;
    bool loop = false;
    uint64_t pos = 0;             // source position, 32.32 fixed point
    uint32_t freq = 0;
    uint32_t volume = 100;
    int32_t pan = 0;
  };
  struct Sample {
    uint32_t generation = 1;
    bool live = false;
    PcmData data;
    uint32_t flags = 0;
    std::vector<uint32_t> voices; // indices into voices_
  };

  Sample* FindSample(uint32_t handle);
  const Sample* FindSample(uint32_t handle) const;
  Voice* FindVoice(uint32_t handle);
  const Voice* FindVoice(uint32_t handle) const;
  uint32_t ChannelHandle(uint32_t index) const;
  void MixVoice(Voice& v, const Sample& s, float* out, int frames);

  uint32_t outputFreq_;
  float globalGain_ = 1.0f;
  std::vector<Sample> samples_;
  std::vector<Voice> voices_;
  std::vector<uint32_t> freeVoices_;
};

}  // namespace snd
