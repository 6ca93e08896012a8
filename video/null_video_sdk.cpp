/*
 * Reports version 0.0 with the text "none", cut and terminated within the caller's buffer; null
 * outputs are skipped.
 */
#include "video/video_sdk.h"

#include <cstring>

int NullVideoSdk::GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) {
  if (major) *major = 0;
  if (minor) *minor = 0;
  if (text && size) {
    std::strncpy(text, "none", size - 1);
    text[size - 1] = 0;
  }
  return 0;
}
