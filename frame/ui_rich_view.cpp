/*
 * Shows chat lines in a browser laid over the control. OnCreate makes the browser, reads the page
 * into page_ and has Reload write it; the append calls then write after it. browser_ is null
 * before creation and after detaching, and the calls that use it check for that.
 */
#include "frame/ui_rich_view.h"

#include "engine/core/engine_module.h"
#include "engine/resources/file_loader.h"
#include "frame/room_data.h"

#include <cstring>


uiRichView::~uiRichView() { DestroyBrowser(); }

// Runs from OnDetach and again from the destructor; the null pointer makes the second run
// harmless.
void uiRichView::DestroyBrowser() {
  delete browser_;
  browser_ = nullptr;
}

bool uiRichView::OnCreate(int, int) {
  WebBrowser* b = CreateWebBrowser();
  if (!b) return false;
  if (!b->Create(Hwnd(), this)) {
    delete b;
    return false;
  }
  browser_ = b;
  browser_->SetHostFlags(HOSTFLAG_NO3DBORDER);
  uint32_t size = 0;
  void* data = LoadFile(FullPath("ChatView.html").c_str(), &size);
  // A page that cannot be loaded becomes an empty text, and creation still succeeds.
  page_.assign(data ? static_cast<const char*>(data) : "", data ? size : 0);
  FreeFileBuffer(data);
  // The page is written as a text: it ends at its first zero byte.
  page_.resize(strnlen(page_.c_str(), page_.size()));
  Reload();
  return true;
}

int uiRichView::Reload() {
  if (!browser_) return 0;
  // The empty document comes first, so the page is not written behind the old lines.
  browser_->LoadHtml("");
  browser_->WriteHtml(page_.c_str(), 0);
  return 1;
}

void uiRichView::AppendText(const char* text, uint32_t argb) {
  if (!browser_) return;
  browser_->WriteHtml(BuildChatFragment(text, argb).c_str(), 0);
}

void uiRichView::AppendBreak() {
  if (browser_) browser_->WriteHtml("<BR>", 0);
}

int uiRichView::ScrollToEnd() { return browser_ ? browser_->ScrollTo(0, -1) : 0; }

void uiRichView::OnSize(int w, int h) {
  if (browser_) browser_->SetRect(AbsX() + 1, AbsY() + 1, w - 2, h - 2);
}

void uiRichView::OnMove(int, int) {
  if (browser_) browser_->SetRect(AbsX() + 1, AbsY() + 1, Width() - 2, Height() - 22);
}

void uiRichView::OnDetach(bool) { DestroyBrowser(); }

void uiRichView::OnBeforeNavigate(const char* url, uint32_t, const char*, const void*, uint32_t, const char*,
                                  plat::BOOL* cancel) {
  if (!url || std::strcmp(url, "about:blank") == 0) {
    if (cancel) *cancel = 0;
    return;
  }
  // The refusal is stored before the message box holds up this call.
  if (cancel) *cancel = 1;
  std::string caption, text;
  SplitRefusedUrl(url, &caption, &text);
  plat::MessageBox(nullptr, text.c_str(), caption.c_str(), plat::MB_OK);
}
