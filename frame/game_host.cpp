#include "frame/game_host.h"

#include "platform/gbk.h"

#include <cstdio>

namespace {
GameHostInterface* g_host = nullptr;
char g_formatBuffer[10240];
}  // namespace

GameHostInterface* GetHostInterface() { return g_host; }

GameHostInterface* SetHostInterface(GameHostInterface* host) {
  GameHostInterface* previous = g_host;
  g_host = host;
  return previous;
}

int FormatInto(char* out, size_t size, const char* format, va_list args) {
  if (!out || size == 0) return 0;
  int n = std::vsnprintf(out, size, format ? format : "", args);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  if (size_t(n) >= size) {
    // Cut: vsnprintf kept size-1 bytes, which may end on the lead byte of a
    // character whose trail was lost; such a lead byte goes too.
    size_t keep = plat::gbk::WholeLength(out, size - 1);
    out[keep] = 0;
    return int(keep);
  }
  return n;
}

int FormatText(TextBuffer& buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatInto(buffer.text, sizeof buffer.text, format, args);
  va_end(args);
  return n;
}

char* Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(g_formatBuffer, sizeof g_formatBuffer, format, args);
  va_end(args);
  return g_formatBuffer;
}
