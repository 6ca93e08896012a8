// A headless root holding a GameFrame with a game that records what the frame
// tells it, started from a start block written for the test.
#pragma once

#include "app/game_app.h"
#include "engine/core/base_app.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_descriptor.h"
#include "engine/graphics/handle_pool.h"
#include "engine/ui/ui_root.h"
#include "engine/core/engine_module.h"
#include "engine/html/html_view.h"
#include "engine/movie/flash_show.h"
#include "engine/html/web_browser.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound.h"
#include "frame/emote_ui.h"
#include "frame/ui_rich_view.h"
#include "frame/ui_user_list.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "net/room_records.h"
#include "platform/headless.h"
#include "platform/shm.h"
#include "tests/support/channel_capture.h"
#include "tests/support/program_folder.h"
#include "tests/support/pump_messages.h"
#include "tests/support/start_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace frametest {

inline std::vector<std::string>& GameCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// Records every operation the frame calls as one line of text.
class RecordingGame : public GameBase {
 public:
  ~RecordingGame() override {
    // A game may still ask its host while it goes: the frame must be whole.
    GameHostInterface* host = GetHostInterface();
    GameCalls().push_back(std::string("destroyed host=") + (host ? std::to_string(host->GetSeatCount()) : "none"));
  }
  bool OnCreate(int, int) override {
    SetGameVersion(120090702);
    return true;
  }
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override {
    Note("game " + std::to_string(code) + " " + std::to_string(length));
  }
  void SetStartCountdown(uint8_t view, int seconds) override {
    Note("countdown " + std::to_string(view) + " " + std::to_string(seconds));
  }
  void OnClock(int id, int left) override { Note("clock " + std::to_string(id) + " " + std::to_string(left)); }
  bool OnReset() override {
    Note("reset");
    return resetAnswer;
  }
  bool QueryClose(bool mayAsk) override { return closeAnswer || !mayAsk; }
  void ResetRoundDisplay() override { Note("round"); }
  void OnAllUsersCleared() override { Note("cleared"); }
  void OnUserSit(UserRecord u, bool self) override { Note(std::string("sit ") + u.name + (self ? " self" : "")); }
  void OnUserLeave(UserRecord u, bool self) override { Note(std::string("leave ") + u.name + (self ? " self" : "")); }
  void OnUserUpdate(UserRecord u) override { Note(std::string("update ") + u.name + " " + std::to_string(u.wins)); }
  void OnUserStatus(UserRecord u) override { Note(std::string("status ") + u.name + " " + std::to_string(u.status)); }
  void ShowWebPage(std::string url, int kind) override { Note("web " + std::to_string(kind) + " " + url); }
  void EnableStart(bool on) override {
    Note(on ? "start on" : "start off");
    if (readyOnStart && on) GetHostInterface()->SendReady();
  }
  void ShowSettings() override { Note("settings"); }
  void OpenUrl(const char* url) override { Note(std::string("help ") + (url ? url : "")); }
  void Note(const std::string& s) { GameCalls().push_back(s); }

  bool resetAnswer = true;
  bool closeAnswer = true;
  bool readyOnStart = true;
};

// The reset answer of the next game the factory makes.
inline bool& NextGameResets() {
  static bool resets = true;
  return resets;
}

inline GameBase* MakeRecordingGame() {
  auto* game = new RecordingGame;
  game->resetAnswer = NextGameResets();
  return game;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& s) {
  return std::find(lines.begin(), lines.end(), s) != lines.end();
}

// Lets the program-wide assets and the sound module go at the end of the run.
class RoomAssetsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    ResetResourceManagerForTests();
    CloseAllPacks();
    SoundShutdown();
  }
};

// The generated assets (the room's pictures, sounds and data files), loaded
// once for the whole test program, with the sound module, so that the
// phrases' sounds load as sounds whichever test asks first.
inline bool LoadRoomAssets() {
  static bool loaded = false, ok = false;
  if (loaded) return ok;
  loaded = true;
  ::testing::AddGlobalTestEnvironment(new RoomAssetsEnvironment);
  if (!SoundInit(CARD_SOUND_MODULE, 44100)) return false;
  InstallGraphicsFileLoader();
  InitModuleInfo(nullptr);
  testsupport::UseOwnProgramFolder();
  EnsureGameRegistered();
  InstallMoviePlayer();                 // the phrase movies play in the table's movie control
  LoadFlashModule(nullptr);
  ResetResourceManagerForTests();
  if (!GetResourceManager()) return false;
  static GameApp app;
  ok = app.LoadGlobalResources() && GetResourceManager()->PendingCount() == 0;
  return ok;
}

// One line of the chat view, read back from its document.
struct ChatLine {
  uint32_t argb = 0;
  std::string text;     // unescaped
};
inline std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    static const std::pair<const char*, char> kRefs[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    bool done = false;
    for (auto& [ref, c] : kRefs)
      if (s.compare(i, std::strlen(ref), ref) == 0) {
        out.push_back(c);
        i += std::strlen(ref);
        done = true;
        break;
      }
    if (!done) out.push_back(s[i++]);
  }
  return out;
}
// Every "<FONT COLOR=...>text</FONT><BR>" after the page's own text.
inline std::vector<ChatLine> ChatLines(uiRichView* view) {
  std::vector<ChatLine> lines;
  if (!view || !view->Browser() || !view->Browser()->View()) return lines;
  std::string src = view->Browser()->View()->Document().Source();
  size_t pos = view->Page().size();
  const std::string open = "<FONT COLOR=\"#", close = "</FONT><BR>";
  while ((pos = src.find(open, pos)) != std::string::npos) {
    ChatLine l;
    l.argb = uint32_t(std::stoul(src.substr(pos + open.size(), 6), nullptr, 16));
    size_t start = pos + open.size() + 8;
    size_t end = src.find(close, start);
    if (end == std::string::npos) break;
    l.text = Unescape(src.substr(start, end - start));
    lines.push_back(l);
    pos = end + close.size();
  }
  return lines;
}

// One channel's lines while it lives: the engine's (where the frame logs) unless told.
class FrameLog : public ChannelCapture {
 public:
  explicit FrameLog(plat::LogChannel channel = plat::LogChannel::kEngine) : ChannelCapture(channel) {}
  bool Has(const std::string& s) const { return Count(s) > 0; }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : lines)
      if (l.find(s) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> lines;

 protected:
  void Take(int, const std::string& text) override { lines.push_back(text); }
};

// A player record's body: a user of the room who enters (action 0), leaves or changes.
inline proto::Bytes Player(uint8_t action, const char* name, int16_t seat, uint32_t idLow, bool self,
                           uint32_t kind = 0) {
  proto::PlayerRecord r;
  r.action = action;
  r.kind = kind;
  r.name = name;
  r.seat = seat;
  r.idLow = idLow;
  r.isSelf = self ? 1 : 0;
  r.wins = 3;
  r.status = 1;
  return proto::Encode(r);
}

inline void RegisterTestGame() {
  static GameDescriptor d = [] {
    GameDescriptor t;
    std::strcpy(t.title, "test");
    t.titleHeight = 25;
    t.columnWidth = 219;
    t.width = 1024;
    t.height = 768;
    t.adAreaHeight = 250;
    t.seatCount = 4;
    return t;
  }();
  static const GameTableFactory factories[1] = {MakeRecordingGame};
  RegisterGameDescriptor(&d, factories);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    if (GlobalHandlePools().texture.Capacity() == 0) { ASSERT_TRUE(InitHandlePools()); }
    ASSERT_TRUE(LoadRoomAssets());
    ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());   // no settings left by a person or a test
    setenv("CARD_LOG_DIR", ::testing::TempDir().c_str(), 1);
    InitLogSystem("frame_tests", false, false);
    plat::headless::SetTime(1000000);
    plat::headless::ClearMessageBoxes();
    RegisterTestGame();
    NextGameResets() = true;
    GameCalls().clear();
    block = "frame-test-" + std::to_string(getpid());
    root = new uiRoot(&app);
    window = root->Create("frame", 1024, 768, 0x161, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (root) root->Destroy();
    DestroyAllRoots();
    plat::shm::Remove(block.c_str());
    SetProcessCommandLine({});
    plat::Shutdown();
  }

  // Writes the start block and builds the frame on the root (a GameFrame, or
  // `made`: one of a subclass, not yet created); port "1" has no listener, so
  // the connection fails later unless a server is given.
  void StartFrame(const std::string& port = "1", GameFrame* made = nullptr) {
    ASSERT_NO_FATAL_FAILURE(WriteStartBlock(block, port));
    frame = made ? made : new GameFrame;
    ASSERT_TRUE(frame->CreateControl(0, 1024, 768));
    ASSERT_TRUE(root->AddChild(frame, 0, 0));
    game = static_cast<RecordingGame*>(frame->Game());
    ASSERT_NE(game, nullptr);
    GameCalls().clear();
  }

  // Pumps the queue; false once WM_QUIT was seen.
  bool Pump() { return PumpMessages(quit); }
  // One second of timers.
  void Second() {
    plat::headless::AdvanceTime(1000);
    Pump();
  }
  void Room(uint16_t code, const std::vector<uint8_t>& body) {
    frame->OnRoomMessage(code, body.data(), uint16_t(body.size()));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& l : ChatLines(frame->ChatView())) out.push_back(l.text);
    return out;
  }
  uint32_t LastLineColour() const {
    auto lines = ChatLines(frame->ChatView());
    return lines.empty() ? 0 : lines.back().argb | 0xFF000000u;
  }
  // The player list's status of a user, -1 without a row.
  int ListStatus(uint64_t id) const {
    PlayerListEntry* e = frame->PlayerList() ? frame->PlayerList()->Find(id) : nullptr;
    return e ? int(e->record.status) : -1;
  }

  BaseApp app;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  GameFrame* frame = nullptr;
  RecordingGame* game = nullptr;
  std::string block;
  bool quit = false;
};

}  // namespace frametest
