// testserver: a loopback game server with bot players, for tests and local play.
//
//   testserver [--port N] [--seed S] [--bots 3] [--turn-seconds T] ...
//
// Port 0 (the default) picks a free port; the port is printed on standard
// output as "port=N" (and written to --port-file). The log goes to standard
// error (or --log FILE). The server stops when its last client leaves, on
// SIGINT or SIGTERM, or after --time-limit seconds.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/session_cipher.h"
#include "tools/testserver/hub.h"
#include "tools/testserver/server.h"
#include "tools/testserver/video_relay.h"

#include <memory>

namespace {

// The run of pairs 3-3-4-4-5-5 (one suit's ids for each point twice, from the two packs).
const ts::Cards kPairRun = {3, 3, 4, 4, 5, 5};

// Test setting for the client's run-of-pairs effect: the banker, a bot, gets
// kPairRun in its hand by swaps with the other seats, and leads it whenever it
// leads while holding it.
void ArrangePairRunLead(ts::ServerConfig& cfg) {
  // The banker must not be the person's seat: with --seat 3 it is (3 + 1) % 4 = 0. Without --seat
  // it is seat 1, because the hub gives the first player seat 0 when that is free. Both hooks
  // below copy the number, since they run long after this function has returned.
  int banker = cfg.humanSeat >= 0 ? (cfg.humanSeat + 1) % 4 : 1;
  cfg.engine.firstBanker = banker;
  cfg.engine.arrangeDeal = [banker](std::array<ts::Cards, 4>& hands) {
    ts::Cards& own = hands[size_t(banker)];
    // A working copy that shrinks to the ids still missing. Each card found in the hand strikes
    // out one entry only, so the two copies of an id count separately: a hand with one 3 and one 4
    // leaves 3, 4, 5, 5 to fetch.
    ts::Cards wanted = kPairRun;
    // Keep the wanted cards the banker holds already; the rest come from the other seats.
    std::vector<bool> kept(own.size(), false);
    for (size_t i = 0; i < own.size(); ++i) {
      auto it = std::find(wanted.begin(), wanted.end(), own[i]);
      if (it != wanted.end()) { wanted.erase(it); kept[i] = true; }
    }
    // Each missing id goes into the banker's first slot that holds no wanted card, and the card
    // from that slot goes to the seat that gave the id. Swapping one for one keeps the four hand
    // sizes and the full set of cards as they were dealt. Marking the slot as kept stops the next
    // id from swapping this one away again.
    for (std::uint8_t id : wanted) {
      size_t slot = 0;
      while (slot < own.size() && kept[slot]) ++slot;
      for (int s = 0; s < 4 && slot < own.size(); ++s) {
        if (s == banker) continue;
        auto it = std::find(hands[size_t(s)].begin(), hands[size_t(s)].end(), id);
        if (it == hands[size_t(s)].end()) continue;
        std::swap(*it, own[slot]);
        kept[slot] = true;
        break;
      }
    }
  };
  cfg.engine.botLead = [banker](int seat, const ts::Cards& hand) {
    // Ids are struck from a copy of the hand, so both cards of a pair must be there: a hand with a
    // single 3 fails on the second 3. Another seat, or a banker who has already played part of the
    // run, gets an empty list.
    ts::Cards rest = hand;
    for (std::uint8_t id : kPairRun) {
      auto it = std::find(rest.begin(), rest.end(), id);
      if (seat != banker || it == rest.end()) return ts::Cards{};
      rest.erase(it);
    }
    return kPairRun;
  };
}

// Printed on standard output with exit code 0 for --help, and on standard error with exit code 2
// for an unknown option or a missing value. A new option needs a line here and a branch in the
// parsing chain of main.
const char kUsage[] =
    "usage: testserver [options]\n"
    "  --port N              listen on 127.0.0.1:N (0: a free port, printed as port=N)\n"
    "  --port-file PATH      also write the port number to PATH\n"
    "  --seed S              seed of the deals (the same seed gives the same rounds)\n"
    "  --bots N              bot players, 0 to 3 (default 3)\n"
    "  --seat N              seat of the first player, 0 to 3 (default: the first free)\n"
    "  --turn-seconds T      play turn clock (default 20; 0 no time-out)\n"
    "  --roar-seconds T      roar turn clock (default 10; 0 no time-out)\n"
    "  --think-ms MS         think delay of the bots (default 800)\n"
    "  --time-limit S        stop after S seconds (default: none)\n"
    "  --reconnect-seconds S keep a dropped player's seat S seconds (default 60)\n"
    "  --stay                keep running after the last client has left\n"
    "  --video-id-base N     made-up video user ids N + seat (default 80001)\n"
    "  --video-port N        the video relay on 127.0.0.1:N (0, the default: a free port, printed as\n"
    "                        video-port=N); --video-port-file PATH also writes it; --no-video none.\n"
    "                        SIGUSR1 closes the relay (the game goes on)\n"
    "  --stake-mode M --points P --silver S   stakes of a round (default 0, 10, 0)\n"
    "  --name TEXT           the players' name\n"
    "  --start-seconds S     seconds the client waits for start before it leaves (default 60)\n"
    "  --auto-ready          a seated player counts as ready on entering: the round starts without a start press\n"
    "  --table-number N --chat-seconds S --emote-seconds S --start-countdown S\n"
    "  --web-ad URL --web-shop URL --web-pay URL --web-help URL\n"
    "  --web-media URL       room code 18 kind 4 as well: the table's media strip shows URL\n"
    "  --key-length 16|24|32 --game-version V (0 accepts any) --server-version V\n"
    "  --default-key HEX --iv HEX   cipher settings (must match the client's)\n"
    "  --login-result R --notice-title T --notice-text T   login reply 0..3\n"
    "  --login-error E --counted-lists --text-line T --room-text T --end-notice T\n"
    "  --lead-pair-run       test: a bot banker is dealt pairs of 3, 4 and 5 and leads them\n"
    "  --log FILE            log to FILE instead of standard error\n"
    "  --quiet               no log\n";

// Signal handlers are plain functions and cannot carry an object, so both of these go through
// static members.
void OnSignal(int) { ts::Server::StopFromSignal(); }
void OnRelaySignal(int) { ts::VideoRelay::StopFromSignal(); }

// Accepts a whole decimal number from lo to hi, both included, and writes *out only on success.
// "12x" fails because text is left over, and "" fails because no digit was read.
bool ParseNumber(const char* s, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (errno || !end || *end || end == s || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ts::ServerConfig cfg;
  cfg.engine.thinkMs = 800;
  cfg.engine.seed = 0;
  // A separate flag, because --seed 0 is a valid choice and must not be replaced by a made-up
  // seed.
  bool seeded = false;
  long long port = 0, timeLimit = 0;
  std::string portFile, logFile, defaultKey, iv;
  bool quiet = false, pairRunLead = false;
  bool video = true;
  long long videoPort = 0;
  std::string videoPortFile;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. It must be called once per option. Whatever follows is taken, even text that starts
    // with "--".
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) { std::fprintf(stderr, "testserver: %s needs a value\n%s", a.c_str(), kUsage); std::exit(2); }
      return argv[++i];
    };
    // The ranges given by the callers also keep the narrowing casts below exact: a port of at most
    // 65535, for example, fits the 16 bits it is cast to. A bad number ends the program with code
    // 2 before anything has been opened.
    auto number = [&](long long lo, long long hi) {
      const char* v = value();
      long long n = 0;
      if (!ParseNumber(v, lo, hi, &n)) {
        std::fprintf(stderr, "testserver: %s wants a number from %lld to %lld, not \"%s\"\n", a.c_str(), lo, hi, v);
        std::exit(2);
      }
      return n;
    };
    // When an option is repeated the last one counts, except for --text-line and --room-text,
    // which add a line each time.
    if (a == "--port") port = number(0, 65535);
    else if (a == "--port-file") portFile = value();
    else if (a == "--seed") { cfg.engine.seed = std::uint64_t(number(0, LLONG_MAX)); seeded = true; }
    else if (a == "--bots") cfg.bots = int(number(0, 3));
    else if (a == "--seat") cfg.humanSeat = int(number(0, 3));
    else if (a == "--turn-seconds") cfg.engine.turnSeconds = ts::u32(number(0, 255));
    else if (a == "--roar-seconds") cfg.engine.roarSeconds = ts::u32(number(0, 255));
    else if (a == "--think-ms") cfg.engine.thinkMs = ts::u32(number(0, 60000));
    else if (a == "--time-limit") timeLimit = number(0, 86400 * 7);
    else if (a == "--reconnect-seconds") cfg.reconnectSeconds = ts::u32(number(0, 86400));
    else if (a == "--video-id-base") cfg.videoIdBase = ts::u32(number(1, 4000000000LL));
    else if (a == "--video-port") videoPort = number(0, 65535);
    else if (a == "--video-port-file") videoPortFile = value();
    else if (a == "--no-video") video = false;
    else if (a == "--stay") cfg.stopWhenEmpty = false;
    else if (a == "--stake-mode") cfg.engine.stakeMode = ts::u32(number(0, 2));
    else if (a == "--points") cfg.engine.points = ts::u32(number(1, 1000000));
    else if (a == "--silver") cfg.engine.silver = ts::u32(number(0, 1000000));
    else if (a == "--name") cfg.playerName = std::string(value()).substr(0, 31);
    else if (a == "--table-number") cfg.tableNumber = ts::u32(number(0, 99999));
    else if (a == "--chat-seconds") cfg.chatSeconds = ts::i32(number(0, 3600));
    else if (a == "--emote-seconds") cfg.emoteSeconds = ts::i32(number(0, 3600));
    else if (a == "--start-countdown") cfg.startCountdown = ts::u32(number(0, 255));
    else if (a == "--auto-ready") cfg.autoReady = true;
    else if (a == "--start-seconds") cfg.engine.startSeconds = ts::u8(number(1, 255));
    else if (a == "--web-ad") cfg.webPages[0] = value();
    else if (a == "--web-shop") cfg.webPages[1] = value();
    else if (a == "--web-pay") cfg.webPages[2] = value();
    else if (a == "--web-help") cfg.webPages[3] = value();
    else if (a == "--web-media") cfg.webPages[4] = value();
    else if (a == "--key-length") cfg.keyLength = ts::u16(number(16, 32));
    else if (a == "--game-version") cfg.expectedGameVersion = ts::u32(number(0, 0xFFFFFFFFll));
    else if (a == "--server-version") cfg.serverVersion = ts::u32(number(0, 0xFFFFFFFFll));
    else if (a == "--default-key") defaultKey = value();
    else if (a == "--iv") iv = value();
    else if (a == "--login-result") cfg.loginResult = ts::u8(number(0, 255));
    else if (a == "--notice-title") cfg.noticeTitle = value();
    else if (a == "--notice-text") cfg.noticeText = value();
    else if (a == "--login-error") cfg.loginError = ts::u8(number(0, 255));
    else if (a == "--counted-lists") cfg.countedLists = true;
    else if (a == "--text-line") cfg.textLines.push_back(value());
    else if (a == "--room-text") cfg.roomTexts.push_back(value());
    else if (a == "--end-notice") cfg.endNotice = value();
    else if (a == "--lead-pair-run") pairRunLead = true;
    else if (a == "--log") logFile = value();
    else if (a == "--quiet") quiet = true;
    else if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
    else { std::fprintf(stderr, "testserver: unknown option %s\n%s", a.c_str(), kUsage); return 2; }
  }
  // Done after the loop because the banker depends on humanSeat: --seat may come after
  // --lead-pair-run on the command line.
  if (pairRunLead) ArrangePairRunLead(cfg);
  // The range check of the option lets 17 or 30 through, so the three allowed lengths are tested
  // here.
  if (cfg.keyLength != 16 && cfg.keyLength != 24 && cfg.keyLength != 32) {
    std::fprintf(stderr, "testserver: --key-length must be 16, 24 or 32\n");
    return 2;
  }
  // With neither option given the cipher settings are left alone. With one given, the other is
  // passed as null. This happens before the server listens, so no connection can start under the
  // earlier settings.
  if ((!defaultKey.empty() || !iv.empty()) &&
      !SetCipherSettingsHex(defaultKey.empty() ? nullptr : defaultKey.c_str(), iv.empty() ? nullptr : iv.c_str())) {
    std::fprintf(stderr, "testserver: --default-key wants 64 hex digits and --iv 32\n");
    return 2;
  }

  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a socket whose client has gone then fails with an error instead of ending the whole
  // process.
  signal(SIGPIPE, SIG_IGN);

  ts::SteadyClock clock;
  // The shift binds tighter than ^, so the process id lands in the upper 32 bits and the clock
  // varies the lower ones: two servers started in the same millisecond still get different deals.
  // The result stays within the range --seed accepts, so the seed from the log can be passed back
  // to repeat a run.
  if (!seeded) cfg.engine.seed = clock.NowMs() ^ std::uint64_t(getpid()) << 32;
  FILE* logOut = nullptr;
  ts::Log log;
  // --quiet wins over --log: no sink is set and the file is not even created.
  if (!quiet) {
    if (!logFile.empty()) {
      logOut = std::fopen(logFile.c_str(), "w");
      if (!logOut) { std::fprintf(stderr, "testserver: cannot write %s\n", logFile.c_str()); return 1; }
      // The sink holds a reference to clock and a copy of the file pointer, so both must stay
      // usable as long as lines are logged. A time of 12345 ms prints as [12.345]. The flush after
      // each line keeps the log complete up to the last line if the process is killed.
      log.SetSink([&clock, logOut](const std::string& line) {
        std::uint64_t ms = clock.NowMs();
        std::fprintf(logOut, "[%llu.%03llu] %s\n", (unsigned long long)(ms / 1000), (unsigned long long)(ms % 1000),
                     line.c_str());
        std::fflush(logOut);
      });
    } else {
      log.SetSink(ts::StderrSink(clock));
    }
  }

  // The video relay first: the hub names its port in every client's message 15.
  std::unique_ptr<ts::VideoRelay> relay;
  if (video) {
    // The accounts are shared: the relay works on this object by reference, and cfg carries the
    // pointer to the hub. cfg is declared before relay and so outlives it.
    cfg.videoAccounts = std::make_shared<ts::VideoAccounts>();
    relay = std::make_unique<ts::VideoRelay>(*cfg.videoAccounts, log);
    if (!relay->Listen(std::uint16_t(videoPort))) return 1;
    // Read back after Listen, because with --video-port 0 the number is known only once the system
    // has chosen it.
    cfg.videoPort = relay->port();
    struct sigaction su{};
    su.sa_handler = OnRelaySignal;
    // Installed only when there is a relay. With --no-video SIGUSR1 keeps its default action,
    // which ends the process.
    sigaction(SIGUSR1, &su, nullptr);
  }

  // Declared before hub, which uses it by reference, so that it is destroyed after it.
  auto judge = ts::MakeRulesJudge();
  ts::Hub hub(cfg, *judge, clock, log);
  ts::Server server(hub, clock, log);
  if (!server.Listen(std::uint16_t(port))) return 1;
  // Printed only once the server listens, so a script that reads the line can connect at once. The
  // flush matters when standard output is a pipe, where the line would otherwise sit in the buffer
  // while Run blocks.
  std::printf("port=%u\n", server.port());
  std::fflush(stdout);
  if (!portFile.empty()) {
    FILE* f = std::fopen(portFile.c_str(), "w");
    if (!f) { std::fprintf(stderr, "testserver: cannot write %s\n", portFile.c_str()); return 1; }
    std::fprintf(f, "%u\n", server.port());
    std::fclose(f);
  }
  if (relay) {
    std::printf("video-port=%u\n", relay->port());
    std::fflush(stdout);
    if (!videoPortFile.empty()) {
      FILE* f = std::fopen(videoPortFile.c_str(), "w");
      if (!f) { std::fprintf(stderr, "testserver: cannot write %s\n", videoPortFile.c_str()); return 1; }
      std::fprintf(f, "%u\n", relay->port());
      std::fclose(f);
    }
    // Started last, when nothing in the set-up can fail any more, so the early returns above have
    // no running relay to stop.
    relay->Start();
  }
  log.Line("server: seed %llu, %d bots, think %u ms", (unsigned long long)cfg.engine.seed, cfg.bots,
           cfg.engine.thinkMs);

  // Takes milliseconds: --time-limit 90 becomes 90000. The product is formed in 64 bits. Control
  // stays here until the server stops.
  server.Run(std::uint64_t(timeLimit) * 1000u);
  // The relay writes to the same log, so it is stopped before the file is closed.
  if (relay) relay->Stop();
  if (logOut) std::fclose(logOut);
  return 0;
}
