// The crash reporter: handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT on an alternate stack, and a terminate handler for uncaught C++
// exceptions. A crash writes a text report (signal, fault address,
// instruction address, backtrace, mapped modules; never memory contents,
// since stacks can hold secrets), shows the message where a display exists
// and ends the process with 128 + the signal number.
//
// Everything the handler needs is prepared at installation; the handler
// itself uses only async-signal-safe calls.
#pragma once

#include <functional>
#include <thread>

namespace plat {

struct CrashReporterSettings {
  const char* reportPath = nullptr;    // replaced by each crash
  // The message, GBK; the first "%d" becomes the signal number. It goes to
  // stderr, and into a box when showBox, a display exists and the backend
  // (running, or named by CARD_PLATFORM for a later start) is not the test one.
  const char* messageText = nullptr;
  const char* messageCaption = nullptr;
  bool showBox = false;
  // The program started to show the box, with the arguments
  // {boxProgram, "--show-crash-message", text, caption}; null: this program.
  const char* boxProgram = nullptr;
};

// Installs (or re-targets) the handlers; false when the path is empty or too long.
bool InstallCrashReporter(const CrashReporterSettings& settings);

// The box of a crashed program, shown by a fresh copy of the program started
// for it: when argv asks for it, shows the box and answers true (the caller
// then exits); otherwise false and nothing happens.
bool RunCrashMessageMode(int argc, char** argv);

// Starts a thread of the program running `body` on a thread with an alternate
// signal stack of its own, so that a stack overflow on it is reported like any
// other crash. Every thread the program starts goes through here. Throws
// std::system_error as std::thread does when no thread can be made.
std::thread StartThread(std::function<void()> body);

// The same for a thread the program did not start itself (a library's audio
// thread): the calling thread gets its own alternate signal stack, kept until
// the thread ends. Later calls on the same thread do nothing.
void EnsureThreadCrashStack();

}  // namespace plat
