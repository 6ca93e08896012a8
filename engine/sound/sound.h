// The engine's sound layer: start and stop, whole sounds (effects) and
// streamed sounds loaded from resource files or memory, and playing an
// effect with volume, pan, speed and loop. It runs over the sound module, a
// shared library loaded by its full path; without it (sound off, or no
// start) every call does nothing and answers 0.
//
// Handles are the module's: a sample (effect), a stream, a channel (one
// playback). UI thread only; the module mixes on the output's own thread.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- start and stop -----------------------------------------------------------------------
// Loads the module at library (a path; a bare name is never searched for)
// and opens the default output at frequency Hz. A missing or wrong module
// answers false; a failed output falls back to no sound (true, every load then 0).
bool SoundInit(const char* library, uint32_t frequency);
bool SoundShutdown();                        // stops, unloads, frees the kept streams; true
bool SoundLoaded();                          // a module is loaded
bool SoundIsSilent();                        // loaded, but on the no-sound device

// ---- sounds -----------------------------------------------------------------------------------
// size 0: source is a resource file name (loose files first, then the packs);
// otherwise size bytes of memory, which stay the caller's.
uint32_t LoadEffect(const void* source, uint32_t size);
uint32_t LoadStream(const void* source, uint32_t size);  // file form keeps its bytes until freed
void FreeEffect(uint32_t sample);
void FreeStream(uint32_t stream);

// ---- playing ------------------------------------------------------------------------------------
uint32_t PlaySample(uint32_t sample);        // once from the start, at the sample's own settings
// volume 0..100, pan -100..100, speed scales the sample's rate; loop repeats until stopped.
uint32_t PlayEffect(uint32_t sample, int volume, int pan, float speed, bool loop);

// ---- for tests ----------------------------------------------------------------------------------
size_t KeptStreamCount();                    // streams loaded from files, whose bytes are kept
