#include "platform/crash.h"

#include "platform/encoding.h"
#include "platform/plat.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char kMessageModeFlag[] = "--show-crash-message";
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Prepared at installation: the handler only reads them.
char g_reportPath[4096];
char g_exePath[4096];
char g_messageGbk[1024];
char g_captionGbk[256];
char g_messageUtf8[2048];
bool g_showBox = false;
bool g_installed = false;
char g_boxText[1100];                 // the box's text, formatted by the crash
char* g_boxArgs[5];                   // {program, flag, text, caption, null}
constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) char g_altStack[kAltStackSize];
// The thread that is reporting a crash (0: none). Claimed by one atomic
// exchange, so of two threads crashing at once exactly one reports.
std::atomic<long> g_reportingThread{0};

bool CopyBounded(char* out, size_t cap, const char* in) {
  size_t n = in ? std::strlen(in) : 0;
  if (n >= cap) return false;
  std::memcpy(out, in ? in : "", n);
  out[n] = 0;
  return true;
}

// ---- async-signal-safe output -------------------------------------------------------------------

void Put(int fd, const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= size_t(w);
  }
}
void Put(int fd, const char* s) { Put(fd, s, std::strlen(s)); }

void PutHex(int fd, uintptr_t v) {
  char buf[2 + 2 * sizeof v];
  buf[0] = '0';
  buf[1] = 'x';
  for (int i = 0; i < int(2 * sizeof v); ++i) buf[2 + i] = "0123456789abcdef"[(v >> (4 * (2 * sizeof v - 1 - i))) & 0xF];
  Put(fd, buf, sizeof buf);
}

// Decimal into buf (at least 12 bytes); answers the length.
size_t FormatInt(char* buf, long v) {
  char tmp[24];
  size_t n = 0;
  bool negative = v < 0;
  unsigned long u = negative ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    tmp[n++] = char('0' + u % 10);
    u /= 10;
  } while (u && n < sizeof tmp);
  size_t len = 0;
  if (negative) buf[len++] = '-';
  while (n) buf[len++] = tmp[--n];
  buf[len] = 0;
  return len;
}

void PutInt(int fd, long v) {
  char buf[24];
  Put(fd, buf, FormatInt(buf, v));
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// The message with its first "%d" replaced by n, into out (cap bytes).
void FormatMessage(char* out, size_t cap, const char* text, int n) {
  size_t o = 0;
  bool done = false;
  for (const char* p = text; *p && o + 1 < cap; ++p) {
    if (!done && p[0] == '%' && p[1] == 'd') {
      char num[24];
      size_t len = FormatInt(num, n);
      for (size_t i = 0; i < len && o + 1 < cap; ++i) out[o++] = num[i];
      ++p;
      done = true;
    } else {
      out[o++] = *p;
    }
  }
  out[o] = 0;
}

// The executable mappings of /proc/self/maps: each loaded module's address range and path.
void PutModules(int fd) {
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[4096];
  char line[1024];
  size_t len = 0;
  bool overflow = false;
  auto flush = [&]() {
    if (!overflow && len > 0) {
      line[len] = 0;
      // Fields: range, permissions, offset, device, inode, path.
      const char* perms = std::strchr(line, ' ');
      if (perms && std::strlen(perms) > 4 && perms[3] == 'x' && std::strchr(line, '/')) {
        Put(fd, line, len);
        Put(fd, "\n");
      }
    }
    len = 0;
    overflow = false;
  };
  for (;;) {
    ssize_t n = read(maps, chunk, sizeof chunk);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') flush();
      else if (len + 1 < sizeof line) line[len++] = chunk[i];
      else overflow = true;
    }
  }
  flush();
  close(maps);
}

void WriteReport(int fd, int sig, const siginfo_t* info, const void* context, const char* reason) {
  Put(fd, "Crash report\n");
  Put(fd, "signal: ");
  PutInt(fd, sig);
  Put(fd, " (");
  Put(fd, SignalName(sig));
  Put(fd, ")\n");
  if (reason) {
    Put(fd, "reason: ");
    Put(fd, reason);
    Put(fd, "\n");
  }
  if (info) {
    Put(fd, "code: ");
    PutInt(fd, info->si_code);
    Put(fd, "\naddress: ");
    PutHex(fd, reinterpret_cast<uintptr_t>(info->si_addr));
    Put(fd, "\n");
  }
#if defined(__x86_64__)
  if (context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    Put(fd, "instruction: ");
    PutHex(fd, uintptr_t(uc->uc_mcontext.gregs[REG_RIP]));
    Put(fd, "\n");
  }
#endif
  Put(fd, "process: ");
  PutInt(fd, long(getpid()));
  Put(fd, "\nthread: ");
  PutInt(fd, long(syscall(SYS_gettid)));
  Put(fd, "\nbacktrace:\n");
  void* frames[64];
  int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, fd);
  Put(fd, "modules:\n");
  PutModules(fd);
}

// A fresh copy of the program shows the box: nothing of the crashed one is
// touched for it. _Fork runs no fork handlers and takes no allocator locks (the
// crash may have come while another thread held them), and the arguments
// were prepared at installation.
void ShowBox(int sig) {
  if (!g_showBox || !g_exePath[0]) return;
  FormatMessage(g_boxText, sizeof g_boxText, g_messageGbk, sig);
  pid_t child = _Fork();
  if (child == 0) {
    execve(g_exePath, g_boxArgs, environ);
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

[[noreturn]] void Crash(int sig, const siginfo_t* info, const void* context, const char* reason) {
  const long self = long(syscall(SYS_gettid));
  long none = 0;
  if (!g_reportingThread.compare_exchange_strong(none, self)) {
    if (none == self) _exit(128 + sig);   // a crash while reporting one
    // Another thread reports its crash and then ends the process: wait for it.
    for (;;) pause();
  }
  int fd = open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteReport(fd, sig, info, context, reason);
    close(fd);
  }
  char text[2200];
  FormatMessage(text, sizeof text, g_messageUtf8, sig);
  Put(2, text);
  Put(2, "\ncrash report: ");
  Put(2, fd >= 0 ? g_reportPath : "(could not be written)");
  Put(2, "\n");
  if (fd >= 0) ShowBox(sig);
  _exit(128 + sig);
}

// Gives the calling thread an alternate signal stack of its own (with a
// guard page below it), so a stack overflow on it can still be reported.
class ThreadCrashStack {
 public:
  ThreadCrashStack() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_ = kAltStackSize + page;
    void* m = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (m == MAP_FAILED) return;
    mprotect(m, page, PROT_NONE);
    stack_t st{};
    st.ss_sp = static_cast<char*>(m) + page;
    st.ss_size = kAltStackSize;
    if (sigaltstack(&st, nullptr) != 0) {
      munmap(m, size_);
      return;
    }
    mem_ = m;
  }
  ~ThreadCrashStack() {
    if (!mem_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(mem_, size_);
  }
  ThreadCrashStack(const ThreadCrashStack&) = delete;
  ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

 private:
  void* mem_ = nullptr;
  size_t size_ = 0;
};

void OnSignal(int sig, siginfo_t* info, void* context) { Crash(sig, info, context, nullptr); }

void OnTerminate() {
  // The exception's type only: its text may carry data.
  static char reason[512];
  const char* type = nullptr;
  if (std::type_info* t = abi::__cxa_current_exception_type()) type = t->name();
  std::strcpy(reason, "uncaught exception");
  if (type) {
    std::strncat(reason, " of type ", sizeof reason - std::strlen(reason) - 1);
    std::strncat(reason, type, sizeof reason - std::strlen(reason) - 1);
  }
  Crash(SIGABRT, nullptr, nullptr, reason);
}

}  // namespace

bool InstallCrashReporter(const CrashReporterSettings& s) {
  if (!s.reportPath || !*s.reportPath || !CopyBounded(g_reportPath, sizeof g_reportPath, s.reportPath)) return false;
  CopyBounded(g_messageGbk, sizeof g_messageGbk, s.messageText ? s.messageText : "");
  CopyBounded(g_captionGbk, sizeof g_captionGbk, s.messageCaption ? s.messageCaption : "");
  CopyBounded(g_messageUtf8, sizeof g_messageUtf8, GbkToUtf8(g_messageGbk).c_str());
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // The test backend, running or chosen for the start that follows, shows no box.
  const char* backend = std::getenv("CARD_PLATFORM");
  const bool testBackend = IsHeadless() || (backend && std::strcmp(backend, "headless") == 0);
  g_showBox = s.showBox && !testBackend && ((display && *display) || (wayland && *wayland));
  if (!CopyBounded(g_exePath, sizeof g_exePath, s.boxProgram ? s.boxProgram : ProgramPath().c_str())) g_exePath[0] = 0;
  g_boxArgs[0] = g_exePath;
  g_boxArgs[1] = const_cast<char*>(kMessageModeFlag);
  g_boxArgs[2] = g_boxText;
  g_boxArgs[3] = g_captionGbk;
  g_boxArgs[4] = nullptr;
  if (g_installed) return true;
  // The first backtrace loads the unwinder; a handler must not be the first to ask.
  void* warm[4];
  backtrace(warm, 4);
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = kAltStackSize;
  sigaltstack(&stack, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  std::set_terminate(OnTerminate);
  g_installed = true;
  return true;
}

bool RunCrashMessageMode(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], kMessageModeFlag) != 0) return false;
  if (Init("sdl")) {
    MessageBox(nullptr, argv[2], argv[3], MB_ICONHAND);
    Shutdown();
  }
  return true;
}

void EnsureThreadCrashStack() { static thread_local ThreadCrashStack stack; }

std::thread StartThread(std::function<void()> body) {
  return std::thread([body = std::move(body)] {
    EnsureThreadCrashStack();
    body();
  });
}

}  // namespace plat
