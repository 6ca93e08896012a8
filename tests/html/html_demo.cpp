// A real window with a page in an HTML view above the window's own pixels:
// CJK text, colours, a border and a scroll bar. The screenshot check starts it
// under Xvfb and reads the window's pixels; it ends when the window closes.
#include "engine/html/html_view.h"

#include "platform/plat.h"

#include <string>
#include <vector>

namespace {

constexpr int kW = 480, kH = 320;
std::vector<uint32_t> g_back(size_t(kW) * kH, 0xFF203050u);

plat::LRESULT HostProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  switch (msg) {
    case plat::WM_PAINT:
      plat::PresentRect(w, g_back.data(), kW, kH, kW * 4, plat::RECT{0, 0, kW, kH});
      return 0;
    case plat::WM_DESTROY: plat::PostQuitMessage(0); return 0;
    default: return plat::DefWindowProc(w, msg, wp, lp);
  }
}

const char kPage[] =
    "<html><head><style>body{margin:4px;font-family:宋体;font-size:12px;line-height:16px;"
    "background-color:#fffff4;color:#202020}h3{color:#0000ff;margin:2px 0}</style></head><body>"
    "<h3>聊天记录 chat view</h3>"
    "<div style=\"background-color:#e0f0ff;border:1px solid #0000ff;padding:2px\">"
    "<FONT COLOR=\"#ff0000\">[系统] 欢迎来到游戏大厅，祝您游戏愉快！</FONT></div>";

}  // namespace

int main() {
  if (!plat::Init("sdl")) return 1;
  plat::RegisterClass("HtmlDemo", &HostProc, 0);
  plat::HWND w = plat::CreateWindowEx(0, "HtmlDemo", "HTML view", plat::WS_POPUP, 100, 100, kW, kH, nullptr, nullptr);
  if (!w) return 1;
  plat::ShowWindow(w, plat::SW_SHOW);
  HtmlView view;
  view.Create(w, 20, 20, kW - 40, kH - 40);
  HtmlDocument& doc = view.Document();
  doc.Write(kPage);
  const char* colours[] = {"#ff0000", "#008000", "#0000ff", "#800080"};
  for (int i = 0; i < 40; ++i) {
    std::string line = "<FONT COLOR=\"" + std::string(colours[i % 4]) + "\">[玩家" + std::to_string(i) +
                       "] 说：这一局打得真好，下一局继续加油 good game " + std::to_string(i) + "</FONT>";
    doc.Write(line);
    doc.Write("<BR>");
  }
  view.ScrollTo(0, 140);
  plat::MSG m;
  while (plat::GetMessage(&m, nullptr, 0, 0)) {
    plat::TranslateMessage(&m);
    plat::DispatchMessage(&m);
  }
  plat::Shutdown();
  return 0;
}
