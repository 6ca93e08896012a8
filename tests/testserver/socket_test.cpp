// The server on a real loopback socket against the scripted client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/testserver/invariants.h"
#include "tests/testserver/scripted_client.h"
#include "tools/testserver/server.h"

namespace ts::test {
namespace {

// The connect succeeds before the server accepts, because the kernel completes it for a listening
// socket. Only then does the socket become non-blocking, since client and server share one thread
// and a blocking call would stall both. Returns -1 if the connection fails.
int ConnectLoopback(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) { close(fd); return -1; }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  return fd;
}

// Moves the client's bytes over the socket and runs the server, both in this
// thread, until `done` holds, the server stops or the link closes.
bool Exchange(Server& server, int fd, ScriptedClient& client, const std::function<bool()>& done) {
  // The pass limit ends an exchange that makes no progress, so a stuck test fails instead of
  // hanging.
  for (int pass = 0; pass < 2000000 && !done(); ++pass) {
    Bytes out = client.TakeOutput();
    size_t sent = 0;
    while (sent < out.size()) {
      ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      // When the socket buffer is full, the server has to run and drain it; waiting here would
      // block the very thread that reads the other end.
      if (n > 0) sent += size_t(n);
      else if (n < 0 && errno == EAGAIN) server.RunOnce(0);
      else return false;
    }
    if (!server.RunOnce(0)) return false;
    // Loopback delivers at once; wait a little only when nothing is moving.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, out.empty() ? 1 : 0) > 0) {
      u8 buf[65536];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      // Zero bytes mean that the server closed the link. A negative result is ignored and the next
      // pass tries again.
      if (n == 0) return false;
      if (n > 0) client.Receive(buf, size_t(n));
    }
  }
  // The last pass may have fulfilled the condition, so it is asked once more.
  return done();
}

TEST(Socket, ScriptedClientPlaysHundredSeededRoundsToTheirSettlement) {
  FakeClock clock;
  Log log;
  auto judge = MakeRulesJudge();
  ServerConfig cfg;
  cfg.engine.seed = 20261219;
  // The test does not advance the fake clock, so the bots must not need thinking time.
  cfg.engine.thinkMs = 0;
  Hub hub(cfg, *judge, clock, log);
  std::vector<RoundResult> rounds;
  hub.roundObserver = [&](const RoundResult& r) { rounds.push_back(r); };
  Server server(hub, clock, log);
  // Port 0 lets the system pick a free port, which port() then reports.
  ASSERT_TRUE(server.Listen(0));
  ASSERT_NE(server.port(), 0);
  int fd = ConnectLoopback(server.port());
  ASSERT_GE(fd, 0);

  ScriptedClient client(*judge, 0, 4242);
  client.roundsWanted = 100;
  ASSERT_TRUE(Exchange(server, fd, client, [&] { return client.settlements.size() == 100; }));
  EXPECT_TRUE(client.lengthFaults.empty()) << client.lengthFaults.front();
  ASSERT_EQ(rounds.size(), 100u);
  for (size_t i = 0; i < rounds.size(); ++i) {
    ExpectRoundInvariants(rounds[i], *judge);
    // Comparing the encoded forms covers every field that is sent, and ties what the client
    // received to what the engine recorded.
    EXPECT_EQ(Encode(client.settlements[i]), Encode(rounds[i].settlement)) << "round " << i;
  }
  // The client's plays went through the same validation as the bots'.
  int ownPlays = 0;
  for (const RoundResult& r : rounds)
    for (const PlayRecord& p : r.plays) ownPlays += p.seat == 0 && !p.cards.empty();
  // Passes are not counted, so a client that merely passed its way through the rounds would fail
  // here.
  EXPECT_GT(ownPlays, 100);

  // Leaving ends the server.
  client.SendLeave();
  // The condition never holds, so Exchange also returns false at its pass limit; stopping() tells
  // that the server really ended.
  EXPECT_FALSE(Exchange(server, fd, client, [] { return false; }));
  EXPECT_TRUE(server.stopping());
  close(fd);
}

TEST(Socket, SameSeedGivesTheSameTranscript) {
  // Each run builds its own clock, hub, server and client with the same id, which leaves the seed
  // as the only input that differs.
  auto transcript = [](std::uint64_t seed) {
    FakeClock clock;
    Log log;
    auto judge = MakeRulesJudge();
    ServerConfig cfg;
    cfg.engine.seed = seed;
    cfg.engine.thinkMs = 0;
    Hub hub(cfg, *judge, clock, log);
    Server server(hub, clock, log);
    EXPECT_TRUE(server.Listen(0));
    int fd = ConnectLoopback(server.port());
    ScriptedClient client(*judge, 0, 77);
    client.roundsWanted = 2;
    EXPECT_TRUE(Exchange(server, fd, client, [&] { return client.settlements.size() == 2; }));
    close(fd);
    return client.messages;
  };
  auto a = transcript(5), b = transcript(5), c = transcript(6);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].code, b[i].code) << i;
    EXPECT_EQ(a[i].body, b[i].body) << i;
  }
  bool differs = a.size() != c.size();
  // This loop runs only if both transcripts have the same size, so c[i] is in range, and it stops
  // at the first difference.
  for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].body != c[i].body;
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace ts::test
