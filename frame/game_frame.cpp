#include "frame/game_frame.h"

#include "engine/core/engine_log.h"
#include "engine/core/game_descriptor.h"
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
  size_t n = plat::gbk::CopyBounded(field, sizeof field, s.data(), s.size());
  return std::string(field, n);
}

}  // namespace

GameFrame* GetGameFrame() { return g_frame; }

bool ChatGoesToLog(const char* backend) { return backend && std::strcmp(backend, "headless") == 0; }

bool SendReadyRecord(const uint8_t* record) {
  return g_frame && record && g_frame->SendGameData(proto::kRoomReadyCode, record, proto::ReadyRecord::kSize);
}
bool SendEmoteRecord(const uint8_t* record) {
  return g_frame && record && g_frame->SendGameData(proto::kRoomEmoteCode, record, proto::EmoteMessage::kSize);
}
bool SendChatRecord(const uint8_t* record) {
  return g_frame && record && g_frame->SendGameData(proto::kRoomChatCode, record, proto::ChatRecord::kSize);
}


// ---- life ---------------------------------------------------------------------------

GameFrame::GameFrame() {
  g_frame = this;
  SetHostInterface(this);
  int seats = LiveGameDescriptor().seatCount;
  if (seats < 1 || seats > 255) seats = 4;
  descriptorSeatCount_ = uint8_t(seats);
  seatCount_ = descriptorSeatCount_;
  seatUsers_.assign(seatCount_, UserRecord{});
  font_ = CreateXFont("宋体", 13, 4, 0);
  uint64_t now = NowSeconds();
  chatReopen_ = emoteReopen_ = now;
}

GameFrame::~GameFrame() {
  // The game and every other child go first, while the frame they may call
  // is still whole; then nothing can reach the frame through the globals.
  // (As the base destructor would, without reaching the root, which may be
  // going itself.)
  std::deque<GUI*> children;
  children.swap(Props().children);
  for (GUI* c : children) {
    c->OnDetach(true);
    c->Props().parent = nullptr;
    delete c;
  }
  std::deque<GUI*> pending;
  pending.swap(Props().pendingDeletes);
  for (GUI* c : pending) delete c;
  game_ = nullptr;
  roomName_ = nullptr;
  logo_ = nullptr;
  delete adHost_;
  adHost_ = nullptr;
  if (config_) config_->Release();
  config_ = nullptr;
  if (GetHostInterface() == this) SetHostInterface(nullptr);
  if (g_frame == this) g_frame = nullptr;
  if (font_) FreeXFont(font_);
  font_ = 0;
  lobbyLink_.Unload();
}

bool GameFrame::CreateControl(int, int w, int h) { return GUI::Create("主游戏框架", w, h, nullptr, 0); }

int GameFrame::GetWindowWidth() const { return LiveGameDescriptor().width; }
int GameFrame::GetWindowHeight() const { return LiveGameDescriptor().height; }

bool GameFrame::AttachGame(GameBase* game) {
  if (!game || game_) return false;
  const GameDescriptor& d = LiveGameDescriptor();
  if (!game->IsCreated() && !game->Create("游戏", std::max(1, Width() - d.columnWidth),
                                          std::max(1, Height() - d.titleHeight))) {
    delete game;
    return false;
  }
  if (!AddChild(game, 0, d.titleHeight)) {
    delete game;
    return false;
  }
  game_ = game;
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

bool GameFrame::Update(float elapsed) {
  PollRoomMessages();
  uint64_t now = NowSeconds();
  if (entered_ && (heartbeatDue_ || now > nextHeartbeat_)) {
    heartbeatDue_ = false;
    nextHeartbeat_ = now + 60;
    SendHeartbeat();
  }
  if (now > emoteReopen_) emoteGate_ = true;
  if (now > chatReopen_) chatGate_ = true;
  if (game_) game_->DispatchOneMessage();
  return GUI::Update(elapsed);
}

LRESULT GameFrame::WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      OnAutoCloseTimer(wp);
      return GUI::WindowProc(msg, wp, lp);
    case WM_SESSION_CONNECTED: OnConnectResult(wp, lp); return 0;
    case WM_SESSION_PACKET: OnPacketMessage(wp, lp); return 0;
    case WM_SESSION_CLOSED: OnDisconnected(wp, lp); return 0;
    default: return GUI::WindowProc(msg, wp, lp);
  }
}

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

bool GameFrame::RequestClose() {
  RaiseWindow();
  if (IsAutoCloseRunning()) return true;
  if (!game_) return true;          // nothing to ask: the window may close
  if (!game_->QueryClose()) return false;
  SendLeave();
  return true;
}

void GameFrame::SendLeave() { ServerSession::SendLeave(EmptyRecord{}); }

void GameFrame::SendHeartbeat() {
  U16Record r;
  r.value = 1;
  ServerSession::SendHeartbeat(r);
}

bool GameFrame::AddChatLine(uint32_t argb, const char* text) {
  if (!text) return false;
  if (!*text) return true;
  // Players' chat stays out of the log file beside the program; the headless
  // test rig keeps the room's lines there for the tests that read them.
  if (ChatGoesToLog(plat::BackendName())) EngineLog(0, "chat: %s", text);
  if (textView_) {
    textView_->AppendText(text, argb);
    textView_->AppendBreak();
    textView_->ScrollToEnd();
  }
  return true;
}

void GameFrame::AddSystemLine(const char* text, int kind) {
  if (!text || !*text) return;
  AddChatLine(SystemLineColour(kind), text);
}

// ---- start -------------------------------------------------------------------------------

bool GameFrame::StartFromCommandLine() {
  const std::deque<std::string>& tokens = ProcessCommandLine();
  if (tokens.size() < 2) {
    EngineLog(1, "错误 : 命令行数据不完整!");
    return false;
  }
  if (!lobbyLink_.Load("../../Shared.dll") && !lobbyLink_.Load("Shared.dll")) {
    EngineLog(1, "错误 : 初始化动态数据失败!");
    return false;
  }
  if (!lobbyLink_.ReadRecord(tokens[1].c_str())) {
    EngineLog(0, "The start block %s cannot be read", plat::shm::IsValidName(tokens[1].c_str()) ? tokens[1].c_str()
                                                                                                 : "(bad name)");
    return false;
  }
  lobbyLink_.CopyRecordOut(&lobbyRecord_);
  if (!ResetTable()) {
    EngineLog(1, "错误 : 初始化游戏框架失败!");
    return false;
  }
  Init();
  Connect(Hwnd(), lobbyRecord_.host.c_str(), lobbyRecord_.port.c_str());
  return true;
}

// ---- lobby protocol ----------------------------------------------------------------------

void GameFrame::OnConnectResult(WPARAM wp, LPARAM) {
  if (wp == 1) {
    AddSystemLine("网络连接成功!", 2);
    SendHello();
    return;
  }
  AddSystemLine("网络连接失败!", 2);
  RaiseWindow();
  StartAutoClose();
}

void GameFrame::OnDisconnected(WPARAM, LPARAM) {
  AddSystemLine("[系统提示]网络连接断开!", 2);
  if (game_) {
    RaiseWindow();
    StartAutoClose();
  }
}

void GameFrame::StartAutoClose() {
  if (Hwnd()) SetTimer(Hwnd(), kAutoCloseTimer, 1000);
}

void GameFrame::OnPacketMessage(WPARAM wp, LPARAM lp) {
  uint16_t code = LOWORD(wp);
  uint16_t length = HIWORD(wp);     // bodies are at most 10236 bytes: the length is unsigned
  OnLobbyMessage(code, reinterpret_cast<const uint8_t*>(lp), length);
}

void GameFrame::OnLobbyMessage(uint16_t code, const uint8_t* data, int length) {
  if (!GetSocket()) return;
  if (length < 0 || (length > 0 && !data)) return;
  HandlePacketGuarded(code, [&] {
    ByteStream s = ByteStream::InitReader();
    s.Attach(const_cast<uint8_t*>(data), uint32_t(length));
    switch (code) {
      case kLobbyHello:
        SendAnswer(EmptyRecord{});
        break;
      case kLobbyKey: {
        KeyRecord key;
        ReadKeyRecord(s, &key);
        if (!SetSessionKey(key.key, key.length))
          EngineLog(0, "session key of %u bytes refused; the key stays", unsigned(key.length));
        U32Record v;
        v.value = gameVersion_;
        SendVersion(v);
        break;
      }
      case kLobbyLoginReply: {
        LoginReply reply;
        ReadLoginReply(s, &reply);
        if (reply.result >= 1 && reply.result <= 3) {
          AddSystemLine(Format("%s:%s", reply.notice.title, reply.notice.text), 1);
          AddSystemLine(Format("服务器当前版本:%d，你的游戏当前版本:%d", int(reply.serverVersion), int(gameVersion_)), 1);
        }
        if (reply.result == 0 || reply.result == 1) {
          EnterRoomRecord enter;
          enter.value = lobbyRecord_.value;
          enter.idHigh = lobbyRecord_.idHigh;
          enter.idLow = lobbyRecord_.idLow;
          std::memcpy(enter.enterText, lobbyRecord_.enterText, sizeof enter.enterText);
          SendEnterRoom(enter);
          if (reply.result == 0) {
            ownListId_ = MakeUserId(lobbyRecord_.idHigh, lobbyRecord_.idLow);
            if (playerList_) playerList_->SetOwnId(ownListId_);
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
        ReadCountedListsRecord(s, &lists);
        break;
      }
      case kLobbyNotice: {
        NoticeRecord notice;
        ReadNoticeMessage(s, &notice);
        if (game_) game_->ShowMessage(notice.title, notice.text);   // without a game: nothing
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
        QueuePacket(tunnel.code, tunnel.data, uint16_t(tunnel.length));   // refuses what outgrows an entry
        break;
      }
      default:
        break;
    }
  });
}

// ---- room messages -------------------------------------------------------------------------------

void GameFrame::PollRoomMessages() {
  uint16_t code = 0, length = 0;
  const uint8_t* data = PeekPacket(&code, &length);
  if (!data) return;
  if (code >= 1 && code <= proto::kLastRoomCode) {
    HandlePacketGuarded(code, [&] { OnRoomMessage(code, data, length); });
  } else if (code >= proto::kFirstGameCode) {
    PostToGame(code, data, length);
  }
  DropPacket();
}

void GameFrame::PostToGame(uint16_t code, const uint8_t* data, uint16_t length) {
  if (game_) game_->PostGameMessage(code, data, length);
}

void GameFrame::OnRoomMessage(uint16_t code, const uint8_t* data, uint16_t length) {
  using namespace proto;
  switch (code) {
    case kRoomVersionCode: {
      RoomVersion v;
      if (!RoomVersion::Read(data, length, v)) return;
      if (v.version != kRoomProtocolVersion)
        AddSystemLine(Format("警告:客户端于服务端版本不同，最新版本为%u", std::max(v.version, kRoomProtocolVersion)),
                      2);
      return;
    }
    case kRoomResetCode: {
      RoomReset r;
      if (!RoomReset::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      ResetTable();
      if (game_) game_->SetOwnSeat(r.seat);
      return;
    }
    case kRoomCountdownCode: {
      CountdownRecord r;
      if (!CountdownRecord::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      if (game_) game_->SetStartCountdown(SeatToView(r.seat), int(std::min<uint32_t>(r.seconds, INT32_MAX)));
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
      if (length != ::TableRecord::kSize) return;
      std::memcpy(tableRecord_.bytes, data, ::TableRecord::kSize);
      tableNumber_ = tableRecord_.TableNumber();
      roundRunning_ = tableRecord_.bytes[0];
      if (game_) game_->SetTableRecord(tableRecord_);
      return;
    }
    case kRoomReadyCode: {
      ReadyRecord r;
      if (!ReadyRecord::Read(data, length, r) || !SeatInTable(code, r.seat)) return;
      SetUserReady(r.seat);
      uint8_t ownStatus = game_ ? game_->GetOwnStatus() : uint8_t(ownStatus_);
      if (playerList_) playerList_->SetStatus(seatUsers_[r.seat].Id(), ownStatus == 3 ? 5 : 2);
      return;
    }
    case kRoomRoundStartCode: {
      FlagRecord f;
      if (!FlagRecord::Read(data, length, f)) return;
      roundRunning_ = f.flag != 0;
      for (uint8_t s = 0; s < seatCount_; ++s)
        if (seatUsers_[s].Occupied() && playerList_) playerList_->SetStatus(seatUsers_[s].Id(), 3);
      if (game_) game_->ResetRoundDisplay();
      return;
    }
    case kRoomRunningCode: {
      FlagRecord f;
      if (!FlagRecord::Read(data, length, f)) return;
      roundRunning_ = f.flag != 0;
      return;
    }
    case kRoomTextCode:
      OnRoomText(data, length);
      return;
    case kRoomEmoteCode: {
      EmoteMessage e;
      if (!EmoteMessage::Read(data, length, e)) return;
      if (e.seatPlus1 != 0 && !SeatInTable(code, e.seatPlus1 - 1)) return;
      OnPhraseMessage(e);
      return;
    }
    case kRoomFloodLimitsCode: {
      FloodLimitsRecord f;
      if (!FloodLimitsRecord::Read(data, length, f)) return;
      chatInterval_ = f.chatSeconds;
      emoteInterval_ = f.emoteSeconds;
      return;
    }
    case kRoomVideoLoginCode: {
      VideoLoginRecord v;
      if (!VideoLoginRecord::Read(data, length, v)) return;
      if (game_) game_->SetVideoLoginRecord(v);
      return;
    }
    case kRoomStartPermissionCode: {
      StartPermissionRecord p;
      if (!StartPermissionRecord::Read(data, length, p)) return;
      if ((p.flagA & 1) && (p.flagB & 1) && game_) game_->EnableStart(true);
      return;
    }
    case kRoomChatCode: {
      ChatRecord c;
      if (!ChatRecord::Read(data, length, c)) return;
      std::string line = FieldText<63>(c.name) + FieldText<254>(c.text);
      AddChatLine(c.colour, line.c_str());
      return;
    }
    case kRoomWebPageCode: {
      WebPageRecord w;
      if (!WebPageRecord::Read(data, length, w)) return;
      std::string url = FieldText<255>(w.url);
      if (game_) game_->ShowWebPage(url, int(w.kind));
      if (w.kind <= 3) webUrls_[w.kind] = url;
      UpdateWebButtons();
      return;
    }
    default:
      return;   // 6, 7, 8 and anything unknown
  }
}

bool GameFrame::SeatInTable(uint16_t code, int seat) const {
  if (seat >= 0 && seat < int(seatCount_)) return true;
  // The game would take such a seat as its own or draw at it: the message goes whole.
  EngineLog(0, "room message %u refused: seat %d outside the table of %u seats", unsigned(code), seat,
            unsigned(seatCount_));
  return false;
}

void GameFrame::OnRoomText(const uint8_t* data, uint16_t length) {
  // The one reader of the record: lengths past the body or over the fields
  // (50, 50 and 1023 bytes) refuse it whole.
  proto::RoomTextRecord r;
  if (!proto::RoomTextRecord::Read(data, length, r)) {
    EngineLog(0, "room message 12 refused: its lengths do not fit its fields or its body");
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
  u->seat = uint8_t(r.seat);
  u->member = r.member;
  u->sex = r.sex;
  u->value280 = r.value33;
  u->value284 = r.value25;
  u->scoreLow = uint32_t(uint64_t(r.score));
  u->wealthLow = uint32_t(uint64_t(r.wealth));
  u->value296 = r.value54;
  if (entering) u->zero300 = u->zero304 = 0;
  u->wins = r.wins;
  u->losses = r.losses;
  u->draws = r.draws;
  u->escapes = r.escapes;
  u->status = r.status;
}

void GameFrame::OnPlayerRecord(const proto::PlayerRecord& r) {
  const bool onlooker = r.kind == proto::PlayerRecord::kOnlooker;
  const bool inRange = r.seat >= 0 && r.seat < int(seatCount_);   // the whole 16-bit seat
  const bool isSelf = r.isSelf == 1;
  const uint64_t id = MakeUserId(r.idHigh, r.idLow);
  // The user's row takes the record and shows it; `create` adds a missing row.
  auto showInList = [&](bool create) {
    if (!playerList_) return;
    if (PlayerListEntry* e = playerList_->AddRow(id, create)) {
      e->SetRecord(r);
      playerList_->UpdateRow(id);
    }
  };
  switch (r.action) {
    case proto::PlayerRecord::kEnter: {
      entered_ = true;
      if (isSelf) {
        ownStatus_ = onlooker ? 3 : (r.ready ? 2 : 1);
        if (inRange) ownSeat_ = uint8_t(r.seat);   // never the low byte of a seat outside the table
        plat::gbk::CopyBounded(ownName_, 33, r.name.data(), r.name.size());
        if (game_) {
          game_->SetOwnStatus(uint8_t(ownStatus_));
          game_->SetOwnSeat(ownSeat_);
          game_->SetOwnName(ownName_);
          game_->SetOwnId(r.idLow, r.idHigh);
          game_->SetOwnSex(uint8_t(r.sex));
        }
        if (roomName_) {
          roomName_->MoveTo(115, 7);
          if (font_) roomName_->SetFont(font_);
          roomName_->SetText(Format("%s-第%d桌", lobbyRecord_.roomName.c_str(), int(tableNumber_)));
        }
        OnOwnEnterButtons(onlooker, r.sex);
      }
      UserRecord user;
      FillUser(&user, r, true);
      if (!onlooker) {
        ++seatedCount_;
        if (inRange) {
          seatUsers_[size_t(r.seat)] = user;
          if (game_) game_->OnUserSit(user, isSelf);
        }
      } else {
        AddUser(&user);
        if (game_) game_->OnUserSit(user, isSelf);
      }
      showInList(true);
      break;
    }
    case proto::PlayerRecord::kLeave: {
      if (!onlooker) {
        --seatedCount_;
        UserRecord user;
        FillUser(&user, r, true);
        if (game_) game_->OnUserLeave(user, isSelf);
        if (inRange) seatUsers_[size_t(r.seat)] = UserRecord{};
        AddSystemLine(Format("【系统提示】%s 退出了。", user.name), 1);
        if (inRange && game_ && uint8_t(r.seat) == game_->GetOwnSeat() && ownStatus_ == 3 && Hwnd())
          SetTimer(Hwnd(), kOnlookerTimer, 1000);
      } else {
        RemoveUser(r.idLow, r.idHigh);
      }
      if (playerList_) {
        if (PlayerListEntry* e = playerList_->AddRow(id, false)) e->SetRecord(r);
        playerList_->RemoveRow(id);
      }
      break;
    }
    case proto::PlayerRecord::kUpdate: {
      if (!onlooker && inRange) {
        FillUser(&seatUsers_[size_t(r.seat)], r, false);
        if (game_) game_->OnUserUpdate(seatUsers_[size_t(r.seat)]);
      }
      showInList(false);
      break;
    }
    case proto::PlayerRecord::kClearAll: {
      for (uint8_t s = 0; s < seatCount_; ++s) {
        if (!seatUsers_[s].Occupied()) continue;
        if (playerList_) {
          if (PlayerListEntry* e = playerList_->AddRow(seatUsers_[s].Id(), false)) e->SetRecord(r);
          playerList_->RemoveRow(seatUsers_[s].Id());
        }
        seatUsers_[s] = UserRecord{};
      }
      if (game_) game_->OnAllUsersCleared();
      break;
    }
    default:
      break;
  }
}

bool GameFrame::ResetTable() {
  tableRecord_ = TableRecord{};
  for (size_t s = 0; s < seatUsers_.size(); ++s) {
    uint8_t member = seatUsers_[s].member;
    seatUsers_[s] = UserRecord{};
    seatUsers_[s].member = member;
    seatUsers_[s].seat = uint8_t(s);
  }
  roundRunning_ = 0;
  if (game_) {
    game_->SetOwnStatus(uint8_t(ownStatus_));
    game_->SetOwnName(ownName_);
    game_->SetOwnSeat(ownSeat_);
    game_->SetOwnId(lobbyRecord_.idLow, lobbyRecord_.idHigh);
  }
  if (HWND w = Hwnd()) {
    plat::SetForegroundWindow(w);
    plat::SetWindowText(w, lobbyRecord_.title.c_str());
  }
  return game_ ? game_->OnReset() : true;
}

void GameFrame::SetUserReady(uint8_t seat) {
  if (seat >= seatCount_) return;
  seatUsers_[seat].status = 2;
  if (game_) game_->OnUserStatus(seatUsers_[seat]);
}

void GameFrame::AddUser(const UserRecord* user) {
  if (user) users_.push_back(*user);
}

void GameFrame::RemoveUser(uint32_t idLow, uint32_t idHigh) {
  for (auto it = users_.begin(); it != users_.end(); ++it) {
    if (it->idLow == idLow && it->idHigh == idHigh) {
      users_.erase(it);
      return;
    }
  }
}

// ---- seats and views -----------------------------------------------------------------------------

UserRecord* GameFrame::GetUser(uint8_t seat) {
  if (seat >= seatCount_ || seat >= seatUsers_.size()) return nullptr;
  return &seatUsers_[seat];
}

UserRecord* GameFrame::GetUserByView(uint8_t view) { return GetUser(ViewToSeat(view)); }

uint8_t GameFrame::SeatToView(uint8_t seat) { return SeatToViewOf(seat, game_ ? game_->GetOwnSeat() : 0, seatCount_); }

uint8_t GameFrame::ViewToSeat(uint8_t view) { return ViewToSeatOf(view, game_ ? game_->GetOwnSeat() : 0, seatCount_); }

void GameFrame::SetSeatCount(uint8_t n) {
  seatCount_ = (n >= 1 && n <= descriptorSeatCount_) ? n : descriptorSeatCount_;
}

// ---- host operations ------------------------------------------------------------------------------

bool GameFrame::SendReady() {
  uint8_t record[proto::ReadyRecord::kSize] = {};
  record[0] = game_ ? game_->GetOwnSeat() : 0;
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
  autoCloseCount_ = seconds;
  return Hwnd() && SetTimer(Hwnd(), kAutoCloseTimer, 1000) != 0;
}

bool GameFrame::SetClock(int id, int seconds) {
  int64_t timerId = int64_t(id) + kClockTimerBase;
  // Ids that would land on the frame's own timers (or outside the id range) are refused.
  if (timerId <= 0 || timerId > INT32_MAX || timerId == int64_t(kAutoCloseTimer) ||
      timerId == int64_t(kOnlookerTimer)) {
    EngineLog(0, "clock %d refused: its timer id is the frame's own", id);
    return false;
  }
  HWND w = Hwnd();
  if (w) KillTimer(w, uintptr_t(timerId));
  if (seconds == 0) {
    auto it = clocks_.find(int(timerId));
    if (it == clocks_.end()) return false;
    clocks_.erase(it);
    return true;
  }
  clocks_[int(timerId)] = seconds;
  if (w) SetTimer(w, uintptr_t(timerId), 1000);
  return true;
}

LRESULT GameFrame::OnAutoCloseTimer(uintptr_t timerId) {
  if (timerId == kAutoCloseTimer || timerId == kOnlookerTimer) {
    int& count = timerId == kAutoCloseTimer ? autoCloseCount_ : onlookerCount_;
    --count;
    if (count <= 0) PostQuitMessage(0);
    else AddSystemLine(Format("自动关闭倒计时,剩余%d秒", count), 1);
    return 0;
  }
  auto it = timerId <= uintptr_t(INT32_MAX) ? clocks_.find(int(timerId)) : clocks_.end();
  if (it == clocks_.end()) {
    if (Hwnd()) KillTimer(Hwnd(), timerId);
    return 0;
  }
  int left = --it->second;
  int clockId = int(timerId) - kClockTimerBase;
  if (left >= 0) {
    if (game_) game_->OnClock(clockId, left);
  } else {
    if (game_) game_->OnClock(clockId, 0);
    if (Hwnd()) KillTimer(Hwnd(), timerId);
  }
  return 0;
}


void GameFrame::CreateLogo(const char* image, int x, int y, int w, int h) {
  GUI* logo = new (std::nothrow) GUI;
  if (!logo || !logo->CreateFromTexture("LOGO", image, x, y, w, h, nullptr, 0) || !AddChild(logo, 0, 0)) {
    delete logo;
    EngineLog(0, "创建logo失败");
    return;
  }
  logo->SetActive(false);
  logo_ = logo;
}

void GameFrame::SetRoomNameColour(uint32_t argb) {
  if (roomName_) roomName_->SetColour(argb);
}
void GameFrame::SetRoomNameText(const char* text) {
  if (roomName_) roomName_->SetText(text);
}
void GameFrame::SetRoomNamePos(int x, int y) {
  if (roomName_) roomName_->MoveTo(x, y);
}
