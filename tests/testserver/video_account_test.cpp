// The hub's video accounts: message 15 for each client with its own account,
// the seat's video id taken from it, the accounts checked by the relay's
// table and dropped when the user leaves; no message 15 without a relay.
#include "tests/testserver/hub_fixture.h"
#include "tools/testserver/video_relay.h"

#include <algorithm>

namespace ts::test {
namespace {

const Inbound* Find(const ScriptedClient& c, u16 code) {
  for (auto& m : c.messages) if (m.code == code) return &m;
  return nullptr;
}

TEST(VideoAccounts, EachClientGetsItsOwnAccountInMessage15) {
  auto accounts = std::make_shared<VideoAccounts>();
  ServerConfig cfg = HubFixture::Defaults();
  cfg.bots = 2;
  cfg.videoAccounts = accounts;
  cfg.videoPort = 4321;
  cfg.tableNumber = 12;
  HubFixture f(cfg);
  ScriptedClient& a = f.AddClient(1001, false);
  f.Pump();
  ScriptedClient& b = f.AddClient(1002, false);
  f.Pump();

  VideoLoginRecord ra, rb;
  ASSERT_NE(Find(a, 15), nullptr);
  ASSERT_NE(Find(b, 15), nullptr);
  ASSERT_TRUE(VideoLoginRecord::Read(Find(a, 15)->body.data(), Find(a, 15)->body.size(), ra));
  ASSERT_TRUE(VideoLoginRecord::Read(Find(b, 15)->body.data(), Find(b, 15)->body.size(), rb));
  EXPECT_EQ(ra.server, "127.0.0.1");
  EXPECT_EQ(ra.port, 4321);
  EXPECT_EQ(ra.room, 12u);
  EXPECT_NE(ra.user, rb.user);
  EXPECT_NE(ra.password, rb.password);
  EXPECT_GE(ra.password.size(), 16u);
  // Message 15 comes before the player records, so the seat's connect has it.
  auto codes = a.MessageCodes();
  EXPECT_LT(std::find(codes.begin(), codes.end(), 15) - codes.begin(), std::find(codes.begin(), codes.end(), 4) - codes.begin());

  VideoAccounts::Account acc;
  ASSERT_TRUE(accounts->Check(ra.user, ra.password, &acc));
  EXPECT_EQ(acc.room, 12u);
  EXPECT_FALSE(accounts->Check(ra.user, rb.password, &acc));
  EXPECT_FALSE(accounts->Check(rb.user, ra.password, &acc));
  for (const auto& l : f.logLines) EXPECT_EQ(l.find(ra.password), std::string::npos) << "the password is never logged";

  // The seats' video ids are the accounts' ids: in b's message 35 and in the 34 a got about b.
  VideoAccounts::Account accB;
  ASSERT_TRUE(accounts->Check(rb.user, rb.password, &accB));
  SeatVideoIdsMsg ids;
  ASSERT_TRUE(SeatVideoIdsMsg::Read(Find(b, 35)->body.data(), Find(b, 35)->body.size(), ids));
  EXPECT_EQ(ids.ids[size_t(a.seat)], acc.id);
  EXPECT_EQ(ids.ids[size_t(b.seat)], accB.id);
  bool told = false;
  for (auto& m : a.messages) {
    SeatVideoIdMsg one;
    if (m.code == 34 && SeatVideoIdMsg::Read(m.body.data(), m.body.size(), one) && one.videoId == accB.id) told = true;
  }
  EXPECT_TRUE(told);

  // Leaving for good drops the account.
  b.SendLeave();
  f.Pump();
  EXPECT_FALSE(accounts->Check(rb.user, rb.password, &accB));
  EXPECT_TRUE(accounts->Check(ra.user, ra.password, &acc));
}

TEST(VideoAccounts, NoRelayNoMessage15) {
  HubFixture f;
  ScriptedClient& a = f.AddClient(1001, false);
  f.Pump();
  EXPECT_TRUE(a.entered);
  EXPECT_EQ(Find(a, 15), nullptr);
}

}  // namespace
}  // namespace ts::test
