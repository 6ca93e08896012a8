// The program's entry: platform up, then the fixed start-up order, the frame
// loop, and the release in reverse.
#include "app/game_app.h"
#include "engine/core/crash_handler.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/core/services.h"
#include "engine/html/web_browser.h"
#include "engine/ui/ui_root.h"
#include "frame/exit_status.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "game/table/loading_dialog.h"
#include "net/async_socket.h"
#include "net/session_cipher.h"
#include "platform/base/terminal.h"
#include "platform/crash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: cardclient START-BLOCK\n"
    "The lobby starts the client with the name of the start block it has written. To play\n"
    "against a server of your own, let lobby-launch write the block and start the client:\n"
    "  lobby-launch --host HOST --port PORT -- ./cardclient\n"
    "(scripts/play does so with the local test server).\n";

// What a status other than 0 tells the person at the terminal; the log has the details.
const char* FailureText(int status) {
  switch (status) {
    case kExitStartFailed: return "the client could not start";
    case kExitUsage: return "the client was started with a wrong argument or setting";
    case kExitNoConnection:
      return "no lobby server answered (the connection was refused, the host is unknown, or the peer did not "
             "answer as a lobby server within 15 seconds)";
    case kExitLinkLost: return "the link to the lobby server was lost";
    default: return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A crashed client starts a copy of itself only to show the crash message.
  if (plat::RunCrashMessageMode(argc, argv)) return 0;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    plat::WriteTerminalText(stdout, kUsage);
    return kExitClosed;
  }
  // The lobby starts the client with the start block's name as its first argument.
  std::deque<std::string> tokens;
  for (int i = 0; i < argc; ++i) tokens.emplace_back(argv[i] ? argv[i] : "");
  // Sockets, then the crash handler: both need nothing of the platform layer,
  // so a crash in its start-up or in reading the arguments is reported too.
  NetStartup();
  CrashHandler::Install("_crash", false);
  // Without a window the client still plays in real time and ends on a signal.
  plat::SetHeadlessRealClockByDefault(true);
  // The platform says on the terminal why it cannot start.
  if (!plat::Init(nullptr)) return kExitNoDisplay;
  EnsureGameRegistered();
  SetProcessCommandLine(std::move(tokens));
  // The lobby cipher's default key and IV are settings; both sides must agree.
  const char* keyHex = std::getenv("CARD_CIPHER_DEFAULT_KEY");
  const char* ivHex = std::getenv("CARD_CIPHER_IV");
  CipherSetting refused = CipherSetting::kNone;
  if ((keyHex || ivHex) && !SetCipherSettingsHex(keyHex, ivHex, &refused)) {
    plat::WriteTerminalText(stderr, refused == CipherSetting::kIv
                                        ? "cardclient: CARD_CIPHER_IV is not 32 hex digits; the client did not start."
                                        : "cardclient: CARD_CIPHER_DEFAULT_KEY is not 64 hex digits; the client did "
                                          "not start.");
    plat::Shutdown();
    return kExitUsage;
  }
  const GameDescriptor& desc = LiveGameDescriptor();

  OleStartup();

  int exitCode = kExitClosed;
  {
    GameApp app;
    EngineParams params;
    params.Reset();
    params.noLog = uint32_t(desc.noLog);
    params.logOption = uint32_t(desc.logOption);
    params.soundOn = uint32_t(desc.soundOn);
    // The module's path is resolved beside the program, before the engine starts.
    InitModuleInfo(nullptr);
    std::string soundLib = FullPath("bass.dll");
    params.soundLibrary = soundLib.c_str();
    params.flashOn = 1;

    plat::HWND window = nullptr;
    if (app.Start(nullptr, &params, nullptr)) {
      window = app.CreateFramework(desc.title, desc.width, desc.height, kRootGameWindow, nullptr);
      if (window) {
        // The start block is read as the room is built: a room that failed
        // there for the arguments ends as a wrong argument, with the usage.
        if (!app.Run(window, 0, 0, 30, 1)) {
          const StartFailure& failure = LastStartFailure();
          exitCode = failure.wrongArgument ? kExitUsage : kExitStartFailed;
          if (failure.wrongArgument) plat::WriteTerminalText(stderr, "cardclient: " + failure.text + ".\n" + kUsage);
        }
        // A failed connect or a lost link is not a clean end.
        else if (const GameFrame* frame = GetGameFrame()) exitCode = frame->ExitStatus();
        // The start-up benchmark reads this line: the room's first frame is presented.
        if (std::getenv("CARD_EXIT_AFTER_FIRST_FRAME")) {
          std::fputs("first frame presented\n", stdout);
          std::fflush(stdout);
        }
      } else {
        exitCode = kExitStartFailed;
      }
      app.DestroyFramework(window);
    } else {
      // A failed start is reported, not hidden behind a clean exit code.
      exitCode = kExitStartFailed;
    }
    // The log still names its file here; the release closes it.
    if (const char* failure = FailureText(exitCode))
      plat::WriteTerminalText(stderr, std::string("cardclient: ") + failure + "; " + SeeTheLogText() + ".");
    // The loading dialog (hidden since the room showed) goes with its font
    // before the release takes down the handle pools.
    LoadingDialog::Instance().Destroy();
    LiveGameDescriptor().loadingDialog = nullptr;
    app.Release(nullptr);
  }
  // Browsers still registered (a host window never destroyed) close while the windows exist.
  BrowserRegistry::Clear();
  OleShutdown();
  NetCleanup();
  plat::Shutdown();
  return exitCode;
}
