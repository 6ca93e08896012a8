// The sounds, synthesised: short mono 16-bit WAV clicks.
#include "tools/mkassets/mkassets.h"

#include <cmath>

namespace mkassets {

namespace {

constexpr uint32_t kRate = 44100;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

std::vector<uint8_t> Wav(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  uint32_t data = uint32_t(samples.size() * 2);
  PutTag(b, "RIFF");
  Put32(b, 36 + data);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);            // PCM
  Put16(b, 1);            // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);    // bytes per second
  Put16(b, 2);            // block align
  Put16(b, 16);           // bits per sample
  PutTag(b, "data");
  Put32(b, data);
  for (int16_t s : samples) Put16(b, uint16_t(s));
  return b;
}

// A sine at freq Hz for ms milliseconds with a fast attack and exponential decay.
std::vector<int16_t> Tone(double freq, int ms, double decay) {
  std::vector<int16_t> s(size_t(kRate) * size_t(ms) / 1000);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double env = std::min(1.0, t * 2000.0) * std::exp(-t * decay);
    s[i] = int16_t(12000.0 * env * std::sin(2.0 * M_PI * freq * t));
  }
  return s;
}

// Noise from a fixed linear congruential sequence, so every build writes the same bytes.
std::vector<int16_t> Click(int ms) {
  std::vector<int16_t> s(size_t(kRate) * size_t(ms) / 1000);
  uint32_t seed = 12345;
  for (size_t i = 0; i < s.size(); ++i) {
    seed = seed * 214013u + 2531011u;
    double noise = double(int((seed >> 16) & 0x7FFF) - 16384) / 16384.0;
    double t = double(i) / kRate;
    double body = std::sin(2.0 * M_PI * 2400.0 * t);
    s[i] = int16_t(14000.0 * std::exp(-t * 180.0) * (0.6 * noise + 0.4 * body));
  }
  return s;
}

}  // namespace

bool MakeSounds(Output& out);
static Generator registered("sounds", 40, MakeSounds);

bool MakeSounds(Output& out) {
  return out.Write("snd/click.wav", Wav(Click(40))) && out.Write("snd/hover.wav", Wav(Tone(1320.0, 35, 90.0)));
}

}  // namespace mkassets
