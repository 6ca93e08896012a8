// The interface of the sound module: a shared library of our own that the
// engine loads at run time by its full path and calls through C entry points
// taken by name. It mixes samples in software and hands the mix to an audio
// output that the host passes in (the platform layer's device).
//
// Handles are u32 and 0 means none. A handle carries a generation count, so
// a freed sample or a voice taken over by a newer playback answers nothing.
// Every entry point may be called from the UI thread while the output pulls
// mixed frames on its own thread.
#pragma once

#include <cstdint>

// The module's version: the high word is the interface the engine checks.
inline constexpr uint32_t kSoundModuleInterface = 0x0203;
inline constexpr uint32_t kSoundModuleVersion = (kSoundModuleInterface << 16) | 1;

// Sample, stream and channel flags.
enum : uint32_t {
  SND_SAMPLE_8BITS = 1u << 0,     // data are unsigned 8-bit
  SND_SAMPLE_FLOAT = 1u << 1,     // data are 32-bit float (else signed 16-bit)
  SND_SAMPLE_LOOP = 1u << 2,      // a playback repeats until stopped
  SND_SAMPLE_OVER_POS = 1u << 3,  // all voices busy: the one furthest along is taken over
  SND_STREAM_DECODE = 1u << 4,    // a stream that is only read (ChannelGetData), never played
};

// Global volumes (0..100) set with snd_SetConfig.
enum : uint32_t { SND_CONFIG_GVOL_SAMPLE = 4, SND_CONFIG_GVOL_STREAM = 5, SND_CONFIG_GVOL_MUSIC = 6 };

// Devices of snd_Init.
enum : int { SND_DEVICE_DEFAULT = -1, SND_DEVICE_NONE = 0 };

// Channel states of snd_ChannelIsActive.
enum : uint32_t { SND_ACTIVE_STOPPED = 0, SND_ACTIVE_PLAYING = 1 };

extern "C" {

// The output the host provides: open starts pulling interleaved float frames
// from render (on any thread) and answers 1, or 0 when there is no device.
// render answers nonzero while a voice still plays after the frames it gave;
// an output may stop pulling while it answers 0, until wake, which the module
// calls (without its lock) whenever a voice starts.
typedef int (*SndRenderFn)(void* user, float* out, int frames);
struct SndOutput {
  int (*open)(int frequency, int channels, SndRenderFn render, void* user);
  void (*close)(void);
  void (*wake)(void);
};

struct SndSampleInfo {
  uint32_t freq;      // default playback rate
  uint32_t chans;     // 1 or 2
  uint32_t flags;
  uint32_t length;    // bytes of the converted data (32-bit float frames)
  uint32_t max;       // voices
  uint32_t volume;    // default volume 0..100
  int32_t pan;        // default pan -100..100
};

struct SndChannelInfo {
  uint32_t freq;
  uint32_t chans;
  uint32_t flags;     // SND_SAMPLE_FLOAT for decoding streams: their data are float
};

// Entry point types, in the order the engine takes them.
typedef uint32_t (*SndGetVersionFn)(void);
typedef int (*SndInitFn)(int device, uint32_t frequency, const SndOutput* output);
typedef int (*SndFreeFn)(void);
typedef int (*SndStopFn)(void);
typedef int (*SndSetConfigFn)(uint32_t option, uint32_t value);
typedef uint32_t (*SndSampleLoadFn)(const void* memory, uint32_t size, uint32_t max, uint32_t flags);
typedef void* (*SndSampleCreateFn)(uint32_t length, uint32_t freq, uint32_t chans, uint32_t max, uint32_t flags);
typedef uint32_t (*SndSampleCreateDoneFn)(void);
typedef int (*SndSampleGetInfoFn)(uint32_t sample, SndSampleInfo* info);
typedef uint32_t (*SndSampleGetChannelFn)(uint32_t sample, int onlyNew);
typedef int (*SndSampleFreeFn)(uint32_t sample);
typedef uint32_t (*SndStreamCreateMemoryFn)(const void* memory, uint32_t size, uint32_t flags);
typedef int (*SndStreamFreeFn)(uint32_t stream);
typedef int (*SndChannelGetInfoFn)(uint32_t channel, SndChannelInfo* info);
typedef uint64_t (*SndChannelGetLengthFn)(uint32_t channel);
typedef uint32_t (*SndChannelGetDataFn)(uint32_t channel, void* buffer, uint32_t length);
typedef int (*SndChannelSetAttributesFn)(uint32_t channel, int freq, int volume, int pan);
typedef int (*SndChannelSetFlagsFn)(uint32_t channel, uint32_t flags);
typedef int (*SndChannelPlayFn)(uint32_t channel, int restart);
typedef int (*SndChannelStopFn)(uint32_t channel);
typedef uint32_t (*SndChannelIsActiveFn)(uint32_t channel);

}  // extern "C"

// snd_ChannelGetData's answer on failure.
inline constexpr uint32_t kSndDataError = 0xFFFFFFFFu;
