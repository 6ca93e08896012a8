/*
 * Plays float samples by pooling voices and adding them into a stereo buffer. AddSample reserves
 * voices for a sample, GetChannel picks one and returns a handle to it, Play starts it, and Render
 * moves each playing voice forward through MixVoice. Samples and voices sit in tables reached by
 * slot index, and the generation in a handle is checked on lookup, so a handle goes stale once its
 * slot is freed or reused. Positions are 32.32 fixed point: whole source frames in the upper half,
 * the fraction in the lower.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/sound_module.h"

#include <algorithm>
#include <cstring>

namespace snd {

namespace {

// Handles: two type bits, a 12-bit generation and a 16-bit slot index; the
// top bits stay clear, so a handle is also a positive int.
constexpr uint32_t kSampleTag = 0x10000000u;
constexpr uint32_t kChannelTag = 0x20000000u;
constexpr uint32_t kTagMask = 0xF0000000u;
constexpr uint32_t kGenMask = 0x0FFFu;
constexpr uint32_t kMaxSlots = 0x10000u;
constexpr uint64_t kOne = uint64_t(1) << 32;

// Slot 3 at generation 2 under the sample tag gives 0x10020003.
uint32_t MakeHandle(uint32_t tag, uint32_t generation, uint32_t index) {
  return tag | ((generation & kGenMask) << 16) | index;
}
bool Matches(uint32_t handle, uint32_t tag, uint32_t generation) {
  return (handle & kTagMask) == tag && ((handle >> 16) & kGenMask) == (generation & kGenMask);
}
// Wraps from 4095 to 1, leaving out 0.
uint32_t NextGeneration(uint32_t g) {
  g = (g + 1) & kGenMask;
  return g ? g : 1;
}

}  // namespace

Mixer::Mixer(uint32_t outputFreq) : outputFreq_(outputFreq ? outputFreq : 44100) {}

// ---- samples ------------------------------------------------------------------------------------

uint32_t Mixer::AddSample(PcmData data, uint32_t maxVoices, uint32_t flags) {
  if (data.channels < 1 || data.channels > 2 || data.freq == 0 || data.FrameCount() == 0) return 0;
  if (maxVoices < 1 || maxVoices > kMaxVoicesPerSample) return 0;
  // Below 2^31 frames, the count shifted left by 32 still fits the 64-bit positions used when
  // mixing.
  if (data.FrameCount() >= (uint64_t(1) << 31)) return 0;
  data.frames.resize(data.FrameCount() * data.channels);
  size_t slot = 0;
  while (slot < samples_.size() && samples_[slot].live) ++slot;
  if (slot >= kMaxSlots) return 0;
  if (slot == samples_.size()) samples_.emplace_back();
  // Voices come from the free list first, so freeing and loading samples does not grow the table.
  std::vector<uint32_t> voices;
  for (uint32_t i = 0; i < maxVoices; ++i) {
    uint32_t index;
    if (!freeVoices_.empty()) {
      index = freeVoices_.back();
      freeVoices_.pop_back();
    } else {
      if (voices_.size() >= kMaxSlots) {
        // Hands back the voices already taken. The sample slot is not yet live, so a later call
        // can use it.
        for (uint32_t v : voices) freeVoices_.push_back(v);
        return 0;
      }
      index = uint32_t(voices_.size());
      voices_.emplace_back();
    }
    Voice& v = voices_[index];
    // Handles from the voice's earlier owner stop matching.
    v.generation = NextGeneration(v.generation);
    v.sample = int32_t(slot);
    v.playing = false;
    voices.push_back(index);
  }
  Sample& s = samples_[slot];
  s.generation = NextGeneration(s.generation);
  s.live = true;
  s.data = std::move(data);
  s.flags = flags & (SND_SAMPLE_LOOP | SND_SAMPLE_OVER_POS);
  s.voices = std::move(voices);
  return MakeHandle(kSampleTag, s.generation, uint32_t(slot));
}

Mixer::Sample* Mixer::FindSample(uint32_t handle) {
  uint32_t index = handle & 0xFFFFu;
  if (index >= samples_.size()) return nullptr;
  Sample& s = samples_[index];
  return s.live && Matches(handle, kSampleTag, s.generation) ? &s : nullptr;
}

const Mixer::Sample* Mixer::FindSample(uint32_t handle) const {
  return const_cast<Mixer*>(this)->FindSample(handle);
}

bool Mixer::FreeSample(uint32_t handle) {
  Sample* s = FindSample(handle);
  if (!s) return false;
  for (uint32_t index : s->voices) {
    Voice& v = voices_[index];
    // Resets the voice to sample -1 and not playing, which makes FindVoice and Render pass it
    // over; only the generation carries on, so old handles stay stale after reuse.
    v = Voice{NextGeneration(v.generation)};
    freeVoices_.push_back(index);
  }
  s->voices.clear();
  s->data = PcmData();
  s->live = false;
  s->generation = NextGeneration(s->generation);
  return true;
}

const PcmData* Mixer::SampleData(uint32_t sample) const {
  const Sample* s = FindSample(sample);
  return s ? &s->data : nullptr;
}

bool Mixer::SampleInfo(uint32_t sample, uint32_t* freq, uint32_t* flags, uint32_t* maxVoices) const {
  const Sample* s = FindSample(sample);
  if (!s) return false;
  if (freq) *freq = s->data.freq;
  if (flags) *flags = s->flags;
  if (maxVoices) *maxVoices = uint32_t(s->voices.size());
  return true;
}

// ---- voices -------------------------------------------------------------------------------------

uint32_t Mixer::ChannelHandle(uint32_t index) const { return MakeHandle(kChannelTag, voices_[index].generation, index); }

Mixer::Voice* Mixer::FindVoice(uint32_t handle) {
  uint32_t index = handle & 0xFFFFu;
  if (index >= voices_.size()) return nullptr;
  Voice& v = voices_[index];
  return v.sample >= 0 && Matches(handle, kChannelTag, v.generation) ? &v : nullptr;
}

const Mixer::Voice* Mixer::FindVoice(uint32_t handle) const { return const_cast<Mixer*>(this)->FindVoice(handle); }

uint32_t Mixer::GetChannel(uint32_t sample, bool onlyNew) {
  Sample* s = FindSample(sample);
  if (!s) return 0;
  int64_t chosen = -1;
  for (uint32_t index : s->voices) {
    if (!voices_[index].playing) {
      chosen = index;
      break;
    }
  }
  if (chosen < 0 && !onlyNew && (s->flags & SND_SAMPLE_OVER_POS)) {
    // With positions of 10, 40 and 40 frames the second voice is taken over: only a strictly
    // greater position replaces the choice.
    for (uint32_t index : s->voices) {
      if (chosen < 0 || voices_[index].pos > voices_[size_t(chosen)].pos) chosen = index;
    }
  }
  if (chosen < 0) return 0;
  Voice& v = voices_[size_t(chosen)];
  // The voice is silent until Play; until then it still counts as free, and the next call may give
  // it out again under a newer handle.
  v.generation = NextGeneration(v.generation);
  v.playing = false;
  v.pos = 0;
  v.freq = s->data.freq;
  v.volume = 100;
  v.pan = 0;
  v.loop = (s->flags & SND_SAMPLE_LOOP) != 0;
  return ChannelHandle(uint32_t(chosen));
}

bool Mixer::SetAttributes(uint32_t channel, int freq, int volume, int pan) {
  Voice* v = FindVoice(channel);
  if (!v) return false;
  // Rates are capped at 1000000 and volumes at 100, but a pan outside -100..100 is ignored instead
  // of clamped, so 150 leaves the old pan.
  if (freq > 0) v->freq = uint32_t(std::min(freq, 1000000));
  if (volume >= 0) v->volume = uint32_t(std::min(volume, 100));
  if (pan >= -100 && pan <= 100) v->pan = pan;
  return true;
}

bool Mixer::SetLoop(uint32_t channel, bool loop) {
  Voice* v = FindVoice(channel);
  if (!v) return false;
  v->loop = loop;
  return true;
}

bool Mixer::Play(uint32_t channel, bool restart) {
  Voice* v = FindVoice(channel);
  if (!v) return false;
  // Without restart a stopped voice goes on from where Stop left it, since Stop keeps the
  // position.
  if (restart) v->pos = 0;
  v->playing = true;
  return true;
}

bool Mixer::Stop(uint32_t channel) {
  Voice* v = FindVoice(channel);
  if (!v) return false;
  v->playing = false;
  return true;
}

bool Mixer::IsPlaying(uint32_t channel) const {
  const Voice* v = FindVoice(channel);
  return v && v->playing;
}

void Mixer::StopAll() {
  for (Voice& v : voices_) v.playing = false;
}

int64_t Mixer::Position(uint32_t channel) const {
  const Voice* v = FindVoice(channel);
  return v ? int64_t(v->pos >> 32) : -1;
}

// ---- output -------------------------------------------------------------------------------------

void Mixer::SetGlobalVolume(uint32_t volume) { globalGain_ = float(std::min(volume, 100u)) / 100.0f; }

bool Mixer::Render(float* out, int frames) {
  bool more = false;
  // MixVoice adds to what is there, so the buffer starts from silence. A null buffer or no frames
  // skips the mixing, and the call just reports whether something plays.
  if (out && frames > 0) std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  for (Voice& v : voices_) {
    if (!v.playing || v.sample < 0) continue;
    const Sample& s = samples_[size_t(v.sample)];
    if (out && frames > 0) MixVoice(v, s, out, frames);
    // A voice that gave its last frame stops at the next render; it has nothing more.
    more = more || (v.playing && (v.loop || v.pos < (uint64_t(s.data.FrameCount()) << 32)));
  }
  return more;
}

// Linear volume and pan: the pan lowers the far side only, so the centre keeps full gain.
void Mixer::MixVoice(Voice& v, const Sample& s, float* out, int frames) {
  const float* src = s.data.frames.data();
  const uint64_t n = s.data.FrameCount();
  const uint64_t end = n << 32;
  const bool stereo = s.data.channels == 2;
  const float gain = globalGain_ * float(v.volume) / 100.0f;
  // Pan 50 halves the left gain and leaves the right at full; pan -100 mutes the right.
  const float gl = gain * (v.pan > 0 ? 1.0f - float(v.pan) / 100.0f : 1.0f);
  const float gr = gain * (v.pan < 0 ? 1.0f + float(v.pan) / 100.0f : 1.0f);
  // Source frames per output frame: 22050 Hz on a 44100 Hz output gives 2^31, half a frame.
  uint64_t step = (uint64_t(v.freq) << 32) / outputFreq_;
  // A zero step would leave the voice in place and divide by zero below.
  if (step == 0) step = 1;
  int i = 0;
  // Each pass mixes a stretch in one of three ways (plain copy, blended run, single last frame)
  // and returns here to check for the end.
  while (i < frames) {
    if (v.pos >= end) {
      if (!v.loop) {
        v.playing = false;
        // Play without restart then begins anew.
        v.pos = 0;
        return;
      }
      // Keeps the overshoot so the loop stays in time: position 100.5 of a 100-frame sample
      // becomes 0.5.
      v.pos %= end;
    }
    float* o = out + 2 * size_t(i);
    const uint64_t p = v.pos >> 32;
    if (step == kOne && (v.pos & 0xFFFFFFFFu) == 0) {
      // Played at the output rate from a whole frame: a straight copy with gains.
      const int run = int(std::min<uint64_t>(uint64_t(frames - i), n - p));
      if (stereo) {
        const float* q = src + 2 * p;
        for (int k = 0; k < run; ++k) {
          o[2 * k] += q[2 * k] * gl;
          o[2 * k + 1] += q[2 * k + 1] * gr;
        }
      } else {
        const float* q = src + p;
        for (int k = 0; k < run; ++k) {
          const float x = q[k];
          o[2 * k] += x * gl;
          o[2 * k + 1] += x * gr;
        }
      }
      i += run;
      v.pos += uint64_t(run) << 32;
      continue;
    }
    const uint64_t safeEnd = (n - 1) << 32;   // below it the next frame is in the sample
    if (v.pos < safeEnd) {
      // Rounded up, so the run ends at the first position not below safeEnd. With 4 frames and a
      // step of 1.5, safeEnd is 3 and (3 + 1.5) / 1.5, just short of 3, gives 2 steps: 0 and 1.5.
      const uint64_t steps = (safeEnd - v.pos + step - 1) / step;
      const int run = int(std::min<uint64_t>(uint64_t(frames - i), steps));
      uint64_t pos = v.pos;
      for (int k = 0; k < run; ++k, pos += step) {
        const uint64_t at = pos >> 32;
        const float f = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        if (stereo) {
          const float* q = src + 2 * at;
          // Blends neighbouring frames by the fraction: 0.2 and 0.6 at 0.25 give 0.3.
          o[2 * k] += (q[0] + (q[2] - q[0]) * f) * gl;
          o[2 * k + 1] += (q[1] + (q[3] - q[1]) * f) * gr;
        } else {
          const float a = src[at], b = src[at + 1];
          const float x = a + (b - a) * f;
          o[2 * k] += x * gl;
          o[2 * k + 1] += x * gr;
        }
      }
      v.pos = pos;
      i += run;
      continue;
    }
    // The last frame: it blends towards the start when looping, else towards silence.
    const float f = float(uint32_t(v.pos)) * (1.0f / 4294967296.0f);
    if (stereo) {
      const float* q = src + 2 * p;
      const float nl = v.loop ? src[0] : 0.0f, nr = v.loop ? src[1] : 0.0f;
      o[0] += (q[0] + (nl - q[0]) * f) * gl;
      o[1] += (q[1] + (nr - q[1]) * f) * gr;
    } else {
      const float a = src[p], b = v.loop ? src[0] : 0.0f;
      const float x = a + (b - a) * f;
      o[0] += x * gl;
      o[1] += x * gr;
    }
    // This may pass the end; the check at the top of the loop deals with it, on the next Render if
    // the buffer is full.
    v.pos += step;
    ++i;
  }
}

}  // namespace snd
