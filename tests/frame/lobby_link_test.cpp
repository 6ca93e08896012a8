// The command-line split, the start record's fields and bounds, and the
// shared blocks it comes in.
#include "frame/lobby_link.h"
#include "platform/shm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SplitCommandLine, Table) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"\"/opt/card game/cardclient\" block7", {"/opt/card game/cardclient", "block7"}},
      {"a   b    c", {"a", "b", "c"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"x~y", {"x~y"}},                                  // a tilde outside quotes is ordinary
      {"\"say ~\"hi~\" now\"", {"say \"hi\" now"}},         // inside quotes ~" is a quote
      {"\"a~~b\"", {"a~b"}},
      {"\"p~x q\" r", {"px", "q\" r"}},                  // after a tilde a blank ends the token, a quote goes back inside
      {"\"~x\"y z", {"x\"y z"}},                          // in Escape a quote is appended
      {"tab\there", {"tab\there"}},                        // only the blank separates
      {"\"\" \"\"", {}},                                     // no empty tokens
      {"", {}},
  };
  for (const Case& c : cases) {
    auto got = SplitCommandLine(c.line);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.tokens) << c.line;
  }
  EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

std::vector<uint8_t> Sample() {
  std::vector<uint8_t> b(LobbyRecord::kSize, 0);
  auto u32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
  auto text = [&](size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); };
  u32(0, 660);
  u32(4, 0xDEADBEEF);                 // not read
  text(8, "game.example.net");
  text(40, "4321");
  u32(72, 0x01020304);
  u32(76, 0x11);
  u32(80, 0x22);
  text(84, "ticket");
  text(404, "窗口标题");
  text(532, "测试房间");
  return b;
}

TEST(LobbyRecord, EveryFieldAtItsOffset) {
  auto b = Sample();
  LobbyRecord r;
  ASSERT_TRUE(LobbyRecord::Read(b.data(), b.size(), &r));
  EXPECT_EQ(r.size, 660u);
  EXPECT_EQ(r.host, "game.example.net");
  EXPECT_EQ(r.port, "4321");
  EXPECT_EQ(r.value, 0x01020304u);
  EXPECT_EQ(r.idHigh, 0x11u);
  EXPECT_EQ(r.idLow, 0x22u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.enterText), 6), "ticket");
  EXPECT_EQ(r.title, "窗口标题");
  EXPECT_EQ(r.roomName, "测试房间");
  // Written back, the same bytes (the unread ones aside).
  std::vector<uint8_t> out(660);
  r.Write(out.data());
  b[4] = b[5] = b[6] = b[7] = 0;
  EXPECT_EQ(out, b);
}

TEST(LobbyRecord, FieldsWithoutTerminatorsStopAtTheirEnds) {
  std::vector<uint8_t> b(660, 'x');
  LobbyRecord r;
  ASSERT_TRUE(LobbyRecord::Read(b.data(), b.size(), &r));
  EXPECT_EQ(r.host.size(), 32u);
  EXPECT_EQ(r.port.size(), 32u);
  EXPECT_EQ(r.title.size(), 128u);
  EXPECT_EQ(r.roomName.size(), 128u);
  for (size_t len : {0, 659, 661}) EXPECT_FALSE(LobbyRecord::Read(b.data(), len, &r)) << len;
  // A room name that fills its field keeps its 64 whole characters; one that
  // ends on a lone lead byte loses that byte, not half a character.
  std::memset(&b[532], 0xB0, 128);
  ASSERT_TRUE(LobbyRecord::Read(b.data(), b.size(), &r));
  EXPECT_EQ(r.roomName.size(), 128u);
  std::memset(&b[532], 'a', 128);
  b[532 + 127] = char(0xB2);
  ASSERT_TRUE(LobbyRecord::Read(b.data(), b.size(), &r));
  EXPECT_EQ(r.roomName, std::string(127, 'a'));
}

TEST(LobbyLink, ReadsOnlyABlockOfExactlyTheRecordsSize) {
  std::string name = "lobby-link-test-" + std::to_string(getpid());
  auto b = Sample();
  b.resize(662, 0);
  for (uint32_t size : {659u, 660u, 661u}) {
    plat::shm::Remove(name.c_str());
    int h = plat::shm::Create(name.c_str(), size, 0);
    ASSERT_NE(h, -1);
    std::memcpy(plat::shm::GetWritableData(h), b.data(), size);
    plat::shm::Close(h);
    LobbyLink link;
    EXPECT_TRUE(link.Load("Shared.dll"));
    EXPECT_EQ(link.ReadRecord(name.c_str()), size == 660) << size;
    LobbyRecord r;
    EXPECT_EQ(link.CopyRecordOut(&r), size == 660);
    if (size == 660) { EXPECT_EQ(r.roomName, "测试房间"); }
  }
  // A second Create of a live name fails; after Remove there is nothing to open.
  EXPECT_EQ(plat::shm::Create(name.c_str(), 660, 0), -1);
  EXPECT_TRUE(plat::shm::Remove(name.c_str()));
  EXPECT_EQ(plat::shm::Open(name.c_str()), -1);
}

TEST(LobbyLink, BlockNamesAreCheckedBeforeUse) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"cardlobby-123", true}, {"A.b_c-9", true}, {std::string(254, 'a'), true},
      {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"/abs", false},
      {"../x", false}, {"sp ace", false}, {"semi;colon", false}, {std::string(255, 'a'), false},
      {"\xB2\xE2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::shm::IsValidName(c.name.c_str()), c.ok) << c.name;
    if (!c.ok) {
      LobbyLink link;
      EXPECT_FALSE(link.ReadRecord(c.name.c_str()));
    }
  }
  EXPECT_FALSE(plat::shm::IsValidName(nullptr));
}

}  // namespace
