/*
 * Turns sound bytes in memory into one- or two-channel float frames. DecodeMemory lets libsndfile
 * read the bytes through the callbacks over MemoryFile and collects every channel, while
 * ConvertRaw scales headerless samples itself; both finish in KeepTwoChannels, which sizes and
 * fills the caller's PcmData. Nothing is shared between calls.
 */
#include "platform/audio/decode.h"

#include "platform/audio/sound_module.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace snd {

namespace {

// A read-only view of the caller's bytes as a libsndfile virtual file.
struct MemoryFile {
  const unsigned char* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t Length(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  sf_count_t to = base + offset;
  // The position stays within 0..size, the end included, so the count of bytes left that Read
  // computes is never negative.
  if (to < 0 || to > f->size) return -1;
  f->pos = to;
  return to;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t n = count < f->size - f->pos ? count : f->size - f->pos;
  if (n <= 0) return 0;
  std::memcpy(ptr, f->data + f->pos, size_t(n));
  f->pos += n;
  return n;
}

// The file is opened only for reading, but the callback table still has a slot for writing.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Keeps the first two channels of each frame.
void KeepTwoChannels(const std::vector<float>& in, uint32_t chans, PcmData* out) {
  size_t frames = in.size() / chans;
  out->channels = chans >= 2 ? 2 : 1;
  out->frames.resize(frames * out->channels);
  for (size_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < out->channels; ++c) out->frames[i * out->channels + c] = in[i * chans + c];
  }
}

}  // namespace

bool DecodeMemory(const void* bytes, size_t size, Container accept, PcmData* out) {
  if (!bytes || size == 0 || !out) return false;
  MemoryFile file{static_cast<const unsigned char*>(bytes), sf_count_t(size), 0};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  // libsndfile wants the format field zero before opening for reading, then fills in the struct.
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  bool ok = false;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const bool wave = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
  if ((accept == Container::Any || wave) && info.channels >= 1 && info.channels <= 64 && info.samplerate > 0 &&
      info.frames > 0 && info.frames < (sf_count_t(1) << 28)) {
    // The frame count is the header's claim, which a short or damaged file
    // may overstate by far: the buffer grows with the frames actually read.
    const size_t chans = size_t(info.channels);
    constexpr sf_count_t kBlock = 1 << 16;
    std::vector<float> all;
    sf_count_t got = 0;
    while (got < info.frames) {
      const sf_count_t want = std::min(kBlock, info.frames - got);
      // A header claiming 200000 frames over data for 100000 gives a buffer of 65536, then 131072
      // frames; the second read returns 34464, the loop ends and the buffer is cut to 100000.
      all.resize(size_t(got + want) * chans);
      const sf_count_t n = sf_readf_float(sf, all.data() + size_t(got) * chans, want);
      if (n <= 0) break;
      got += n;
      if (n < want) break;
    }
    if (got > 0) {
      all.resize(size_t(got) * chans);
      KeepTwoChannels(all, uint32_t(info.channels), out);
      out->freq = uint32_t(info.samplerate);
      ok = true;
    }
  }
  sf_close(sf);
  return ok;
}

bool ConvertRaw(const void* bytes, size_t size, uint32_t chans, uint32_t freq, uint32_t flags, PcmData* out) {
  if (!out || chans < 1 || chans > 8 || freq == 0) return false;
  // The float flag wins over the 8-bit one, and neither means 16-bit. Ten bytes of 16-bit stereo
  // make 10 / 4 = 2 frames, the last two bytes unused.
  const size_t width = (flags & SND_SAMPLE_FLOAT) ? 4 : (flags & SND_SAMPLE_8BITS) ? 1 : 2;
  const size_t frames = bytes ? size / (width * chans) : 0;
  std::vector<float> all(frames * chans);
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < all.size(); ++i) {
    if (width == 4) {
      std::memcpy(&all[i], b + 4 * i, 4);
    } else if (width == 1) {
      // Unsigned bytes are centred on 128: 0 becomes -1.0, 128 silence.
      all[i] = (float(b[i]) - 128.0f) / 128.0f;
    } else {
      // Low byte first whatever the host's byte order: 0x00 0x80 is -32768, so -1.0.
      int16_t v = int16_t(uint16_t(b[2 * i]) | uint16_t(b[2 * i + 1]) << 8);
      all[i] = float(v) / 32768.0f;
    }
  }
  KeepTwoChannels(all, chans, out);
  out->freq = freq;
  return true;
}

}  // namespace snd
