/*
 * Loads a sound module at run time and plays effects and streams through its function table.
 * SoundInit fills the table, opens the output and then connects the resources; SoundShutdown
 * undoes this, disconnecting first. Loading needs a working output, while freeing and playing need
 * only the module. An effect is complete once loaded, so its file bytes are released at once; a
 * stream goes on reading its source, so file bytes are held in a list until the stream is freed or
 * the layer shuts down. The module handle, table and list are plain globals without a lock.
 */
#include "engine/sound/sound.h"

#include "engine/resources/file_loader.h"
#include "platform/audio.h"
#include "platform/audio/sound_module.h"
#include "platform/base/log.h"
#include "platform/module.h"

#include <climits>
#include <cstring>

void ConnectSoundToResources(bool on);   // sound_resources.cpp

namespace {

// The module's entry points, all taken by name; a module that lacks one is refused.
struct Api {
  // Taken and called before the other entries, so a module of another interface is refused before
  // anything else in it is looked up.
  SndGetVersionFn getVersion;
  SndInitFn init;
  SndFreeFn free;
  SndStopFn stop;
  SndSetConfigFn setConfig;
  SndSampleLoadFn sampleLoad;
  SndSampleCreateFn sampleCreate;
  SndSampleCreateDoneFn sampleCreateDone;
  SndSampleGetInfoFn sampleGetInfo;
  SndSampleGetChannelFn sampleGetChannel;
  SndSampleFreeFn sampleFree;
  SndStreamCreateMemoryFn streamCreate;
  SndStreamFreeFn streamFree;
  SndChannelGetInfoFn channelGetInfo;
  SndChannelGetLengthFn channelGetLength;
  SndChannelGetDataFn channelGetData;
  SndChannelSetAttributesFn channelSetAttributes;
  SndChannelSetFlagsFn channelSetFlags;
  SndChannelPlayFn channelPlay;
  SndChannelStopFn channelStop;
  SndChannelIsActiveFn channelIsActive;
};

// A stream made from a file plays from these bytes, so they live as long as it.
struct KeptStream {
  // The key by which FreeStream finds the entry; streams made from the caller's memory have none.
  uint32_t stream;
  // Comes from LoadFile and is owned here, so it goes back through FreeFileBuffer.
  void* bytes;
  KeptStream* next;
};

// Given to both sampleLoad and sampleCreate, so an effect gets the same count whichever way it was
// made.
constexpr uint32_t kVoicesPerEffect = 4;

plat::ModuleHandle g_module = nullptr;
Api g_api{};
// Set when the default output could not be opened; the module stays loaded, but Usable() then
// turns every load away.
bool g_noSound = false;
KeptStream* g_kept = nullptr;

template <typename Fn>
bool Take(Fn* slot, const char* name) {
  *slot = reinterpret_cast<Fn>(plat::ModuleSymbol(g_module, name));
  return *slot != nullptr;
}

// Stops at the first missing name, leaving later slots null; the caller must then Unload() and not
// use the table.
bool TakeAll() {
  return Take(&g_api.init, "snd_Init") && Take(&g_api.free, "snd_Free") && Take(&g_api.stop, "snd_Stop") &&
         Take(&g_api.setConfig, "snd_SetConfig") && Take(&g_api.sampleLoad, "snd_SampleLoad") &&
         Take(&g_api.sampleCreate, "snd_SampleCreate") && Take(&g_api.sampleCreateDone, "snd_SampleCreateDone") &&
         Take(&g_api.sampleGetInfo, "snd_SampleGetInfo") && Take(&g_api.sampleGetChannel, "snd_SampleGetChannel") &&
         Take(&g_api.sampleFree, "snd_SampleFree") && Take(&g_api.streamCreate, "snd_StreamCreateMemory") &&
         Take(&g_api.streamFree, "snd_StreamFree") && Take(&g_api.channelGetInfo, "snd_ChannelGetInfo") &&
         Take(&g_api.channelGetLength, "snd_ChannelGetLength") && Take(&g_api.channelGetData, "snd_ChannelGetData") &&
         Take(&g_api.channelSetAttributes, "snd_ChannelSetAttributes") &&
         Take(&g_api.channelSetFlags, "snd_ChannelSetFlags") && Take(&g_api.channelPlay, "snd_ChannelPlay") &&
         Take(&g_api.channelStop, "snd_ChannelStop") && Take(&g_api.channelIsActive, "snd_ChannelIsActive");
}

void Unload() {
  plat::FreeModule(g_module);
  g_module = nullptr;
  // The pointers lead into the module just freed, so none may stay behind.
  g_api = Api{};
}

// The platform's output, handed to the module.
int OpenOutput(int frequency, int channels, SndRenderFn render, void* user) {
  return plat::OpenAudioOutput(frequency, channels, render, user) ? 1 : 0;
}
void CloseOutput() { plat::CloseAudioOutput(); }
void WakeOutput() { plat::WakeAudioOutput(); }
// The module is given this table's address, so it lives as long as the process and not on
// SoundInit's stack.
const SndOutput kOutput{OpenOutput, CloseOutput, WakeOutput};

bool Usable() { return g_module && !g_noSound; }

// Decodes what the module does not load as a whole sample, and makes a sample
// of the converted data, sized and declared as the decoder delivers them.
// Bytes that do not decode fail quietly; *finishFailed tells a sample that
// could not be made from decoded data.
uint32_t DecodeToSample(const void* bytes, uint32_t size, bool* finishFailed) {
  *finishFailed = false;
  uint32_t stream = g_api.streamCreate(bytes, size, SND_STREAM_DECODE);
  if (!stream) return 0;
  uint64_t length = g_api.channelGetLength(stream);
  SndChannelInfo info{};
  // The calls below take a 32-bit length: 4294967296 bytes would be cut to 0, so such a length is
  // refused along with an empty one.
  if (length == 0 || length > 0xFFFFFFFFu || !g_api.channelGetInfo(stream, &info)) {
    g_api.streamFree(stream);
    return 0;
  }
  // Only the sample format is carried over from the stream; its other flags, such as the decode
  // flag it was opened with, do not belong on a sample.
  uint32_t flags = (info.flags & (SND_SAMPLE_FLOAT | SND_SAMPLE_8BITS)) | SND_SAMPLE_OVER_POS;
  void* data = g_api.sampleCreate(uint32_t(length), info.freq, info.chans, kVoicesPerEffect, flags);
  if (!data) {
    g_api.streamFree(stream);
    plat::Log(plat::LogChannel::kSound, 0, "Can't create sound effect: Not enough memory!");
    return 0;
  }
  // sampleCreateDone takes no argument, so it can only finish the sample begun last: create, fill
  // and done must follow one another with no other sampleCreate between them.
  g_api.channelGetData(stream, data, uint32_t(length));
  uint32_t sample = g_api.sampleCreateDone();
  g_api.streamFree(stream);
  *finishFailed = sample == 0;
  return sample;
}

}  // namespace

bool SoundInit(const char* library, uint32_t frequency) {
  // A second call changes nothing, even with another library or frequency; SoundShutdown must come
  // first.
  if (g_module) return true;
  const char* name = library && *library ? library : "BASS.DLL";
  g_module = plat::LoadModule(name);
  if (!g_module) {
    plat::Log(plat::LogChannel::kSound, 0, "Can't load sound module %s!", PathForLog(name).c_str());
    return false;
  }
  if (!Take(&g_api.getVersion, "snd_GetVersion") || (g_api.getVersion() >> 16) != kSoundModuleInterface ||
      !TakeAll()) {
    plat::Log(plat::LogChannel::kSound, 0, "Incorrect sound module %s version!", PathForLog(name).c_str());
    Unload();
    return false;
  }
  g_noSound = false;
  if (!g_api.init(SND_DEVICE_DEFAULT, frequency, &kOutput)) {
    plat::Log(plat::LogChannel::kSound, 0, "Sound system init failed, using no sound!");
    g_api.init(SND_DEVICE_NONE, frequency, &kOutput);
    // Still a success for the caller: start-up goes on, and loads answer 0 without reaching the
    // module.
    g_noSound = true;
  }
  for (uint32_t option : {SND_CONFIG_GVOL_SAMPLE, SND_CONFIG_GVOL_STREAM, SND_CONFIG_GVOL_MUSIC})
    g_api.setConfig(option, 100);
  // Last, because the hooks may call the loaders and players as soon as they are set, and those
  // need the filled table.
  ConnectSoundToResources(true);
  return true;
}

bool SoundShutdown() {
  if (g_module) {
    // The order matters: the resources let go of the layer first, then playback stops and the
    // module is freed, and only then do the kept bytes go, as a live stream could still be reading
    // them.
    ConnectSoundToResources(false);
    g_api.stop();
    g_api.free();
    Unload();
    while (g_kept) {
      KeptStream* k = g_kept;
      g_kept = k->next;
      FreeFileBuffer(k->bytes);
      delete k;
    }
  }
  g_noSound = false;
  return true;
}

bool SoundLoaded() { return g_module != nullptr; }
bool SoundIsSilent() { return g_module && g_noSound; }

uint32_t LoadEffect(const void* source, uint32_t size) {
  if (!Usable() || !source) return 0;
  const void* bytes = source;
  void* loaded = nullptr;
  if (size == 0) {
    // Also sets size to the file's length, which the calls below use.
    loaded = LoadFile(static_cast<const char*>(source), &size, false);
    if (!loaded) return 0;
    bytes = loaded;
  }
  uint32_t sample = g_api.sampleLoad(bytes, size, kVoicesPerEffect, SND_SAMPLE_OVER_POS);
  // Whole-sample loading is tried first; decoding is the fallback for data it refuses.
  if (!sample) {
    bool finishFailed = false;
    sample = DecodeToSample(bytes, size, &finishFailed);
    if (finishFailed) {
      if (loaded) plat::Log(plat::LogChannel::kSound, 0, "Can't load effect! filename = %s", PathForLog(static_cast<const char*>(source)).c_str());
      else plat::Log(plat::LogChannel::kSound, 0, "Can't load effect! memory size = %d", int(size));
    }
  }
  FreeFileBuffer(loaded);
  return sample;
}

uint32_t LoadStream(const void* source, uint32_t size) {
  if (!Usable() || !source) return 0;
  // Memory form: the bytes are neither copied nor recorded here, so the caller must keep them
  // until FreeStream.
  if (size != 0) {
    uint32_t stream = g_api.streamCreate(source, size, 0);
    if (!stream) plat::Log(plat::LogChannel::kSound, 0, "Can't load stream! memory size = %d", int(size));
    return stream;
  }
  void* bytes = LoadFile(static_cast<const char*>(source), &size, false);
  if (!bytes) return 0;
  uint32_t stream = g_api.streamCreate(bytes, size, 0);
  if (!stream) {
    plat::Log(plat::LogChannel::kSound, 0, "Can't load stream! filename = %s", PathForLog(static_cast<const char*>(source)).c_str());
    FreeFileBuffer(bytes);
    return 0;
  }
  // Added at the head, so the newest stream is found first.
  g_kept = new KeptStream{stream, bytes, g_kept};
  return stream;
}

void FreeEffect(uint32_t sample) {
  if (g_module) g_api.sampleFree(sample);
}

void FreeStream(uint32_t stream) {
  if (!g_module) return;
  // at points to the link that leads to the entry, so the first entry is unlinked in the same way
  // as a later one.
  for (KeptStream** at = &g_kept; *at; at = &(*at)->next) {
    if ((*at)->stream == stream) {
      KeptStream* k = *at;
      *at = k->next;
      g_api.streamFree(stream);   // the stream first: it reads from the bytes
      FreeFileBuffer(k->bytes);
      delete k;
      return;
    }
  }
  // Reached by streams made from memory, which have no bytes to release here.
  g_api.streamFree(stream);
}

uint32_t PlaySample(uint32_t sample) {
  if (!g_module) return 0;
  uint32_t channel = g_api.sampleGetChannel(sample, 0);
  if (!channel) return 0;
  g_api.channelPlay(channel, 1);
  return channel;
}

namespace {

// The playing rate for a speed: the sample's own rate (from its file) scaled,
// kept inside an int, as a large rate times a large speed would not fit; 0
// (a speed that is not a positive number) leaves the rate as it is.
int ScaledRate(uint32_t freq, float speed) {
  const double rate = double(freq) * double(speed);
  // Written as a negated test so that NaN, which fails every comparison, also gives 0. A rate of
  // 44100 at speed 1.5 gives 66150; at speed 100000 it is held at INT_MAX.
  if (!(rate > 0)) return 0;
  return rate >= double(INT_MAX) ? INT_MAX : int(rate);
}

}  // namespace

uint32_t PlayEffect(uint32_t sample, int volume, int pan, float speed, bool loop) {
  if (!g_module) return 0;
  SndSampleInfo info{};
  if (!g_api.sampleGetInfo(sample, &info)) return 0;
  uint32_t channel = g_api.sampleGetChannel(sample, 0);
  if (!channel) return 0;
  // Rate, volume, pan and loop are set before channelPlay, so the sound does not begin with other
  // settings.
  g_api.channelSetAttributes(channel, ScaledRate(info.freq, speed), volume, pan);
  // Set for both cases, so a play without loop states that as well and does not rely on what the
  // channel had.
  g_api.channelSetFlags(channel, loop ? uint32_t(SND_SAMPLE_LOOP) : 0u);
  g_api.channelPlay(channel, 1);
  return channel;
}

// Streams made from memory are not counted, since only the file form adds to the list.
size_t KeptStreamCount() {
  size_t n = 0;
  for (KeptStream* k = g_kept; k; k = k->next) ++n;
  return n;
}
