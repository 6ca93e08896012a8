// The table over the generated assets: a headless root of 1024 x 768, a fake
// host that records what the table sends and asks for, and helpers that build
// game message bodies.
#pragma once

#include "app/game_app.h"
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/game_host.h"
#include "game/table/clock_ctrl.h"
#include "game/table/game_table.h"
#include "game/table/panels.h"
#include "net/room_records.h"
#include "platform/headless.h"
#include "tests/support/null_game_host.h"
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// Brings up a real table inside a headless window and lets a test drive it from the server's side.
// Messages are encoded and handed to the table directly, and what the table does in return is
// collected in the fake host and in the list of sounds. The assets are loaded on first use and
// shared by later tests, while the root, the table and the host are new for each test. SetUp
// installs the host before the table is made, and TearDown removes it after the roots are gone, so
// the table has a host for its whole life.
struct SentMessage {
  uint16_t code = 0;
  std::vector<uint8_t> body;
};

// Answers the table with values that a test can set and keeps the requests it makes. The
// overridden methods that return bool for an action report success, so the table does not see a
// refusal from them.
class FakeHost : public NullGameHost {
 public:
  bool SendReady() override { ++readies; return true; }
  uint32_t IsRoundRunning() override { return running; }
  // `clocks` keeps the latest seconds for each id, while `clockCalls` keeps each call in order,
  // repeats included.
  bool SetClock(int id, int seconds) override {
    clocks[id] = seconds;
    clockCalls.push_back({id, seconds});
    return true;
  }
  // A null text is stored as an empty string, because a std::string can't be built from a null
  // pointer.
  void AddSystemLine(const char* text, int kind) override { lines.push_back(text ? text : ""); }
  void Quit() override { ++quits; }
  bool QuitLater(int seconds) override { quitLater = seconds; return true; }
  bool IsMaximized() override { return maximized; }
  // The bytes are copied, so a recorded body stays valid after the caller's buffer is gone.
  bool SendGameData(uint16_t code, const void* data, uint16_t length) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    sent.push_back({code, std::vector<uint8_t>(p, p + length)});
    return true;
  }
  void SetGameVersion(uint32_t v) override { version = v; }

  // Returns copies in the order of sending; the list is empty if nothing with this code was sent.
  std::vector<SentMessage> Sent(uint16_t code) const {
    std::vector<SentMessage> out;
    for (auto& m : sent)
      if (m.code == code) out.push_back(m);
    return out;
  }

  // A round counts as running unless the test says otherwise.
  uint32_t running = 1;
  bool maximized = true;
  int readies = 0, quits = 0, quitLater = 0;
  uint32_t version = 0;
  std::map<int, int> clocks;
  std::vector<std::pair<int, int>> clockCalls;
  std::vector<std::string> lines;
  std::vector<SentMessage> sent;
};

// The generated assets, loaded once for the whole test program.
inline bool LoadGeneratedAssets() {
  // `loaded` is set before the work starts, so a load that failed is not tried again and later
  // calls return the same false.
  static bool loaded = false, ok = false;
  if (loaded) return ok;
  loaded = true;
  if (!plat::Init("headless")) return false;
  // The pools are made only if nothing else in the program has made them already.
  if (GlobalHandlePools().texture.Capacity() == 0 && !InitHandlePools()) return false;
  InstallGraphicsFileLoader();
  InitModuleInfo(nullptr);
  testsupport::UseOwnProgramFolder();
  EnsureGameRegistered();
  ResetResourceManagerForTests();
  if (!GetResourceManager()) return false;
  // Static, so the object stays alive for later tests that use the loaded resources.
  static GameApp app;
  // Success also requires that no resource is still waiting to be loaded.
  ok = app.LoadGlobalResources() && GetResourceManager()->PendingCount() == 0;
  return ok;
}

// The whole tree of a root drawn afresh; the back buffer.
inline Texture* DrawRoot(uiRoot* root) {
  Painter* p = root->GetPainter();
  // Marks everything dirty so that unchanged parts are painted too.
  p->MarkAllDirty();
  p->BeginScene(0);
  root->Render();
  p->EndScene(false);
  // The texture belongs to the painter. A caller that compares two drawings must copy the pixels
  // of the first.
  return p->BackBuffer()->BackBuffer();
}

// Base of the table's suites. If an ASSERT in SetUp fails, the test body is skipped but TearDown
// still runs, so TearDown has to cope with a setup that stopped halfway.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadGeneratedAssets());
    // Another suite in this binary may have shut the platform layer down after the assets were loaded.
    ASSERT_TRUE(plat::Init("headless"));
    ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());   // no settings left by a person or a test
    // A fixed start time keeps a test independent of how far earlier ones moved the clock.
    plat::headless::SetTime(100000);
    SetHostInterface(&host);
    // The observer is static and captures this fixture; TearDown clears it before the fixture
    // goes.
    GameTable::SoundObserver() = [this](const char* n) { sounds.push_back(n); };
    root = new uiRoot(&app);
    window = root->Create("table", 1024, 768, 0x161, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ShowWindow(window, plat::SW_SHOW);
    table = static_cast<GameTable*>(GameTable::CreateInstance());
    ASSERT_TRUE(table->Create("游戏UI", 1, 1));
    ASSERT_TRUE(root->AddChild(table, 7, 30));   // off the corner, as below the frame's title strip
    // The table keeps the full size although it is placed at 7, 30, so it reaches past the right
    // and bottom edges of the window.
    table->SetSize(1024, 768);
    // The own user sits at 0, which leaves seats 1 to 3 for Sit.
    SeatSelf(0);
  }
  void TearDown() override {
    GameTable::SoundObserver() = nullptr;
    // Null when SetUp failed before it made the root.
    if (root) root->Destroy();
    DestroyAllRoots();
    SetHostInterface(nullptr);
  }

  // The own user takes seat `seat`, seated (status 1).
  void SeatSelf(uint8_t seat, uint8_t status = kStatusSeated) {
    // The host and the table must agree on the own seat; Deal later reads it from the host.
    host.ownSeat = seat;
    table->SetOwnSeat(seat);
    table->SetOwnStatus(status);
    table->SetOwnName("自己");
    table->SetOwnId(1001, 0);
    UserRecord u;
    std::snprintf(u.name, sizeof u.name, "%s", "自己");
    u.idLow = 1001;
    u.seat = seat;
    u.status = status;
    table->OnUserSit(u, true);
  }
  // The id comes from the seat, 2001 for seat 1, so people in different seats never share one. Sex
  // 1 gives a man's voice and 0 a woman's.
  void Sit(uint8_t seat, const char* name, uint32_t status = 1, uint32_t sex = 1) {
    UserRecord u;
    std::snprintf(u.name, sizeof u.name, "%s", name);
    u.idLow = 2000u + seat;
    u.seat = seat;
    u.status = status;
    u.sex = sex;
    table->OnUserSit(u, false);
  }

  // The message type supplies its own code, and the result is the table's answer, which the tests
  // expect to be 1.
  template <class R> int Send(const R& r) {
    auto b = proto::Encode(r);
    return table->HandleGameMessage(R::kCode, b.data(), uint16_t(b.size()));
  }
  // For bodies given byte by byte, without a message type.
  int Raw(uint16_t code, std::vector<uint8_t> body) {
    return table->HandleGameMessage(code, body.data(), uint16_t(body.size()));
  }
  // Deals `own` to the own seat and 27 backs to every other seat.
  void Deal(const std::vector<uint8_t>& own) {
    // `own` must fit the card array of the message.
    proto::SeatCardsMsg m;
    m.op = proto::SeatCardsMsg::kSet;
    m.seat = host.ownSeat;
    m.count = uint8_t(own.size());
    for (size_t i = 0; i < own.size(); ++i) m.cards[i] = own[i];
    ASSERT_EQ(Send(m), 1);
    for (uint8_t s = 0; s < 4; ++s) {
      if (s == host.ownSeat) continue;
      proto::SeatCardsMsg b;
      b.op = proto::SeatCardsMsg::kSet;
      b.seat = s;
      b.count = 27;
      b.cards.fill(55);
      ASSERT_EQ(Send(b), 1);
    }
  }
  void Turn(uint8_t seat, uint32_t phase, uint32_t seconds = 20) {
    proto::TurnMsg t;
    // The message counts seats from 1, so seat 0 travels as 1.
    t.seatPlus1 = uint8_t(seat + 1);
    t.seconds = seconds;
    t.phase = phase;
    ASSERT_EQ(Send(t), 1);
  }
  // The type is taken as given and not worked out from the cards, so the caller must pass a
  // matching one. The result is returned for the test to check.
  int Play(uint8_t seat, std::vector<uint8_t> cards, PlayType type) {
    proto::PlayMsg p;
    p.seat = seat;
    p.count = uint8_t(cards.size());
    p.type = int32_t(type);
    for (size_t i = 0; i < cards.size(); ++i) p.cards[i] = cards[i];
    return Send(p);
  }
  // Takes a view, not a seat; view 0 is the own hand.
  std::vector<uint8_t> HandIds(int view) const {
    CardFace f[kMaxHand];
    int n = table->m_pHand[view]->GetCards(f);
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(f[i].id);
    return out;
  }
  // Raises the cards of the own hand with these ids (by clicking them).
  void Raise(std::vector<uint8_t> ids) {
    HandCtrl* h = table->m_pHand[0];
    for (uint8_t id : ids)
      for (int i = 0; i < h->GetCount(); ++i) {
        CardCtrl* c = h->CardAt(i);
        // Skipping cards that are already raised lets a repeated id raise its second copy: {53,
        // 53} raises two jokers. An id that is not in the hand is passed over.
        if (c->Face().id == id && !c->IsRaised()) {
          h->OnNotify(c, kNotifyLButton, kMouseDown, 0);
          break;
        }
      }
  }
  Texture* Draw() { return DrawRoot(root); }
  // Counts exact names, adding 1 for each match.
  int Sounds(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }

  BaseApp app;
  FakeHost host;
  // Null until SetUp reaches them.
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  GameTable* table = nullptr;
  std::vector<std::string> sounds;
};
