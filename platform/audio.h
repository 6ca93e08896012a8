// Audio output: one stereo device of 32-bit float frames that pulls its data
// from a render function. sdl: an SDL audio device (the render function runs
// on SDL's audio thread); headless: no device, a test pulls frames itself
// (platform/headless_audio.h).
#pragma once

namespace plat {

using AudioRenderFn = void (*)(void* user, float* out, int frames);

// Opens the output of the current backend; false when there is no device
// (or one is open already). render fills frames interleaved frames.
bool OpenAudioOutput(int frequency, int channels, AudioRenderFn render, void* user);
void CloseAudioOutput();                   // stops pulling; returns once render is no longer running

}  // namespace plat
