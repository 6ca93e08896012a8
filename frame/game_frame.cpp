/*
 * Runs a room between a lobby server and one game object. StartFromCommandLine reads the start
 * block, prepares the table and connects; results and packets then arrive as window messages.
 * OnLobbyMessage handles the login and queues tunnelled packets. Each update takes at most one of
 * these: room codes change seats, users and lists here, while game codes move to the game's own
 * queue, which also gives up one message per update. Timers bound the login, count down to closing
 * and drive the game's clocks. The game may be absent, so calls to it are guarded by m_pGame.
 */
#include "frame/game_frame.h"

#include "engine/core/engine_log.h"
#include "engine/core/game_descriptor.h"
#include "engine/graphics/scene_changes.h"
#include "engine/graphics/painter.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_text_ctrl.h"
#include "engine/html/web_browser.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/core/engine_module.h"
#include "engine/resources/ini_file.h"
#include "frame/emote_ui.h"
#include "frame/txt_button.h"
#include "frame/ui_rich_view.h"
#include "frame/ui_title_bar.h"
#include "frame/ui_user_list.h"
#include "platform/gbk.h"
#include "platform/plat.h"
#include "platform/shm.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace plat;

GUI_CLASS_RECORD(GameFrame, GUI);

namespace {

GameFrame* g_frame = nullptr;

// A text read from a fixed wire field, cut to whole characters.
template <size_t N>
std::string FieldText(const std::string& s) {
  char field[N + 1];
  // The extra byte is for the terminator, so FieldText<63> yields at most 63 bytes.
  size_t n = plat::gbk::CopyBounded(field, sizeof field, s.data(), s.size());
  return std::string(field, n);
}

}  // namespace

GameFrame* GetGameFrame() { return g_frame; }

bool ChatGoesToLog(const char* backend) { return backend && std::strcmp(backend, "headless") == 0; }

bool SendReadyRecord(const uint8_t* record) {
  // The record comes without a length, so the caller must supply at least kSize bytes. The two
  // senders below ask the same for their own record sizes.
  return g_frame && record && g_frame->SendGameData(proto::kRoomReadyCode, record, proto::ReadyRecord::kSize);
}
bool SendEmoteRecord(const uint8_t* record) {
  return g_frame && record && g_frame->SendGameData(proto::kRoomEmoteCode, record, proto::EmoteMessage::kSize);
}
bool SendChatRecord(const uint8_t* record) {
  return g_frame && record && g_frame->SendGameData(proto::kRoomChatCode, record, proto::ChatRecord::kSize);
}


// ---- life ---------------------------------------------------------------------------

namespace {
// The counts of bursts of repeated lines are written when their second is
// over, on a timer of the process's frame (without one, by the next line or
// at close). The one timer serves every kind: it is set for the soonest count
// due, so a burst that starts later never puts off an earlier one's count.
void ArmRepeatedLinesTimer(HWND w) {
  if (!w) return;
  uint32_t ms = 0;
  // A count that is already due may give 0, which is raised to 1 millisecond. With no count
  // waiting, the timer is stopped.
  if (net::NextRepeatedLineDue(&ms)) SetTimer(w, kRepeatedLinesTimer, std::max<uint32_t>(ms, 1));
  else KillTimer(w, kRepeatedLinesTimer);
}
}  // namespace

GameFrame::GameFrame() {
  g_frame = this;
  // The callback looks at g_frame when it runs instead of capturing this frame, so it does nothing
  // once the destructor has cleared the global.
  net::SetRepeatedLineAlarm([] {
    if (g_frame) ArmRepeatedLinesTimer(g_frame->Hwnd());
  });
  SetHostInterface(this);
  int seats = LiveGameDescriptor().seatCount;
  // The count is stored in a uint8_t; 0 or 300 from the descriptor would not fit the table and
  // becomes 4.
  if (seats < 1 || seats > 255) seats = 4;
  m_nDescriptorSeatCount = uint8_t(seats);
  m_nSeatCount = m_nDescriptorSeatCount;
  // The seats are sized once, for the descriptor's count. SetSeatCount cannot go above that count,
  // so an index below m_nSeatCount stays inside this array.
  m_pSeatUsers.assign(m_nSeatCount, UserRecord{});
  m_hFont = CreateXFont("宋体", 13, 4, 0);
  uint64_t now = NowSeconds();
  m_ChatGate.reopen = m_EmoteGate.reopen = now;
}

GameFrame::~GameFrame() {
  // The game and every other child go first, while the frame they may call
  // is still whole; then nothing can reach the frame through the globals.
  // (As the base destructor would, without reaching the root, which may be
  // going itself.)
  GuiChildren children;
  // The list is swapped out first, so a child's destructor cannot change the one being walked. The
  // parent is cleared before the delete, so the child has no way back to a frame that is being
  // torn down.
  children.swap(Props().children);
  for (GUI* c : children) {
    c->OnDetach(true);
    c->Props().parent = nullptr;
    delete c;
  }
  GuiChildren pending;
  pending.swap(Props().pendingDeletes);
  for (GUI* c : pending) delete c;
  // The game and the logo were children and are already deleted, so their pointers are cleared,
  // not freed.
  m_pGame = nullptr;
  m_pRoomName = nullptr;
  m_pLogo = nullptr;
  if (m_pConfig) m_pConfig->Release();
  m_pConfig = nullptr;
  // The globals are cleared just when they still name this frame; another frame may have taken
  // them over, and its registration must survive.
  if (GetHostInterface() == this) SetHostInterface(nullptr);
  if (g_frame == this) g_frame = nullptr;
  if (m_hFont) FreeXFont(m_hFont);
  m_hFont = 0;
  m_LobbyLink.Unload();
}

void GameFrame::ClaimProcessFrame() { g_frame = this; }

bool GameFrame::CreateControl(int, int w, int h) { return GUI::Create("主游戏框架", w, h, nullptr, 0); }

int GameFrame::GetWindowWidth() const { return LiveGameDescriptor().width; }
int GameFrame::GetWindowHeight() const { return LiveGameDescriptor().height; }

bool GameFrame::AttachGame(GameBase* game) {
  // A refusal here leaves the object with the caller. Past this point a failure deletes it and a
  // success makes it the frame's child, so the caller must not delete it in either case.
  if (!game || m_pGame) return false;
  const GameDescriptor& d = LiveGameDescriptor();
  // The game gets what the side column and the title strip leave: a 1000 x 700 frame with a 200
  // pixel column and a 30 pixel title gives 800 x 670. The floor of 1 keeps a small frame from
  // asking for a zero or negative size.
  if (!game->IsCreated() && !game->Create("游戏", std::max(1, Width() - d.columnWidth),
                                          std::max(1, Height() - d.titleHeight))) {
    delete game;
    return false;
  }
  if (!AddChild(game, 0, d.titleHeight)) {
    delete game;
    return false;
  }
  m_pGame = game;
  return true;
}

bool GameFrame::Paint(int absX, int absY, int width, int height) {
  if (BoundType() != 0) return GUI::Paint(absX, absY, width, height);
  Painter* p = Device();
  if (!p) return true;
  RECT r{absX, absY, absX + width, absY + height};
  if (!SetPaintRect(&r, nullptr, false)) return true;
  // The room's own skin is drawn by its controls; beneath them a plain table
  // green with a darker title strip.
  const GameDescriptor& d = LiveGameDescriptor();
  p->FillRect(nullptr, absX, absY, width, height, 0xFF1E5A3Cu);
  p->FillRect(nullptr, absX, absY, width, d.titleHeight, 0xFF433D32u);
  return true;
}

bool GameFrame::Update(float) {
  AnswerForOwnUpdate();
  UpdateRoom();
  return true;
}

void GameFrame::UpdateRoom() {
  // Polling comes before the dispatch, so a game message taken from the room queue can reach an
  // idle game within the same update.
  PollRoomMessages();
  uint64_t now = NowSeconds();
  // The comparison is strict: a heartbeat sent at second 100 sets 160, and the next goes out at
  // 161. RoomQuietUntil adds 1 for this reason; the two must change together.
  if (m_bEntered && (m_bHeartbeatDue || now > m_nNextHeartbeat)) {
    m_bHeartbeatDue = false;
    m_nNextHeartbeat = now + 60;
    SendHeartbeat();
  }
  m_EmoteGate.OpenIfDue(now);
  m_ChatGate.OpenIfDue(now);
  if (m_pGame) m_pGame->DispatchOneMessage();
}

// The update has work while a room or game message waits, and at the start
// of the second in which the heartbeat is due or a closed gate reopens (the
// first second past the one it names); until then ticking the frame changes
// nothing.
int64_t GameFrame::RoomQuietUntil() const {
  // A waiting message needs the very next tick, because an update handles just one from each
  // queue.
  if (QueuedCount() != 0 || (m_pGame && m_pGame->QueuedMessageCount() != 0)) return kTickNow;
  uint64_t due = UINT64_MAX;   // the first whole second with work
  if (m_bEntered) due = m_bHeartbeatDue ? 0 : m_nNextHeartbeat + 1;
  due = std::min({due, m_EmoteGate.OpensAt(), m_ChatGate.OpensAt()});
  if (due <= NowSeconds()) return kTickNow;
  const int64_t freq = QueryPerformanceFrequency();
  if (freq <= 0) return kTickNow;
  // Comparing in seconds before multiplying keeps due * freq from overflowing. It also turns
  // UINT64_MAX, which means nothing is due, into kQuietForever.
  return due >= uint64_t(kQuietForever / freq) ? kQuietForever : int64_t(due) * freq;
}

LRESULT GameFrame::WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kRepeatedLinesTimer) {
        OnRepeatedLinesTimer();
        return 0;
      }
      // Unlike the repeated-lines timer above, these timers also go on to the base class. An id
      // that is not the login bound is left to OnAutoCloseTimer, which sorts the countdowns from
      // the game's clocks.
      if (wp == kLoginTimer) OnLoginBound();
      else OnAutoCloseTimer(wp);
      return GUI::WindowProc(msg, wp, lp);
    case WM_SESSION_CONNECTED: OnConnectResult(wp, lp); return 0;
    case WM_SESSION_PACKET: OnPacketMessage(wp, lp); return 0;
    case WM_SESSION_CLOSED: OnDisconnected(wp, lp); return 0;
    default: return GUI::WindowProc(msg, wp, lp);
  }
}

void GameFrame::OnRepeatedLinesTimer() {
  net::WriteDueRepeatedLines();
  ArmRepeatedLinesTimer(Hwnd());
}

// Whole seconds of the performance counter, not the time of day, so the value suits differences
// and due times alone. It is 0 when the counter or its frequency gives nothing usable.
uint64_t GameFrame::NowSeconds() const {
  int64_t freq = QueryPerformanceFrequency();
  int64_t count = QueryPerformanceCounter();
  return freq > 0 && count > 0 ? uint64_t(count / freq) : 0;
}

void GameFrame::RaiseWindow() {
  HWND w = Hwnd();
  if (!w) return;
  plat::ShowWindow(w, SW_RESTORE);
  plat::SetForegroundWindow(w);
}

// ---- closing -----------------------------------------------------------------------

bool GameFrame::RequestClose(bool mayAsk) {
  if (mayAsk) {
    RaiseWindow();
    // With a countdown to closing already running, the game is not asked again.
    if (IsAutoCloseRunning()) return true;
  }
  if (!m_pGame) return true;          // nothing to ask: the window may close
  if (!m_pGame->QueryClose(mayAsk)) return false;
  // The flag keeps a repeated close request from sending a second leave.
  if (!m_bLeaveSent) SendLeave();
  return true;
}

void GameFrame::SendLeave() {
  // OnDisconnected reads this flag: a link that closes after the leave is neither a failed connect
  // nor a lost link for the exit status.
  m_bLeaveSent = true;
  ServerSession::SendLeave(EmptyRecord{});
}

void GameFrame::SendHeartbeat() {
  U16Record r;
  r.value = 1;
  ServerSession::SendHeartbeat(r);
}

bool GameFrame::AddChatLine(uint32_t argb, const char* text) {
  if (!text) return false;
  // An empty text counts as success but adds no line; just a null text returns false.
  if (!*text) return true;
  // Players' chat stays out of the log file beside the program; the headless
  // test rig keeps the room's lines there for the tests that read them.
  if (ChatGoesToLog(plat::BackendName())) EngineLog(0, "chat: %s", text);
  if (m_lpTextView) {
    m_lpTextView->AppendText(text, argb);
    m_lpTextView->AppendBreak();
    m_lpTextView->ScrollToEnd();
  }
  return true;
}

void GameFrame::AddSystemLine(const char* text, int kind) {
  if (!text || !*text) return;
  AddChatLine(SystemLineColour(kind), text);
}

// ---- start -------------------------------------------------------------------------------

// Each failure is also noted for the person at the terminal (NoteStartFailure),
// with whether the arguments were wrong: the program's status says which.
bool GameFrame::StartFromCommandLine() {
  // An empty note first, so a failure left from an earlier start is not reported for this one.
  NoteStartFailure({});
  const std::deque<std::string>& tokens = ProcessCommandLine();
  // Token 1 must name the start block, so at least two tokens are needed.
  if (tokens.size() < 2) {
    EngineLog(1, "错误 : 命令行数据不完整!");
    NoteStartFailure({true, "no start block was named"});
    return false;
  }
  if (!m_LobbyLink.Load("../../Shared.dll") && !m_LobbyLink.Load("Shared.dll")) {
    EngineLog(1, "错误 : 初始化动态数据失败!");
    NoteStartFailure({false, "the start block cannot be looked at"});
    return false;
  }
  std::string problem;
  if (!m_LobbyLink.ReadRecord(tokens[1].c_str(), &problem)) {
    // A name that fails the check is replaced in the log, so odd bytes from the command line are
    // not written there.
    EngineLog(0, "The start block %s cannot be read", plat::shm::IsValidName(tokens[1].c_str()) ? tokens[1].c_str()
                                                                                                 : "(bad name)");
    NoteStartFailure({true, problem});
    return false;
  }
  // The copy must come before ResetTable, which takes the own id and the window title from
  // m_LobbyRecord.
  m_LobbyLink.CopyRecordOut(&m_LobbyRecord);
  if (!ResetTable()) {
    EngineLog(1, "错误 : 初始化游戏框架失败!");
    NoteStartFailure({false, "the game refused the start record"});
    return false;
  }
  Init();
  Connect(Hwnd(), m_LobbyRecord.host.c_str(), m_LobbyRecord.port.c_str());
  // The bound covers the connect and the wait for the first lobby packet together. A successful
  // connect does not stop it; OnLobbyAnswer does.
  if (Hwnd()) SetTimer(Hwnd(), kLoginTimer, kLoginBoundMs);
  return true;
}

// ---- lobby protocol ----------------------------------------------------------------------

void GameFrame::OnConnectResult(WPARAM wp, LPARAM) {
  if (wp == 1) {
    AddSystemLine("网络连接成功!", 2);
    SendHello();
    return;
  }
  ConnectFailed();
}

void GameFrame::ConnectFailed() {
  // Stopping the bound first keeps OnLoginBound from reporting the same failed start a second
  // time.
  EndLoginBound();
  m_nExitStatus = kExitNoConnection;
  AddSystemLine("网络连接失败!", 2);
  RaiseWindow();
  StartAutoClose();
}

// A peer that accepted the connection but never answered as a lobby server
// (another service's port, a web server, noise) would keep the client waiting
// for ever. The link is closed from this side (no lost-link line follows) and
// the start ends as a failed connect; nothing is resent.
void GameFrame::OnLoginBound() {
  EngineLog(0, "No lobby packet within %u seconds: the peer does not answer as a lobby server",
            unsigned(kLoginBoundMs / 1000));
  Close();
  ConnectFailed();
}

// The first well-formed lobby packet: the peer speaks the protocol, and from
// here on the login goes as the server leads it, however long it takes.
void GameFrame::OnLobbyAnswer() {
  if (m_bLobbyAnswered) return;
  m_bLobbyAnswered = true;
  EndLoginBound();
}

void GameFrame::EndLoginBound() {
  if (Hwnd()) KillTimer(Hwnd(), kLoginTimer);
}

void GameFrame::OnDisconnected(WPARAM, LPARAM) {
  // A peer that hangs up before a lobby packet (a web server's error page)
  // was never a lobby server: the connect failed.
  if (!m_bLobbyAnswered && !m_bLeaveSent) {
    EngineLog(0, "The peer closed the link before it answered as a lobby server");
    ConnectFailed();
    return;
  }
  EndLoginBound();
  // After our own leave the status stays as it was, since the closed link was expected.
  if (!m_bLeaveSent) m_nExitStatus = kExitLinkLost;
  AddSystemLine("[系统提示]网络连接断开!", 2);
  // Without a game there is no countdown; the room just shows the line.
  if (m_pGame) {
    RaiseWindow();
    StartAutoClose();
  }
}

void GameFrame::StartAutoClose() {
  if (Hwnd()) SetTimer(Hwnd(), kAutoCloseTimer, 1000);
}

void GameFrame::OnPacketMessage(WPARAM wp, LPARAM lp) {
  // Code and length share one parameter: 0x00100005 is code 5 with a body of 16 bytes.
  uint16_t code = LOWORD(wp);
  uint16_t length = HIWORD(wp);     // bodies are at most 10236 bytes: the length is unsigned
  OnLobbyMessage(code, reinterpret_cast<const uint8_t*>(lp), length);
}

void GameFrame::OnLobbyMessage(uint16_t code, const uint8_t* data, int length) {
  // A packet message handled after the link is gone is dropped, since its answer could not be
  // sent.
  if (!GetSocket()) return;
  if (length < 0 || (length > 0 && !data)) return;
  bool lobbyCode = true;   // a code of the lobby protocol (not one it ignores)
  const bool read = HandlePacketGuarded(m_DroppedLobbyLines, code, [&] {
    ByteStream s = ByteStream::InitReader();
    s.Attach(const_cast<uint8_t*>(data), uint32_t(length));
    switch (code) {
      case kLobbyHello:
        SendAnswer(EmptyRecord{});
        break;
      case kLobbyKey: {
        KeyRecord key;
        ReadKeyRecord(s, &key);
        // A refused key does not end the login: the refusal is logged and the version still goes
        // out.
        if (!SetSessionKey(key.key, key.length))
          m_RefusedKeyLine.Log("session key of %u bytes refused; the key stays", unsigned(key.length));
        U32Record v;
        v.value = m_nGameVersion;
        SendVersion(v);
        break;
      }
      case kLobbyLoginReply: {
        LoginReply reply;
        ReadLoginReply(s, &reply);
        // Result 0 enters the room silently, 1 shows the notice and both versions and enters as
        // well, while 2 and 3 show them and stop there. Just result 0 sets the own id in the
        // player list.
        if (reply.result >= 1 && reply.result <= 3) {
          AddSystemLine(Format("%s:%s", reply.notice.title, reply.notice.text), 1);
          AddSystemLine(Format("服务器当前版本:%d，你的游戏当前版本:%d", int(reply.serverVersion), int(m_nGameVersion)), 1);
        }
        if (reply.result == 0 || reply.result == 1) {
          EnterRoomRecord enter;
          enter.value = m_LobbyRecord.value;
          enter.idHigh = m_LobbyRecord.idHigh;
          enter.idLow = m_LobbyRecord.idLow;
          std::memcpy(enter.enterText, m_LobbyRecord.enterText, sizeof enter.enterText);
          SendEnterRoom(enter);
          if (reply.result == 0) {
            m_nOwnListId = MakeUserId(m_LobbyRecord.idHigh, m_LobbyRecord.idLow);
            if (m_pPlayerList) m_pPlayerList->SetOwnId(m_nOwnListId);
          }
        }
        break;
      }
      case kLobbyLoginError: {
        EmptyRecord e;
        ReadEmptyRecord(s, &e);
        if (e.value != 0) AddSystemLine(Format("登陆错误,代码:%d", int(e.value)), 1);
        break;
      }
      case kLobbyCountedLists: {
        CountedListsRecord lists;
        // The lists are read and not used further; a body that reads well still counts as a lobby
        // answer.
        ReadCountedListsRecord(s, &lists);
        break;
      }
      case kLobbyNotice: {
        NoticeRecord notice;
        ReadNoticeMessage(s, &notice);
        if (m_pGame) m_pGame->ShowMessage(notice.title, notice.text);   // without a game: nothing
        break;
      }
      case kLobbyText: {
        TextRecord text;
        ReadTextRecord(s, &text);
        AddSystemLine(text.text, 1);
        break;
      }
      case kLobbyTunnelIn: {
        TunnelRecord tunnel;
        ReadTunnelRecord(s, &tunnel);
        // Refuses what outgrows an entry; the update has a message to read.
        if (QueuePacket(tunnel.code, tunnel.data, uint16_t(tunnel.length))) NoteTickChange();
        break;
      }
      default:
        lobbyCode = false;
        break;
    }
  });
  // Both conditions are needed, so an unknown code or a body that fails to read does not end the
  // login bound.
  if (read && lobbyCode) OnLobbyAnswer();
}

// ---- room messages -------------------------------------------------------------------------------

void GameFrame::PollRoomMessages() {
  uint16_t code = 0, length = 0;
  // The data is used in place until DropPacket, so a handler that needs it longer must copy it, as
  // PostGameMessage does.
  const uint8_t* data = PeekPacket(&code, &length);
  if (!data) return;
  if (code >= 1 && code <= proto::kLastRoomCode) {
    HandlePacketGuarded(m_DroppedRoomLines, code, [&] { OnRoomMessage(code, data, length); });
  } else if (code >= proto::kFirstGameCode) {
    PostToGame(code, data, length);
  }
  // The packet goes whatever became of it, so one with a refused body or an unassigned code cannot
  // hold up those behind it.
  DropPacket();
}

void GameFrame::PostToGame(uint16_t code, const uint8_t* data, uint16_t length) {
  if (m_pGame) m_pGame->PostGameMessage(code, data, length);
}

void GameFrame::OnRoomMessage(uint16_t code, const uint8_t* data, uint16_t length) {
  using namespace proto;
  switch (code) {
    case kRoomVersionCode: {
      RoomVersion v;
      if (!RoomVersion::Read(data, length, v)) return;
      // A difference in either direction warns, and the line names the higher number: 3 against 5
      // shows 5.
      if (v.version != kRoomProtocolVersion)
        AddSystemLine(Format("警告:客户端于服务端版本不同，最新版本为%u", std::max(v.version, kRoomProtocolVersion)),
                      2);
      return;
    }
    case kRoomResetCode: {
      RoomReset r;
      if (!RoomReset::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      // The order matters: ResetTable hands the game m_nOwnSeat, and the seat from this message
      // then replaces it.
      ResetTable();
      if (m_pGame) m_pGame->SetOwnSeat(r.seat);
      return;
    }
    case kRoomCountdownCode: {
      CountdownRecord r;
      if (!CountdownRecord::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      // The wire value is unsigned; the cap keeps a number above INT32_MAX from turning negative
      // as an int.
      if (m_pGame) m_pGame->SetStartCountdown(SeatToView(r.seat), int(std::min<uint32_t>(r.seconds, INT32_MAX)));
      return;
    }
    case kRoomPlayerCode: {
      PlayerRecord r;
      if (!PlayerRecord::Read(data, length, r)) return;
      OnPlayerRecord(r);
      OnSeatsCleared();
      return;
    }
    case kRoomTableCode: {
      // The bytes are copied raw, so just the exact size is accepted. Byte 0 serves as the running
      // flag.
      if (length != ::TableRecord::kSize) return;
      std::memcpy(m_TableRecord.bytes, data, ::TableRecord::kSize);
      m_nTableNumber = m_TableRecord.TableNumber();
      m_bRoundRunning = m_TableRecord.bytes[0];
      if (m_pGame) m_pGame->SetTableRecord(m_TableRecord);
      return;
    }
    case kRoomReadyCode: {
      ReadyRecord r;
      if (!ReadyRecord::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      SetUserReady(r.seat);
      // The game's view of the own status wins over the frame's. When it is 3, an onlooker, the
      // ready user's row gets 5 instead of 2.
      uint8_t ownStatus = m_pGame ? m_pGame->GetOwnStatus() : uint8_t(m_nOwnStatus);
      if (m_pPlayerList) m_pPlayerList->SetStatus(m_pSeatUsers[r.seat].Id(), ownStatus == 3 ? 5 : 2);
      return;
    }
    case kRoomRoundStartCode: {
      FlagRecord f;
      if (!FlagRecord::Read(data, length, f)) return;
      m_bRoundRunning = f.flag != 0;
      for (uint8_t s = 0; s < m_nSeatCount; ++s)
        if (m_pSeatUsers[s].Occupied() && m_pPlayerList) m_pPlayerList->SetStatus(m_pSeatUsers[s].Id(), 3);
      if (m_pGame) m_pGame->ResetRoundDisplay();
      return;
    }
    case kRoomRunningCode: {
      FlagRecord f;
      if (!FlagRecord::Read(data, length, f)) return;
      m_bRoundRunning = f.flag != 0;
      return;
    }
    case kRoomTextCode:
      OnRoomText(data, length);
      return;
    case kRoomEmoteCode: {
      EmoteMessage e;
      if (!EmoteMessage::Read(data, length, e)) return;
      // The seat travels one higher, so seat 3 arrives as 4. A 0 names no seat and skips the range
      // check.
      if (e.seatPlus1 != 0 && !SeatInTable(code, e.seatPlus1 - 1)) return;
      OnPhraseMessage(e);
      return;
    }
    case kRoomFloodLimitsCode: {
      FloodLimitsRecord f;
      if (!FloodLimitsRecord::Read(data, length, f)) return;
      m_nChatInterval = f.chatSeconds;
      m_nEmoteInterval = f.emoteSeconds;
      return;
    }
    case kRoomVideoLoginCode: {
      VideoLoginRecord v;
      if (!VideoLoginRecord::Read(data, length, v)) return;
      if (m_pGame) m_pGame->SetVideoLoginRecord(v);
      return;
    }
    case kRoomStartPermissionCode: {
      StartPermissionRecord p;
      if (!StartPermissionRecord::Read(data, length, p)) return;
      // Both low bits must be set: 3 and 1 pass, 2 and 1 do not. The message can switch the start
      // on here but not off.
      if ((p.flagA & 1) && (p.flagB & 1) && m_pGame) m_pGame->EnableStart(true);
      return;
    }
    case kRoomChatCode: {
      ChatRecord c;
      if (!ChatRecord::Read(data, length, c)) return;
      // Name and text are joined as they are, with no separator added.
      std::string line = FieldText<63>(c.name) + FieldText<254>(c.text);
      AddChatLine(c.colour, line.c_str());
      return;
    }
    case kRoomWebPageCode: {
      WebPageRecord w;
      if (!WebPageRecord::Read(data, length, w)) return;
      std::string url = FieldText<255>(w.url);
      if (m_pGame) m_pGame->ShowWebPage(url, int(w.kind));
      // The test guards the array index. A higher kind still reaches the game but is not kept for
      // the buttons.
      if (w.kind <= 3) m_WebUrls[w.kind] = url;
      UpdateWebButtons();
      return;
    }
    default:
      return;   // 6, 7, 8 and anything unknown
  }
}

bool GameFrame::SeatInTable(uint16_t code, int seat) {
  // The seat is compared as an int before it is narrowed, so 256 is refused and does not pass as
  // seat 0.
  if (seat >= 0 && seat < int(m_nSeatCount)) return true;
  // The game would take such a seat as its own or draw at it: the message goes whole.
  m_RefusedSeatLine.Log("room message %u refused: seat %d outside the table of %u seats", unsigned(code), seat,
                        unsigned(m_nSeatCount));
  return false;
}

void GameFrame::OnRoomText(const uint8_t* data, uint16_t length) {
  // The one reader of the record: lengths past the body or over the fields
  // (50, 50 and 1023 bytes) refuse it whole.
  proto::RoomTextRecord r;
  if (!proto::RoomTextRecord::Read(data, length, r)) {
    m_RefusedRoomTextLine.Log("room message 12 refused: its lengths do not fit its fields or its body");
    return;
  }
  const uint8_t kind = r.kind, highlight = r.highlight;
  char nameField[51], textField[1024];
  plat::gbk::CopyBounded(nameField, sizeof nameField, r.name.data(), r.name.size());
  plat::gbk::CopyBounded(textField, sizeof textField, r.text.data(), r.text.size());
  TextBuffer line;
  if (kind == 1) {
    FormatText(line, "%s\n", textField);
    AddSystemLine(line, 1);
  } else if (kind == 2) {
    FormatText(line, "%s说道:%s", nameField, textField);
    // The highlight flag changes just the colour kind of the spoken line.
    AddSystemLine(line, highlight ? 6 : 5);
  } else {
    FormatText(line, "%s\n", textField);
    AddSystemLine(line, 0);
  }
}

void GameFrame::FillUser(UserRecord* u, const proto::PlayerRecord& r, bool entering) const {
  plat::gbk::CopyBounded(u->name, sizeof u->name, r.name.data(), r.name.size());
  u->idLow = r.idLow;
  u->idHigh = r.idHigh;
  // Just the low byte is kept: seat 256 would read as 0 here. Callers therefore test the range on
  // r.seat, not on the filled record.
  u->seat = uint8_t(r.seat);
  u->member = r.member;
  u->sex = r.sex;
  u->value280 = r.value33;
  u->value284 = r.value25;
  u->scoreLow = uint32_t(uint64_t(r.score));
  u->wealthLow = uint32_t(uint64_t(r.wealth));
  u->value296 = r.value54;
  // An update leaves these two fields as they stand, which matters because it fills the stored
  // seat in place.
  if (entering) u->zero300 = u->zero304 = 0;
  u->wins = r.wins;
  u->losses = r.losses;
  u->draws = r.draws;
  u->escapes = r.escapes;
  u->status = r.status;
}

void GameFrame::OnPlayerRecord(const proto::PlayerRecord& r) {
  const bool onlooker = r.kind == proto::PlayerRecord::kOnlooker;
  const bool inRange = r.seat >= 0 && r.seat < int(m_nSeatCount);   // the whole 16-bit seat
  const bool isSelf = r.isSelf == 1;
  const uint64_t id = MakeUserId(r.idHigh, r.idLow);
  // The user's row takes the record and shows it; `create` adds a missing row.
  auto showInList = [&](bool create) {
    if (!m_pPlayerList) return;
    // For an update create is false, so a user without a row does not get one.
    if (PlayerListEntry* e = m_pPlayerList->AddRow(id, create)) {
      e->SetRecord(r);
      m_pPlayerList->UpdateRow(id);
    }
  };
  switch (r.action) {
    case proto::PlayerRecord::kEnter: {
      m_bEntered = true;
      // The flag set above gives a quiet frame new work, so its tick time has to be worked out
      // again.
      NoteTickChange();   // the heartbeats begin
      if (isSelf) {
        // The same numbers as GetOwnStatus: 3 onlooker, 2 ready, 1 seated.
        m_nOwnStatus = onlooker ? 3 : (r.ready ? 2 : 1);
        if (inRange) m_nOwnSeat = uint8_t(r.seat);   // never the low byte of a seat outside the table
        plat::gbk::CopyBounded(m_szOwnName, 33, r.name.data(), r.name.size());
        if (m_pGame) {
          m_pGame->SetOwnStatus(uint8_t(m_nOwnStatus));
          m_pGame->SetOwnSeat(m_nOwnSeat);
          m_pGame->SetOwnName(m_szOwnName);
          m_pGame->SetOwnId(r.idLow, r.idHigh);
          m_pGame->SetOwnSex(uint8_t(r.sex));
        }
        if (m_pRoomName) {
          m_pRoomName->MoveTo(115, 7);
          if (m_hFont) m_pRoomName->SetFont(m_hFont);
          m_pRoomName->SetText(Format("%s-第%d桌", m_LobbyRecord.roomName.c_str(), int(m_nTableNumber)));
        }
        OnOwnEnterButtons(onlooker, r.sex);
      }
      UserRecord user;
      FillUser(&user, r, true);
      if (!onlooker) {
        // A seated player outside the table is counted but neither stored nor passed to the game;
        // kLeave lowers the count by the same rule, so the two balance.
        ++m_nSeatedCount;
        if (inRange) {
          m_pSeatUsers[size_t(r.seat)] = user;
          if (m_pGame) m_pGame->OnUserSit(user, isSelf);
        }
      } else {
        AddUser(&user);
        if (m_pGame) m_pGame->OnUserSit(user, isSelf);
      }
      showInList(true);
      break;
    }
    case proto::PlayerRecord::kLeave: {
      if (!onlooker) {
        --m_nSeatedCount;
        UserRecord user;
        FillUser(&user, r, true);
        // The game hears of the leave before the seat is cleared, so GetUser still finds the
        // player during the call.
        if (m_pGame) m_pGame->OnUserLeave(user, isSelf);
        if (inRange) m_pSeatUsers[size_t(r.seat)] = UserRecord{};
        AddSystemLine(Format("【系统提示】%s 退出了。", user.name), 1);
        // For an onlooker the game's own seat is the one being watched. When its player leaves,
        // the countdown to closing begins.
        if (inRange && m_pGame && uint8_t(r.seat) == m_pGame->GetOwnSeat() && m_nOwnStatus == 3 && Hwnd())
          SetTimer(Hwnd(), kOnlookerTimer, 1000);
      } else {
        RemoveUser(r.idLow, r.idHigh);
      }
      if (m_pPlayerList) {
        // The row takes the final record before it is removed; a missing row is not created for
        // that.
        if (PlayerListEntry* e = m_pPlayerList->AddRow(id, false)) e->SetRecord(r);
        m_pPlayerList->RemoveRow(id);
      }
      break;
    }
    case proto::PlayerRecord::kUpdate: {
      if (!onlooker && inRange) {
        FillUser(&m_pSeatUsers[size_t(r.seat)], r, false);
        if (m_pGame) m_pGame->OnUserUpdate(m_pSeatUsers[size_t(r.seat)]);
      }
      showInList(false);
      break;
    }
    case proto::PlayerRecord::kClearAll: {
      for (uint8_t s = 0; s < m_nSeatCount; ++s) {
        // Empty seats are skipped, so no lookup is made for a blank id.
        if (!m_pSeatUsers[s].Occupied()) continue;
        if (m_pPlayerList) {
          if (PlayerListEntry* e = m_pPlayerList->AddRow(m_pSeatUsers[s].Id(), false)) e->SetRecord(r);
          m_pPlayerList->RemoveRow(m_pSeatUsers[s].Id());
        }
        m_pSeatUsers[s] = UserRecord{};
      }
      if (m_pGame) m_pGame->OnAllUsersCleared();
      break;
    }
    default:
      break;
  }
}

bool GameFrame::ResetTable() {
  m_TableRecord = TableRecord{};
  for (size_t s = 0; s < m_pSeatUsers.size(); ++s) {
    // The member value survives the reset, and the seat number is written again because a blank
    // record does not carry it.
    uint8_t member = m_pSeatUsers[s].member;
    m_pSeatUsers[s] = UserRecord{};
    m_pSeatUsers[s].member = member;
    m_pSeatUsers[s].seat = uint8_t(s);
  }
  m_bRoundRunning = 0;
  if (m_pGame) {
    // The own user is given again before OnReset runs, so the game resets with these values in
    // place.
    m_pGame->SetOwnStatus(uint8_t(m_nOwnStatus));
    m_pGame->SetOwnName(m_szOwnName);
    m_pGame->SetOwnSeat(m_nOwnSeat);
    m_pGame->SetOwnId(m_LobbyRecord.idLow, m_LobbyRecord.idHigh);
  }
  if (HWND w = Hwnd()) {
    plat::SetForegroundWindow(w);
    plat::SetWindowText(w, m_LobbyRecord.title.c_str());
  }
  // StartFromCommandLine treats false as a failed start; without a game there is nobody to refuse.
  return m_pGame ? m_pGame->OnReset() : true;
}

void GameFrame::SetUserReady(uint8_t seat) {
  if (seat >= m_nSeatCount) return;
  m_pSeatUsers[seat].status = 2;
  if (m_pGame) m_pGame->OnUserStatus(m_pSeatUsers[seat]);
}

void GameFrame::AddUser(const UserRecord* user) {
  if (user) m_Users.push_back(*user);
}

void GameFrame::RemoveUser(uint32_t idLow, uint32_t idHigh) {
  // Removes the first match and returns at once, as the erase makes the iterator invalid. An id
  // that is not found changes nothing.
  for (auto it = m_Users.begin(); it != m_Users.end(); ++it) {
    if (it->idLow == idLow && it->idHigh == idHigh) {
      m_Users.erase(it);
      return;
    }
  }
}

// ---- seats and views -----------------------------------------------------------------------------

UserRecord* GameFrame::GetUser(uint8_t seat) {
  if (seat >= m_nSeatCount || seat >= m_pSeatUsers.size()) return nullptr;
  return &m_pSeatUsers[seat];
}

UserRecord* GameFrame::GetUserByView(uint8_t view) { return GetUser(ViewToSeat(view)); }

// Without a game the own seat counts as 0 in both conversions.
uint8_t GameFrame::SeatToView(uint8_t seat) { return SeatToViewOf(seat, m_pGame ? m_pGame->GetOwnSeat() : 0, m_nSeatCount); }

uint8_t GameFrame::ViewToSeat(uint8_t view) { return ViewToSeatOf(view, m_pGame ? m_pGame->GetOwnSeat() : 0, m_nSeatCount); }

void GameFrame::SetSeatCount(uint8_t n) {
  // A count of 0 or one above the descriptor's falls back to the descriptor's: with 4 there, 3 is
  // taken and 5 becomes 4.
  m_nSeatCount = (n >= 1 && n <= m_nDescriptorSeatCount) ? n : m_nDescriptorSeatCount;
}

// ---- host operations ------------------------------------------------------------------------------

bool GameFrame::SendReady() {
  uint8_t record[proto::ReadyRecord::kSize] = {};
  record[0] = m_pGame ? m_pGame->GetOwnSeat() : 0;
  return SendGameData(proto::kRoomReadyCode, record, sizeof record);
}

bool GameFrame::SendGameData(uint16_t code, const void* data, uint16_t length) {
  return SendTunnel(code, data, int(length));
}

void GameFrame::Quit() {
  SendLeave();
  PostQuitMessage(0);
}

bool GameFrame::QuitLater(int seconds) {
  SendLeave();
  // The leave has already gone out; just the closing waits. Without a window no timer can run and
  // the result is false.
  m_nAutoCloseCount = seconds;
  return Hwnd() && SetTimer(Hwnd(), kAutoCloseTimer, 1000) != 0;
}

bool GameFrame::SetClock(int id, int seconds) {
  // The sum is made in 64 bits, so a large id cannot overflow before the range check below.
  int64_t timerId = int64_t(id) + kClockTimerBase;
  // Ids that would land on the frame's own timers (or outside the id range) are refused.
  if (timerId <= 0 || timerId > INT32_MAX || timerId == int64_t(kAutoCloseTimer) ||
      timerId == int64_t(kLoginTimer) || timerId == int64_t(kOnlookerTimer)) {
    EngineLog(0, "clock %d refused: its timer id is the frame's own", id);
    return false;
  }
  HWND w = Hwnd();
  if (w) KillTimer(w, uintptr_t(timerId));
  // Zero seconds stops a clock, and the result tells whether there was one. Other values start it
  // or set it afresh.
  if (seconds == 0) {
    auto it = m_Clocks.find(int(timerId));
    if (it == m_Clocks.end()) return false;
    m_Clocks.erase(it);
    return true;
  }
  m_Clocks[int(timerId)] = seconds;
  if (w) SetTimer(w, uintptr_t(timerId), 1000);
  return true;
}

LRESULT GameFrame::OnAutoCloseTimer(uintptr_t timerId) {
  if (timerId == kAutoCloseTimer || timerId == kOnlookerTimer) {
    int& count = timerId == kAutoCloseTimer ? m_nAutoCloseCount : m_nOnlookerCount;
    // A count of 3 shows the lines for 2 and 1 on the first two ticks and quits on the third.
    --count;
    if (count <= 0) PostQuitMessage(0);
    else AddSystemLine(Format("自动关闭倒计时,剩余%d秒", count), 1);
    return 0;
  }
  // The range check comes before the cast, so a large timer id cannot be cut down to that of a
  // real clock. An id with no clock has its timer stopped.
  auto it = timerId <= uintptr_t(INT32_MAX) ? m_Clocks.find(int(timerId)) : m_Clocks.end();
  if (it == m_Clocks.end()) {
    if (Hwnd()) KillTimer(Hwnd(), timerId);
    return 0;
  }
  // A clock set to 3 reports 2, 1 and 0; the fourth tick reports 0 again and stops the timer. The
  // value is copied because the game may call SetClock from OnClock and erase the entry.
  int left = --it->second;
  int clockId = int(timerId) - kClockTimerBase;
  if (left >= 0) {
    if (m_pGame) m_pGame->OnClock(clockId, left);
  } else {
    if (m_pGame) m_pGame->OnClock(clockId, 0);
    if (Hwnd()) KillTimer(Hwnd(), timerId);
  }
  return 0;
}


void GameFrame::CreateLogo(const char* image, int x, int y, int w, int h) {
  GUI* logo = new (std::nothrow) GUI;
  // The logo is not the frame's child until AddChild succeeds, so a failure before that deletes it
  // here.
  if (!logo || !logo->CreateFromTexture("LOGO", image, x, y, w, h, nullptr, 0) || !AddChild(logo, 0, 0)) {
    delete logo;
    EngineLog(0, "创建logo失败");
    return;
  }
  logo->SetActive(false);
  m_pLogo = logo;
}

void GameFrame::SetRoomNameColour(uint32_t argb) {
  // The colour, text and position calls do nothing while there is no room name control, and the
  // values are not kept for later.
  if (m_pRoomName) m_pRoomName->SetColour(argb);
}
void GameFrame::SetRoomNameText(const char* text) {
  if (m_pRoomName) m_pRoomName->SetText(text);
}
void GameFrame::SetRoomNamePos(int x, int y) {
  if (m_pRoomName) m_pRoomName->MoveTo(x, y);
}
