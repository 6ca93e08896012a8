// The backends' audio outputs, chosen by platform/audio.cpp. Internal to platform/.
#pragma once

#include "platform/audio.h"

namespace plat::detail {

bool SdlOpenAudio(int frequency, int channels, AudioRenderFn render, void* user);
void SdlCloseAudio();
bool HeadlessOpenAudio(int frequency, int channels, AudioRenderFn render, void* user);
void HeadlessCloseAudio();

}  // namespace plat::detail
