// The sound module's entry points: one mixer behind a lock, fed to the
// output the host opened; samples decoded from memory; decoding streams for
// hosts that convert data themselves; plain streams that keep a view of the
// host's bytes.
#include "platform/audio/decode.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_module.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#define SND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kStreamTag = 0x30000000u;   // beside the mixer's sample and channel tags
constexpr uint32_t kMaxCreateBytes = 256u << 20;

// One slot of g_streams. A freed slot stays in the table with live false, and AddStream reuses it
// under a new generation.
struct Stream {
  uint32_t generation = 1;
  bool live = false;
  bool decode = false;
  const void* memory = nullptr;   // the host's bytes (plain streams), never freed here
  uint32_t size = 0;
  snd::PcmData data;              // decoded frames (decoding streams)
  uint32_t channels = 0, freq = 0;
  uint64_t readPos = 0;           // bytes of data already read
};

// The raw sample between snd_SampleCreate and snd_SampleCreateDone. There is one such buffer, so
// creations cannot overlap.
struct PendingSample {
  bool active = false;
  std::vector<uint8_t> bytes;
  uint32_t freq = 0, chans = 0, max = 0, flags = 0;
};

std::mutex g_lock;                // guards everything below; the output's render takes it too
std::unique_ptr<snd::Mixer> g_mixer;
// Set once open has succeeded and never freed here; the host's struct must stay valid until
// snd_Free.
const SndOutput* g_output = nullptr;
std::vector<Stream> g_streams;
PendingSample g_pending;

// Called by the output for more frames. The answer 0 means nothing plays on, and without a mixer
// the buffer is filled with silence.
int RenderOutput(void*, float* out, int frames) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_mixer) return g_mixer->Render(out, frames) ? 1 : 0;
  if (out && frames > 0) std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  return 0;
}

// The first stream of a fresh table is slot 0 at generation 2, since AddStream raises the initial
// 1, so its handle is 0x30020000.
uint32_t StreamHandle(size_t index) {
  return kStreamTag | ((g_streams[index].generation & 0x0FFFu) << 16) | uint32_t(index);
}

Stream* FindStream(uint32_t handle) {
  if ((handle & 0xF0000000u) != kStreamTag) return nullptr;
  size_t index = handle & 0xFFFFu;
  if (index >= g_streams.size()) return nullptr;
  Stream& s = g_streams[index];
  return s.live && ((handle >> 16) & 0x0FFFu) == (s.generation & 0x0FFFu) ? &s : nullptr;
}

// The caller holds g_lock. Slots are limited to the 16 bits a handle keeps for the index.
uint32_t AddStream(Stream s) {
  size_t slot = 0;
  while (slot < g_streams.size() && g_streams[slot].live) ++slot;
  if (slot >= 0x10000) return 0;
  if (slot == g_streams.size()) g_streams.emplace_back();
  uint32_t generation = ((g_streams[slot].generation + 1) & 0x0FFFu) ? (g_streams[slot].generation + 1) & 0x0FFFu : 1;
  s.generation = generation;
  s.live = true;
  g_streams[slot] = std::move(s);
  return StreamHandle(slot);
}

}  // namespace

SND_EXPORT uint32_t snd_GetVersion(void) { return kSoundModuleVersion; }

SND_EXPORT int snd_Init(int device, uint32_t frequency, const SndOutput* output) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // A second call fails until snd_Free has dropped the mixer.
    if (g_mixer || frequency < 8000 || frequency > 192000) return 0;
    if (device != SND_DEVICE_DEFAULT && device != SND_DEVICE_NONE) return 0;
    // Made before the output opens, because its first render may come at once and needs a mixer.
    g_mixer = std::make_unique<snd::Mixer>(frequency);
  }
  // The mixer stays, but no output pulls from it, and snd_Free finds none to close.
  if (device == SND_DEVICE_NONE) return 1;
  // The output may start rendering at once, on its own thread: the lock is not held here.
  if (output && output->open && output->open(int(frequency), 2, RenderOutput, nullptr)) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_output = output;
    return 1;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  g_mixer.reset();
  return 0;
}

SND_EXPORT int snd_Free(void) {
  const SndOutput* output;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_mixer) return 0;
    output = g_output;
    // Cleared before closing, so a snd_ChannelPlay that takes the lock from here on finds no
    // output to wake.
    g_output = nullptr;
  }
  // Closing waits for the output's thread, which may be waiting for the lock.
  if (output && output->close) output->close();
  std::lock_guard<std::mutex> hold(g_lock);
  g_mixer.reset();
  g_streams.clear();
  // Also frees the buffer that snd_SampleCreate gave out, so the host's pointer ends here.
  g_pending = PendingSample();
  return 1;
}

SND_EXPORT int snd_Stop(void) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_mixer) return 0;
  g_mixer->StopAll();
  return 1;
}

SND_EXPORT int snd_SetConfig(uint32_t option, uint32_t value) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_mixer || value > 100) return 0;
  if (option == SND_CONFIG_GVOL_SAMPLE) g_mixer->SetGlobalVolume(value);
  // Stream and music volumes are accepted without effect, as this module mixes samples only.
  return option == SND_CONFIG_GVOL_SAMPLE || option == SND_CONFIG_GVOL_STREAM || option == SND_CONFIG_GVOL_MUSIC;
}

// Whole samples are read from WAV files; other containers go through a decoding stream.
SND_EXPORT uint32_t snd_SampleLoad(const void* memory, uint32_t size, uint32_t max, uint32_t flags) {
  snd::PcmData data;
  // Decoding runs before the lock is taken, so a long file does not hold up RenderOutput.
  if (!snd::DecodeMemory(memory, size, snd::Container::WaveOnly, &data)) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  return g_mixer ? g_mixer->AddSample(std::move(data), max, flags) : 0;
}

SND_EXPORT void* snd_SampleCreate(uint32_t length, uint32_t freq, uint32_t chans, uint32_t max, uint32_t flags) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_mixer || length == 0 || length > kMaxCreateBytes || chans < 1 || chans > 8 || freq == 0 || max < 1 ||
      max > snd::Mixer::kMaxVoicesPerSample)
    return nullptr;
  PendingSample p;
  p.active = true;
  p.bytes.assign(length, 0);
  p.freq = freq;
  p.chans = chans;
  p.max = max;
  p.flags = flags;
  // Replaces an unfinished earlier creation, whose buffer is freed.
  g_pending = std::move(p);
  // The host writes its raw frames here, then calls snd_SampleCreateDone; the module owns the
  // memory.
  return g_pending.bytes.data();
}

SND_EXPORT uint32_t snd_SampleCreateDone(void) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_mixer || !g_pending.active) return 0;
  // Taken out first: the host's pointer is spent, and a failed conversion needs a new
  // snd_SampleCreate.
  PendingSample p = std::move(g_pending);
  g_pending = PendingSample();
  snd::PcmData data;
  if (!snd::ConvertRaw(p.bytes.data(), p.bytes.size(), p.chans, p.freq, p.flags, &data)) return 0;
  return g_mixer->AddSample(std::move(data), p.max, p.flags);
}

SND_EXPORT int snd_SampleGetInfo(uint32_t sample, SndSampleInfo* info) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_mixer || !info) return 0;
  const snd::PcmData* data = g_mixer->SampleData(sample);
  if (!data) return 0;
  SndSampleInfo i{};
  g_mixer->SampleInfo(sample, &i.freq, &i.flags, &i.max);
  i.chans = data->channels;
  // Bytes of the decoded floats, not of the source file: 1000 stereo frames give 8000.
  i.length = uint32_t(data->frames.size() * sizeof(float));
  i.volume = 100;
  i.pan = 0;
  *info = i;
  return 1;
}

SND_EXPORT uint32_t snd_SampleGetChannel(uint32_t sample, int onlyNew) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_mixer ? g_mixer->GetChannel(sample, onlyNew != 0) : 0;
}

SND_EXPORT int snd_SampleFree(uint32_t sample) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_mixer && g_mixer->FreeSample(sample);
}

SND_EXPORT uint32_t snd_StreamCreateMemory(const void* memory, uint32_t size, uint32_t flags) {
  Stream s;
  // Plain streams are decoded too, which proves the bytes readable and yields channels and rate;
  // the frames are then dropped.
  if (!snd::DecodeMemory(memory, size, snd::Container::Any, &s.data)) return 0;
  s.channels = s.data.channels;
  s.freq = s.data.freq;
  s.decode = (flags & SND_STREAM_DECODE) != 0;
  if (!s.decode) {
    // A plain stream keeps a view of the host's bytes; nothing here plays it.
    s.memory = memory;
    s.size = size;
    s.data = snd::PcmData();
  }
  std::lock_guard<std::mutex> hold(g_lock);
  return g_mixer ? AddStream(std::move(s)) : 0;
}

SND_EXPORT int snd_StreamFree(uint32_t stream) {
  std::lock_guard<std::mutex> hold(g_lock);
  Stream* s = FindStream(stream);
  if (!s) return 0;
  // The slot keeps its generation until AddStream raises it; until then live alone rejects the old
  // handle.
  s->live = false;
  s->data = snd::PcmData();
  return 1;
}

SND_EXPORT int snd_ChannelGetInfo(uint32_t channel, SndChannelInfo* info) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!info) return 0;
  // Only stream handles are answered; a mixer channel gives 0.
  if (Stream* s = FindStream(channel)) {
    *info = SndChannelInfo{s->freq, s->channels, SND_SAMPLE_FLOAT | (s->decode ? SND_STREAM_DECODE : 0u)};
    return 1;
  }
  return 0;
}

SND_EXPORT uint64_t snd_ChannelGetLength(uint32_t channel) {
  std::lock_guard<std::mutex> hold(g_lock);
  Stream* s = FindStream(channel);
  // Bytes of decoded floats; 0 for plain streams and unknown handles.
  return s && s->decode ? uint64_t(s->data.frames.size()) * sizeof(float) : 0;
}

SND_EXPORT uint32_t snd_ChannelGetData(uint32_t channel, void* buffer, uint32_t length) {
  std::lock_guard<std::mutex> hold(g_lock);
  Stream* s = FindStream(channel);
  if (!s || !s->decode || !buffer) return kSndDataError;
  const uint64_t total = uint64_t(s->data.frames.size()) * sizeof(float);
  // readPos never passes total, so the difference cannot wrap. With 10000 bytes decoded, requests
  // of 4096 return 4096, 4096, 1808 and then 0.
  const uint64_t n = std::min<uint64_t>(length, total - s->readPos);
  std::memcpy(buffer, reinterpret_cast<const uint8_t*>(s->data.frames.data()) + s->readPos, size_t(n));
  s->readPos += n;
  return uint32_t(n);
}

SND_EXPORT int snd_ChannelSetAttributes(uint32_t channel, int freq, int volume, int pan) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_mixer && g_mixer->SetAttributes(channel, freq, volume, pan);
}

SND_EXPORT int snd_ChannelSetFlags(uint32_t channel, uint32_t flags) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Sets looping from this one bit, so flags without it switch looping off.
  return g_mixer && g_mixer->SetLoop(channel, (flags & SND_SAMPLE_LOOP) != 0);
}

SND_EXPORT int snd_ChannelPlay(uint32_t channel, int restart) {
  const SndOutput* output;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_mixer || !g_mixer->Play(channel, restart != 0)) return 0;
    // Copied under the lock but woken after it is released: RenderOutput takes the same
    // non-recursive mutex, and a wake that renders at once would otherwise deadlock or stall.
    output = g_output;
  }
  // An output that stopped pulling for silence starts again; it may render at once.
  if (output && output->wake) output->wake();
  return 1;
}

SND_EXPORT int snd_ChannelStop(uint32_t channel) {
  std::lock_guard<std::mutex> hold(g_lock);
  // The position is kept, so snd_ChannelPlay with restart 0 goes on from there.
  return g_mixer && g_mixer->Stop(channel);
}

SND_EXPORT uint32_t snd_ChannelIsActive(uint32_t channel) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Stale handles, stream handles and a missing mixer all read as stopped.
  return g_mixer && g_mixer->IsPlaying(channel) ? SND_ACTIVE_PLAYING : SND_ACTIVE_STOPPED;
}
