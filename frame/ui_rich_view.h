// uiRichView: the room's chat view. A browser in a child overlay over the
// control shows the page ChatView.html, and every line is appended to it as
// a coloured fragment (the text escaped, so a line can add no markup) and a
// line break, after which the view scrolls to its end. Every navigation away
// from the page is refused. UI thread only.
#pragma once

#include "engine/html/web_browser.h"
#include "engine/ui/gui.h"

#include <cstdint>
#include <string>

class uiRichView : public GUI, public WebBrowserListener {

 public:
  uiRichView() = default;
  ~uiRichView() override;

  void AppendText(const char* text, uint32_t argb);
  void AppendBreak();
  int ScrollToEnd();
  int Reload();                                  // the bare page again; every line is gone

  WebBrowser* Browser() const { return browser_; }
  const std::string& Page() const { return page_; }

  bool OnCreate(int width, int height) override;
  void OnMove(int x, int y) override;
  void OnSize(int width, int height) override;
  void OnDetach(bool deleting) override;
  void OnBeforeNavigate(const char* url, uint32_t flags, const char* targetFrame, const void* postData,
                        uint32_t postLength, const char* headers, plat::BOOL* cancel) override;

 private:
  void DestroyBrowser();
  std::string page_;
  WebBrowser* browser_ = nullptr;
};
