// The system clipboard's text. The program's side is GBK; the system's is
// UTF-8, converted here (characters without a GBK form become '?'). UI thread only.
#pragma once

#include <string>

namespace plat {

bool SetClipboardText(const std::string& gbk);  // false when the clipboard is not available
std::string GetClipboardText();                 // empty when there is no text

}  // namespace plat
