// The browser hosts: WebBrowser (a page shown in a child overlay of a host
// window, driven by a fixed table of operations), its listener, the registry
// that finds a browser by its host window, and AxHostWindow, the small owner
// of a "static" host window with a registered browser.
//
// Pages are the program's own: "about:blank" is empty; a relative name or a
// file: address inside the program's folder is read and shown; an http or
// https address cannot be fetched here, so the view shows the address, and a
// click on it opens it in the user's browser; any other address shows an
// empty page and is logged. Documents are also written directly (LoadHtml,
// WriteHtml). A link click passes TranslateUrl first: "app:N" posts WM_APP
// (wParam N) to the host window and becomes "about:blank". The listener sees
// every navigation first and may cancel it. A right click posts
// WM_CONTEXTMENU (wParam = screen x, lParam = screen y) to the host window.
// Texts are GBK. UI thread only.
#pragma once

#include "platform/plat.h"

#include <cstdint>
#include <string>

enum BrowserOption : int {
  BROWSER_OFFLINE = 0, BROWSER_SILENT = 1, BROWSER_MENUBAR = 2, BROWSER_TOOLBAR = 3,
  BROWSER_STATUSBAR = 4, BROWSER_ADDRESSBAR = 5, BROWSER_FULLSCREEN = 6, BROWSER_RESIZABLE = 7,
};

// Host flags (the bits a browser reports to its page).
enum : uint32_t { HOSTFLAG_NO3DBORDER = 4, HOSTFLAG_SCROLL_NO = 8, HOSTFLAG_DISABLE_SCRIPT_INACTIVE = 16 };

// Every operation has an empty default. Texts are valid during the call only
// and may be null.
class WebBrowserListener {
 public:
  virtual ~WebBrowserListener() = default;
  virtual void Reserved0() {}
  virtual void OnBeforeNavigate(const char* url, uint32_t flags, const char* targetFrame, const void* postData,
                                uint32_t postLength, const char* headers, plat::BOOL* cancel) {}
  virtual void Reserved2() {}
  virtual void OnProgressChange(int32_t progress, int32_t progressMax) {}
  virtual void Reserved4() {}
  virtual void OnDownloadBegin() {}
  virtual void OnDownloadComplete() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void OnNavigateComplete(const char* url) {}
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  virtual void Reserved12() {}
  virtual void Reserved13() {}
  virtual void Reserved14() {}
  virtual void Reserved15() {}
  virtual void Reserved16() {}
  virtual void Reserved17(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}
};

class HtmlView;

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;                                  // closes the page
  virtual int Create(plat::HWND parent, WebBrowserListener* listener) = 0;
  virtual int Close() = 0;
  virtual int SetRect(int x, int y, int w, int h) = 0;
  virtual int Navigate(const char* url) = 0;                        // 0 when started or nothing was started
  virtual int LoadHtml(const char* html) = 0;
  virtual int WriteHtml(const char* html, int close) = 0;
  virtual int Clear() = 0;
  virtual int ScrollTo(int x, int y) = 0;                           // negative: the far end
  virtual int GetContentSize(int* w, int* h) = 0;
  virtual int SetOption(BrowserOption option, int on) = 0;
  virtual int GetOption(BrowserOption option, int* on) = 0;
  virtual uint32_t SetHostFlags(uint32_t flags) = 0;                // the previous flags
  virtual uint32_t GetHostFlags() = 0;
  virtual plat::HWND GetHwnd() = 0;                                 // the host window, null while idle
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void GoSearch() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // Not in the table: the view, for tests and the engine (null while idle).
  virtual HtmlView* View() = 0;
};

WebBrowser* CreateWebBrowser();          // null when memory runs out
std::string EscapeHtml(const std::string& text);   // & < > " as entities, every other byte as it is

// The rewrite of an address before a link is followed: "app:N" (any case,
// N read as ParseDecimal reads it) posts WM_APP with wParam N to the host
// window and answers true with *out = "about:blank". Anything else, and
// addresses shorter than four characters, answer false.
bool TranslateUrl(plat::HWND host, const char* url, std::string* out);
// Leading blanks and tabs skipped, then decimal digits up to the first other
// character; 0 when there are none; saturates instead of overflowing.
uint32_t ParseDecimal(const char* text);

// How an address is shown.
enum class UrlKind { Blank, Local, Web, Refused };
// Classifies an address; for Local, *path receives the file's full name.
// Relative names are taken from the program's folder; nothing outside it is read.
UrlKind ClassifyUrl(const char* url, std::string* path);

namespace BrowserRegistry {
int Attach(plat::HWND parent, WebBrowserListener* listener, WebBrowser** out);
void Detach(plat::HWND window);
WebBrowser* Find(plat::HWND window);
int Navigate(plat::HWND window, const char* url, int scrollBars, int notSilent);
int LoadHtml(plat::HWND window, const char* html, int scrollBars, int notSilent);
int Move(plat::HWND window, int x, int y, int w, int h);
void GoBack(plat::HWND window);
void GoForward(plat::HWND window);
void GoHome(plat::HWND window);
void GoSearch(plat::HWND window);
void Refresh(plat::HWND window);
void Stop(plat::HWND window);
void Clear();                            // destroys every registered browser (exit)
}  // namespace BrowserRegistry

class AxHostWindow {
 public:
  AxHostWindow() = default;
  virtual ~AxHostWindow();                // detaches the browser, destroys the window
  AxHostWindow(const AxHostWindow&) = delete;
  AxHostWindow& operator=(const AxHostWindow&) = delete;

  // A "static" WS_CHILD | WS_VISIBLE window at the rectangle with a registered
  // browser. 1 only when both the window and its browser were made.
  virtual int Create(int id, const char* title, uint32_t style, const plat::RECT* rect, plat::HWND parent,
                     uintptr_t reserved);
  void Load(const char* url);            // a non-empty url, no scroll bars, silent
  void Move(int x, int y, int w, int h, int repaint);
  plat::HWND GetHwnd() const { return window_; }
  void EmptyHook1(int) {}
  void EmptyHook3(int, int, int) {}

 private:
  plat::HWND window_ = nullptr;
};
