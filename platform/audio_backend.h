// The backends' audio outputs, chosen by platform/audio.cpp. Internal to platform/.
#pragma once

#include "platform/audio.h"

namespace plat::detail {

bool SdlOpenAudio(int frequency, int channels, AudioRenderFn render, void* user);
void SdlCloseAudio();
void SdlWakeAudio();
bool HeadlessOpenAudio(int frequency, int channels, AudioRenderFn render, void* user);
void HeadlessCloseAudio();
void HeadlessWakeAudio();

}  // namespace plat::detail
