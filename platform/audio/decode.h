// Decoding of sound files held in memory, through libsndfile: WAV, Ogg
// Vorbis, FLAC and the other containers it reads, converted to float frames
// of one or two channels (more channels keep their first two).
#pragma once

#include "platform/audio/mixer.h"

#include <cstddef>

namespace snd {

enum class Container { Any, WaveOnly };

// False when the bytes are not a sound file of the accepted containers, are
// empty, or hold no frames.
bool DecodeMemory(const void* bytes, size_t size, Container accept, PcmData* out);

// Converts raw interleaved frames (8-bit unsigned, 16-bit signed or 32-bit
// float, by the SND_SAMPLE_* flags) of chans channels; a trailing partial
// frame is dropped. False for a channel count outside 1..8.
bool ConvertRaw(const void* bytes, size_t size, uint32_t chans, uint32_t freq, uint32_t flags, PcmData* out);

}  // namespace snd
