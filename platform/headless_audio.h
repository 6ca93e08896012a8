// Test controls of the headless audio output: no device, the test pulls the
// mix itself. Only meaningful after plat::Init("headless").
#pragma once

#include <vector>

namespace plat::headless {

bool AudioOutputOpen();
int AudioOutputFrequency();                 // 0 when closed
// Pulls frames from the open output: interleaved, channels floats a frame;
// empty when no output is open.
std::vector<float> PullAudio(int frames);
// What the render function answered at the last pull: something still plays.
bool AudioOutputPlaying();
int AudioOutputWakes();                     // WakeAudioOutput calls since the output opened
// Makes the next opens fail, as a machine without a sound device does.
void SetAudioDeviceMissing(bool missing);

}  // namespace plat::headless
