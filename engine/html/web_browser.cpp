/*
 * Shows pages in an HtmlView laid over a host window and decides which addresses may be shown.
 * Navigate and link clicks ask the listener first and then run Show, which sorts the address with
 * ClassifyUrl, empties the page, fills it from a program file or with a clickable web address, and
 * reports completion. LoadHtml and WriteHtml put text into the same document directly. A listener
 * may close or delete the browser inside a callback, so a shared alive flag is checked before
 * members are used again. The registry owns the browsers it attached and finds them by host
 * window; AxHostWindow pairs such a window with its browser.
 */
#include "engine/html/web_browser.h"

#include "engine/html/html_view.h"
#include "engine/resources/file_loader.h"

#include "platform/base/log.h"
#include "platform/encoding.h"
#include "platform/shell.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

using namespace plat;

namespace {

const char kBlank[] = "about:blank";

// The program's folder, ending with '/'.
std::string ProgramDir() {
  // Without a '/' in the path, find_last_of gives npos, npos + 1 wraps to 0 and the result is "",
  // which InsideProgram answers with false for every path.
  std::string dir = ProgramPath();
  return dir.substr(0, dir.find_last_of('/') + 1);
}

// An absolute name from a name relative to base (or absolute): '\\' is a
// separator, "." and ".." are consumed, and nothing climbs above the root.
std::string Normalize(const std::string& name, const std::string& base) {
  // The doubled '/' that a base ending in '/' produces gives an empty part, which is skipped
  // below. With base "/app/", the name "a/./b\..\c.htm" becomes "/app/a/c.htm".
  std::string path = !name.empty() && (name[0] == '/' || name[0] == '\\') ? name : base + "/" + name;
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The loop runs one step past the end and sees a '/' there, so the last part is flushed like
    // the others.
    char c = i < path.size() ? path[i] : '/';
    if (c == '/' || c == '\\') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += c;
    }
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // No trailing '/' survives except for the root itself: "/app/" comes out as "/app".
  return out.empty() ? "/" : out;
}

// A plain text prefix test, so path must already have been through Normalize. The folder's final
// '/' takes part in the comparison: with "/app/", the path "/app2/x" does not match. The folder
// itself is not inside, because the path must be longer.
bool InsideProgram(const std::string& path) {
  std::string dir = ProgramDir();
  return !dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0;
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands: "a%20b" becomes "a b", while
    // "100%" is unchanged.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) && std::isxdigit(uint8_t(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The scheme of an address in lower case, "" when it has none (a drive
// letter is no scheme).
std::string SchemeOf(const std::string& u) {
  size_t colon = u.find(':');
  // A colon at index 1 is a drive letter, as in "C:\x", so a scheme needs at least two characters
  // before it.
  if (colon == std::string::npos || colon < 2 || !std::isalpha(uint8_t(u[0]))) return "";
  std::string s;
  for (size_t i = 0; i < colon; ++i) {
    char c = u[i];
    // A character that no scheme can hold means the colon belongs to something else, as in
    // "help/a:b", where the '/' ends the search.
    if (!std::isalnum(uint8_t(c)) && c != '+' && c != '.' && c != '-') return "";
    s += char(std::tolower(uint8_t(c)));
  }
  return s;
}

class BrowserImpl final : public WebBrowser {
 public:
  BrowserImpl() : alive_(std::make_shared<bool>(true)) {}
  ~BrowserImpl() override {
    *alive_ = false;
    Close();
  }

  int Create(HWND parent, WebBrowserListener* listener) override {
    if (view_ || !IsWindow(parent)) return 0;
    RECT r;
    GetClientRect(parent, &r);
    // The view stays in a local until its window exists, so a failed Create leaves the browser
    // idle and the call can be repeated.
    auto view = std::make_unique<HtmlView>();
    ApplyFlags(view.get());
    if (!view->Create(parent, 0, 0, r.right - r.left, r.bottom - r.top)) return 0;
    // The view hands over addresses in UTF-8 while the browser works in GBK, hence the conversion
    // here and in OnLink. The callbacks capture this, which holds because the browser owns the
    // view.
    view->SetResolver([this](const std::string& src, const std::string&) { return Resolve(Utf8ToGbk(src)); });
    view->OnLink([this](const std::string& href) { FollowLink(Utf8ToGbk(href)); });
    view->OnPress([this](int, int) {
      // placeholder_ is non-empty only while a web address is shown in place of a page, so presses
      // on ordinary pages open nothing.
      if (!placeholder_.empty()) OpenUrlInBrowser(placeholder_.c_str());
    });
    view->OnContextMenu([this](POINT p) {
      // No menu of the page's own: the host window hears of the click.
      PostMessage(host_, WM_CONTEXTMENU, WPARAM(intptr_t(p.x)), LPARAM(p.y));
    });
    view_ = std::move(view);
    host_ = parent;
    listener_ = listener;
    url_ = kBlank;
    return 1;
  }

  int Close() override {
    // The listener is dropped first, so nothing that happens while the view is torn down can reach
    // it. Flags and options are kept for a later Create.
    listener_ = nullptr;
    view_.reset();
    host_ = nullptr;
    placeholder_.clear();
    return 1;
  }

  int SetRect(int x, int y, int w, int h) override {
    if (!view_) return 0;
    view_->SetRect(x, y, w, h);
    return 1;
  }

  int Navigate(const char* url) override {
    if (!view_ || !url) return 0;
    // The address is copied before the listener runs, so Show does not depend on the caller's
    // buffer outliving that callback.
    std::string u = url;
    if (Vetoed(u)) return 0;
    Show(u);
    return 0;
  }

  int LoadHtml(const char* html) override {
    if (!view_) return 0;
    HtmlDocument& doc = view_->Document();
    doc.Close();
    std::shared_ptr<bool> alive = alive_;
    Vetoed(kBlank);  // the blank page comes first; a veto leaves the old page to be written over
    if (!*alive || !view_) return 0;
    Blank();
    // With null html the page has already been emptied: the call answers 0, leaves the blank page
    // and reports no completion.
    if (!html) return 0;
    doc.Write(html);
    doc.Close();
    view_->Invalidate();
    Completed(kBlank);
    return 1;
  }

  int WriteHtml(const char* html, int close) override {
    if (!view_ || !html) return 0;
    HtmlDocument& doc = view_->Document();
    // An open document is continued, so a page can be built from several calls with close 0 and
    // finished by one with close non-zero. The listener is not told about pages written this way.
    if (!doc.IsOpen()) {
      // Writing into a closed page starts a new one.
      placeholder_.clear();
      url_ = kBlank;
      view_->OpenDocument();
    }
    doc.Write(html);
    if (close) doc.Close();
    view_->Invalidate();
    return 1;
  }

  int Clear() override {
    if (!view_) return 0;
    Blank();
    return 1;
  }

  int ScrollTo(int x, int y) override {
    if (!view_) return 0;
    view_->ScrollTo(x, y);
    return 1;
  }

  int GetContentSize(int* w, int* h) override {
    if (!view_ || !w || !h) return 0;
    *w = view_->Document().Width();
    *h = view_->Document().Height();
    return 1;
  }

  int SetOption(BrowserOption option, int on) override {
    // The enum is int-based and can carry other values by cast; the range must match the eight
    // slots of options_.
    if (!view_ || option < 0 || option > 7) return 0;
    options_[option] = on != 0;
    return 1;
  }

  int GetOption(BrowserOption option, int* on) override {
    if (!view_ || option < 0 || option > 7 || !on) return 0;
    *on = options_[option] ? 1 : 0;
    return 1;
  }

  uint32_t SetHostFlags(uint32_t flags) override {
    uint32_t old = flags_;
    flags_ = flags;
    // While idle the flags are only stored, and Create applies them to the new view.
    if (view_) ApplyFlags(view_.get());
    return old;
  }
  uint32_t GetHostFlags() override { return flags_; }
  HWND GetHwnd() override { return host_; }

  // No history is kept: the page shown is the only one.
  void GoBack() override {}
  void GoForward() override {}
  void GoHome() override {}
  void GoSearch() override {}
  void Refresh() override {
    if (view_ && url_ != kBlank) Show(url_);
  }
  void Stop() override {}

  HtmlView* View() override { return view_.get(); }

 private:
  // Both bits switch something off, hence the negations: flags 0 gives a border and scroll bars,
  // 12 (4 + 8) gives neither.
  void ApplyFlags(HtmlView* v) {
    v->SetBorder(!(flags_ & HOSTFLAG_NO3DBORDER));
    v->SetScrollBars(!(flags_ & HOSTFLAG_SCROLL_NO));
  }

  // Asks the listener; true when it cancelled (or the browser went away in the call).
  bool Vetoed(const std::string& url) {
    if (!listener_) return false;
    std::shared_ptr<bool> alive = alive_;
    BOOL cancel = 0;
    listener_->OnBeforeNavigate(url.c_str(), 0, nullptr, nullptr, 0, nullptr, &cancel);
    // The alive flag must be tested first: once the browser has been deleted, view_ may not be
    // read. True therefore tells the caller to return without touching any member.
    return !*alive || !view_ || cancel != 0;
  }

  // The navigation and then the document are complete: the listener hears both.
  void Completed(const std::string& url) {
    std::shared_ptr<bool> alive = alive_;
    if (listener_) listener_->OnNavigateComplete(url.c_str());
    // The first call may have deleted the browser or closed it, which clears listener_, so both
    // are tested again. A listener gets two OnNavigateComplete calls with the same address for one
    // load.
    if (*alive && listener_) listener_->OnNavigateComplete(url.c_str());
  }

  // Opening and closing at once leaves an empty, closed document, so a following WriteHtml starts
  // a new page. Requires a view; callers check view_ first.
  void Blank() {
    view_->OpenDocument();
    view_->Document().Close();
    placeholder_.clear();
    baseDir_.clear();
    url_ = kBlank;
    view_->ScrollTo(0, 0);
    view_->Invalidate();
  }

  // Shows an address the listener allowed.
  void Show(const std::string& url) {
    std::shared_ptr<bool> alive = alive_;
    if (listener_) listener_->OnDownloadBegin();
    if (!*alive || !view_) return;
    std::string path;
    UrlKind kind = ClassifyUrl(url.c_str(), &path);
    // This must come before the page is filled, because it resets placeholder_, baseDir_ and url_,
    // which are set again below.
    Blank();
    HtmlDocument& doc = view_->Document();
    if (kind == UrlKind::Local) {
      uint32_t size = 0;
      void* data = LoadFile(path.c_str(), &size, false);
      if (data) {
        doc.WritePage(std::string(static_cast<const char*>(data), size));
        std::string dir = ProgramDir();
        size_t slash = path.rfind('/');
        // The folder is kept relative to the program's folder, with its '/'. For dir "/app/" (5
        // characters) and path "/app/help/a.htm", the last slash is at 9, so substr(5, 5) gives
        // "help/". For "/app/a.htm" the slash is at 4, below 5, and the folder is "".
        baseDir_ = slash != std::string::npos && slash >= dir.size() ? path.substr(dir.size(), slash + 1 - dir.size())
                                                                      : std::string();
      } else {
        Log(LogChannel::kHtml, 0, "Browser: the page file cannot be read.");
      }
      FreeFileBuffer(data);
    } else if (kind == UrlKind::Web) {
      // Nothing is fetched: the address is shown, and a click opens it outside.
      doc.Open();
      // The address is escaped because it becomes markup here; placeholder_ keeps the raw text for
      // the browser outside.
      doc.Write("<html><body style=\"margin:4px;background-color:#f4f4f4;color:#0000cc\"><u>" + EscapeHtml(url) +
                "</u></body></html>");
      doc.Close();
      placeholder_ = url;
    } else if (kind == UrlKind::Refused) {
      std::string scheme = SchemeOf(url);
      Log(LogChannel::kHtml, 0, "Browser: an address %s%s is not shown.", scheme.empty() ? "outside the program's folder" : "of scheme ",
                scheme.substr(0, 16).c_str());
    }
    url_ = url;
    view_->Invalidate();
    if (listener_) listener_->OnProgressChange(100, 100);
    if (!*alive || !view_) return;
    if (listener_) listener_->OnDownloadComplete();
    if (!*alive || !view_) return;
    Completed(url);
  }

  // A relative name in a page is taken from the page's folder.
  std::string WithBase(const std::string& u) const {
    // Full addresses, rooted names and drive letters pass unchanged, and ClassifyUrl judges them.
    // On a page from "help/", "b.htm" becomes "help/b.htm".
    if (u.empty() || !SchemeOf(u).empty() || u[0] == '/' || u[0] == '\\' || (u.size() > 1 && u[1] == ':')) return u;
    return baseDir_ + u;
  }

  // Answers a file name only for files in the program's folder; for web, blank and refused
  // addresses the view gets "".
  std::string Resolve(const std::string& src) const {
    std::string path;
    return ClassifyUrl(WithBase(src).c_str(), &path) == UrlKind::Local ? path : std::string();
  }

  void FollowLink(const std::string& href) {
    std::string u = href, rewritten;
    // An "app:" link is not a relative name, so it must be tried before WithBase. After its
    // message is posted, the link goes on as "about:blank" and, unless cancelled, empties the
    // page.
    if (TranslateUrl(host_, u.c_str(), &rewritten)) u = rewritten;
    else u = WithBase(u);
    if (Vetoed(u)) return;
    Show(u);
  }

  // Shared so that a running call can keep the flag after the browser itself is deleted.
  std::shared_ptr<bool> alive_;
  std::unique_ptr<HtmlView> view_;
  HWND host_ = nullptr;
  WebBrowserListener* listener_ = nullptr;
  uint32_t flags_ = 0;
  bool options_[8] = {};
  std::string url_ = kBlank;
  std::string placeholder_;
  std::string baseDir_;            // folder of the page shown, relative to the program's folder
};

// The list owns its browsers: Detach and Clear delete them. Being a local static, it is built on
// first use.
std::vector<WebBrowser*>& Registry() {
  static std::vector<WebBrowser*> list;
  return list;
}

LRESULT StaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(w, msg, wp, lp); }

}  // namespace

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

WebBrowser* CreateWebBrowser() { return new (std::nothrow) BrowserImpl(); }

uint32_t ParseDecimal(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  uint64_t v = 0;
  // v stays at or below UINT32_MAX, so v * 10 + 9 fits in 64 bits. "4294967299" reaches 429496729,
  // then 4294967299, and is cut to 4294967295; further digits leave it there.
  for (; *p >= '0' && *p <= '9'; ++p) v = std::min<uint64_t>(v * 10 + uint64_t(*p - '0'), UINT32_MAX);
  return uint32_t(v);
}

bool TranslateUrl(HWND host, const char* url, std::string* out) {
  if (!url || std::strlen(url) < 4 || strncasecmp(url, "app:", 4) != 0) return false;
  // The message is queued, so the host handles it after this call has returned. A bare "app:"
  // posts 0.
  PostMessage(host, WM_APP, WPARAM(ParseDecimal(url + 4)), 0);
  if (out) *out = kBlank;
  return true;
}

UrlKind ClassifyUrl(const char* url, std::string* path) {
  if (!url) return UrlKind::Blank;
  std::string u = url;
  while (!u.empty() && (u.front() == ' ' || u.front() == '\t')) u.erase(u.begin());
  while (!u.empty() && (u.back() == ' ' || u.back() == '\t' || u.back() == '\r' || u.back() == '\n')) u.pop_back();
  if (u.empty() || strcasecmp(u.c_str(), kBlank) == 0) return UrlKind::Blank;
  std::string scheme = SchemeOf(u);
  // Having the right scheme is not enough: an address that IsWebAddress rejects is refused instead
  // of being shown as a link.
  if (scheme == "http" || scheme == "https") return IsWebAddress(u.c_str()) ? UrlKind::Web : UrlKind::Refused;
  if (scheme == "about") return UrlKind::Blank;
  std::string name;
  if (scheme == "file") {
    name = u.substr(5);
    if (name.compare(0, 2, "//") == 0) {
      name.erase(0, 2);
      if (strncasecmp(name.c_str(), "localhost", 9) == 0) name.erase(0, 9);
      if (name.empty() || name[0] != '/') return UrlKind::Refused;   // another host
    }
    // Decoding comes before Normalize, so an encoded ".." is consumed as a real one and the folder
    // test sees the final name.
    name = PercentDecode(name);
    if (name.empty() || name[0] != '/') name = "/" + name;
  } else if (!scheme.empty() || (u.size() > 1 && u[1] == ':')) {
    return UrlKind::Refused;                                          // another scheme or a drive letter
  } else {
    name = u;
  }
  name = name.substr(0, name.find_first_of("?#"));
  std::string full = Normalize(name, ProgramDir());
  // The test uses the normalized name: with the folder "/app/", "../etc/x" becomes "/etc/x" and is
  // refused. *path is written only for Local.
  if (!InsideProgram(full)) return UrlKind::Refused;
  if (path) *path = full;
  return UrlKind::Local;
}

// ---- the registry -----------------------------------------------------------------
namespace BrowserRegistry {

int Attach(HWND parent, WebBrowserListener* listener, WebBrowser** out) {
  WebBrowser* b = CreateWebBrowser();
  if (!b) return 0;
  if (!b->Create(parent, listener)) {
    delete b;
    return 0;
  }
  // *out is a borrowed pointer, since the registry keeps ownership. On failure it is left
  // untouched.
  if (out) *out = b;
  Registry().push_back(b);
  return 1;
}

WebBrowser* Find(HWND window) {
  for (WebBrowser* b : Registry())
    if (b->GetHwnd() == window) return b;
  return nullptr;
}

void Detach(HWND window) {
  auto& list = Registry();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->GetHwnd() == window) {
      WebBrowser* b = *it;
      // The entry leaves the list before the delete, so a lookup during the destructor cannot find
      // a half-destroyed browser. The loop must end here, as erase invalidates the iterator.
      list.erase(it);
      delete b;
      return;
    }
  }
}

int Navigate(HWND window, const char* url, int scrollBars, int notSilent) {
  WebBrowser* b = Find(window);
  if (!b) return 0;
  // 20 is 16 + 4, no border but scroll bars; 28 adds 8, which takes the bars away. LoadHtml below
  // uses 4 and 12, the same pair without the 16 bit.
  b->SetHostFlags(scrollBars ? 20 : 28);
  b->SetOption(BROWSER_SILENT, notSilent ? 0 : 1);
  b->Navigate(url);
  // 1 says that a browser was found, not that the page was shown: the browser's own Navigate
  // answers 0 either way.
  return 1;
}

int LoadHtml(HWND window, const char* html, int scrollBars, int notSilent) {
  WebBrowser* b = Find(window);
  if (!b) return 0;
  b->SetHostFlags(scrollBars ? 4 : 12);
  b->SetOption(BROWSER_SILENT, notSilent ? 0 : 1);
  return b->LoadHtml(html);
}

int Move(HWND window, int x, int y, int w, int h) {
  WebBrowser* b = Find(window);
  return b ? b->SetRect(x, y, w, h) : 0;
}

void GoBack(HWND window) { if (WebBrowser* b = Find(window)) b->GoBack(); }
void GoForward(HWND window) { if (WebBrowser* b = Find(window)) b->GoForward(); }
void GoHome(HWND window) { if (WebBrowser* b = Find(window)) b->GoHome(); }
void GoSearch(HWND window) { if (WebBrowser* b = Find(window)) b->GoSearch(); }
void Refresh(HWND window) { if (WebBrowser* b = Find(window)) b->Refresh(); }
void Stop(HWND window) { if (WebBrowser* b = Find(window)) b->Stop(); }

void Clear() {
  // The list is moved out first, so a Detach or Find made during a delete works on an empty
  // registry and cannot disturb this loop.
  auto list = std::move(Registry());
  Registry().clear();
  for (WebBrowser* b : list) delete b;
}

}  // namespace BrowserRegistry

// ---- the host window ------------------------------------------------------------------
AxHostWindow::~AxHostWindow() {
  if (window_) {
    // The browser goes first, while its host window still exists and its handle can still be
    // looked up.
    BrowserRegistry::Detach(window_);
    DestroyWindow(window_);
  }
}

int AxHostWindow::Create(int, const char* title, uint32_t, const RECT* rect, HWND parent, uintptr_t) {
  // A handle whose window has since been destroyed does not block a new Create.
  if (window_ && IsWindow(window_)) return 0;
  RegisterClass("static", &StaticProc, 0);
  RECT r = rect ? *rect : RECT{};
  window_ = CreateWindowEx(0, "static", title ? title : "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, nullptr);
  if (!window_) return 0;
  // The real result: the window and its browser must both exist.
  return BrowserRegistry::Attach(window_, nullptr, nullptr);
}

void AxHostWindow::Load(const char* url) {
  if (url && *url && window_) BrowserRegistry::Navigate(window_, url, 0, 0);
}

void AxHostWindow::Move(int x, int y, int w, int h, int repaint) {
  if (!window_) return;
  SetWindowPos(window_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
  // The browser's rectangle is relative to the host window, so it starts at 0, 0 and only the size
  // follows.
  BrowserRegistry::Move(window_, 0, 0, w, h);
}
