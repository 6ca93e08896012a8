// Audio output: one stereo device of 32-bit float frames that pulls its data
// from a render function. sdl: an SDL audio device (the render function runs
// on SDL's audio thread); headless: no device, a test pulls frames itself
// (platform/headless_audio.h).
//
// An output whose render function has answered "nothing plays" for
// kAudioIdleCloseMs closes its device (a paused SDL device still wakes its
// thread for every buffer of silence) and keeps the render function;
// WakeAudioOutput opens it again, on a thread of the output's own, so neither
// the closing nor the opening holds up the caller.
#pragma once

namespace plat {

// Fills frames interleaved frames; answers nonzero while something still plays after them.
using AudioRenderFn = int (*)(void* user, float* out, int frames);
constexpr int kAudioIdleCloseMs = 2000;

// Opens the output of the current backend; false when there is no device
// (or one is open already).
bool OpenAudioOutput(int frequency, int channels, AudioRenderFn render, void* user);
void CloseAudioOutput();                   // stops pulling; returns once render is no longer running
void WakeAudioOutput();                    // something starts playing: pulling resumes

}  // namespace plat
