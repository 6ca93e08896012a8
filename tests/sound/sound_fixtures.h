// Sound data for the sound tests: tones and constant levels as float frames,
// and the same written as files (WAV by hand, others through libsndfile).
#pragma once

#include "platform/audio/mixer.h"

#include <cstdint>
#include <vector>

namespace soundtest {

// A sine of freq Hz at amplitude amp, frames long, at rate Hz.
snd::PcmData Sine(double freq, uint32_t rate, size_t frames, float amp = 0.5f);
// Every frame level, mono (or stereo with right as the right channel's level).
snd::PcmData Level(float level, size_t frames, uint32_t rate = 44100);
snd::PcmData StereoLevel(float left, float right, size_t frames, uint32_t rate = 44100);

// A 16-bit PCM WAV file of the frames (1 or 2 channels).
std::vector<uint8_t> Wav16(const snd::PcmData& pcm);
// A file in a libsndfile format (SF_FORMAT_* major | subtype), 16-bit where the format has a width.
std::vector<uint8_t> Encoded(const snd::PcmData& pcm, int format);

// The strength of freq Hz in one channel of interleaved stereo (Goertzel), per frame.
double ToneStrength(const std::vector<float>& stereo, int channel, double freq, uint32_t rate);

}  // namespace soundtest
