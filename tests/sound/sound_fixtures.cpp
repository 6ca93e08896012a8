/*
 * Makes test sounds as float PCM, turns them into file bytes in memory, and measures a tone in
 * what the mixer gives back. Wav16 writes its header by hand, while Encoded lets libsndfile write
 * other containers through callbacks over a growing buffer. ToneStrength then tells whether a
 * rendered sine kept its pitch.
 */
#include "tests/sound/sound_fixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>

namespace soundtest {

snd::PcmData Sine(double freq, uint32_t rate, size_t frames, float amp) {
  snd::PcmData p;
  p.freq = rate;
  p.channels = 1;
  p.frames.resize(frames);
  for (size_t i = 0; i < frames; ++i) p.frames[i] = amp * float(std::sin(2.0 * M_PI * freq * double(i) / rate));
  return p;
}

snd::PcmData Level(float level, size_t frames, uint32_t rate) {
  snd::PcmData p;
  p.freq = rate;
  p.channels = 1;
  p.frames.assign(frames, level);
  return p;
}

snd::PcmData StereoLevel(float left, float right, size_t frames, uint32_t rate) {
  snd::PcmData p;
  p.freq = rate;
  p.channels = 2;
  for (size_t i = 0; i < frames; ++i) {
    p.frames.push_back(left);
    p.frames.push_back(right);
  }
  return p;
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x11223344 is stored as 44 33 22 11, the little-endian order RIFF needs.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// The position is kept apart from the size, so the encoder can seek back and rewrite its header.
struct Sink {
  std::vector<uint8_t> bytes;
  sf_count_t pos = 0;
};
sf_count_t VLength(void* u) { return sf_count_t(static_cast<Sink*>(u)->bytes.size()); }
sf_count_t VSeek(sf_count_t off, int whence, void* u) {
  auto* s = static_cast<Sink*>(u);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : sf_count_t(s->bytes.size());
  s->pos = base + off;
  return s->pos;
}
// Shortens a read that would pass the end, and gives 0 at or beyond it.
sf_count_t VRead(void* ptr, sf_count_t n, void* u) {
  auto* s = static_cast<Sink*>(u);
  sf_count_t left = sf_count_t(s->bytes.size()) - s->pos;
  if (n > left) n = left;
  if (n <= 0) return 0;
  std::memcpy(ptr, s->bytes.data() + s->pos, size_t(n));
  s->pos += n;
  return n;
}
// Overwrites in place before the end and grows the buffer only for bytes past it.
sf_count_t VWrite(const void* ptr, sf_count_t n, void* u) {
  auto* s = static_cast<Sink*>(u);
  if (size_t(s->pos + n) > s->bytes.size()) s->bytes.resize(size_t(s->pos + n));
  std::memcpy(s->bytes.data() + s->pos, ptr, size_t(n));
  s->pos += n;
  return n;
}
sf_count_t VTell(void* u) { return static_cast<Sink*>(u)->pos; }
}  // namespace

std::vector<uint8_t> Wav16(const snd::PcmData& pcm) {
  std::vector<uint8_t> b;
  const uint32_t data = uint32_t(pcm.frames.size() * 2);
  Tag(b, "RIFF");
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
  // data chunk's header, then the samples.
  Put32(b, 36 + data);
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, pcm.channels);
  Put32(b, pcm.freq);
  Put32(b, pcm.freq * 2 * pcm.channels);
  Put16(b, 2 * pcm.channels);
  Put16(b, 16);
  Tag(b, "data");
  Put32(b, data);
  // 0.5 becomes 16384, as lround rounds 16383.5 away from zero. Going through int16_t keeps
  // negative samples in two's complement.
  for (float f : pcm.frames) Put16(b, uint16_t(int16_t(std::lround(f * 32767.0f))));
  return b;
}

std::vector<uint8_t> Encoded(const snd::PcmData& pcm, int format) {
  Sink sink;
  SF_VIRTUAL_IO io{VLength, VSeek, VRead, VWrite, VTell};
  SF_INFO info{};
  info.samplerate = int(pcm.freq);
  info.channels = int(pcm.channels);
  info.format = format;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  if (!f) return {};
  sf_writef_float(f, pcm.frames.data(), sf_count_t(pcm.FrameCount()));
  // Closing finishes the header and writes what is still buffered, so the bytes may be taken only
  // afterwards.
  sf_close(f);
  return sink.bytes;
}

// The Goertzel algorithm: one frequency's magnitude divided by the frame count. A sine of
// amplitude 0.5 over whole periods gives about 0.25, and other whole-period tones almost 0.
double ToneStrength(const std::vector<float>& stereo, int channel, double freq, uint32_t rate) {
  const size_t n = stereo.size() / 2;
  const double w = 2.0 * M_PI * freq / rate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double s0 = stereo[2 * i + size_t(channel)] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / double(n);
}

}  // namespace soundtest
