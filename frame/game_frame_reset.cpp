// The room returned to its starting state, for a frame used again without
// being built anew, and the room's state as text, for comparing two frames.
#include "engine/graphics/scene_changes.h"
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "engine/html/html_view.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "frame/emote_ui.h"
#include "frame/game_frame.h"
#include "frame/ui_rich_view.h"
#include "frame/ui_user_list.h"
#include "platform/plat.h"

#include <cstring>

void GameFrame::ResetRoom() {
  SetHostInterface(this);
  ClaimProcessFrame();

  // Timers: the two countdowns, the login's bound and every clock the game started.
  if (plat::HWND w = Hwnd()) {
    plat::KillTimer(w, kAutoCloseTimer);
    plat::KillTimer(w, kLoginTimer);
    plat::KillTimer(w, kOnlookerTimer);
    for (const auto& [timerId, seconds] : m_Clocks) plat::KillTimer(w, uintptr_t(timerId));
  }
  m_Clocks.clear();

  // The session: no queued room message, the default key.
  uint16_t code = 0, length = 0;
  while (PeekPacket(&code, &length)) DropPacket();
  Cipher().SetDefaultKey();

  // The room as the constructor leaves it.
  m_TableRecord = TableRecord{};
  m_nSeatCount = m_nDescriptorSeatCount;
  m_pSeatUsers.assign(m_nSeatCount, UserRecord{});
  m_Users.clear();
  m_nSeatedCount = 0;
  m_bRoundRunning = 0;
  m_nOwnStatus = 0;
  m_nOwnSeat = 0;
  std::memset(m_szOwnName, 0, sizeof m_szOwnName);
  m_bEntered = false;
  m_nTableNumber = 0;
  m_nExtraValue = 1;
  m_nExtraFlag = 0;
  for (std::string& url : m_WebUrls) url.clear();
  m_nOwnListId = 0;
  m_nChatInterval = m_nEmoteInterval = 0;
  m_ChatGate = m_EmoteGate = FloodGate{true, NowSeconds()};
  m_nNextHeartbeat = 0;
  m_bHeartbeatDue = true;
  NoteTickChange();
  m_nAutoCloseCount = 10;
  m_nOnlookerCount = 3;
  m_DroppedLobbyLines.Restart();
  m_DroppedRoomLines.Restart();
  for (net::RepeatedLine* line : {&m_RefusedKeyLine, &m_RefusedSeatLine, &m_RefusedRoomTextLine}) line->Restart();
  m_nExitStatus = kExitClosed;
  m_bLeaveSent = false;
  m_bLobbyAnswered = false;
  m_LastPhraseSound.clear();
  m_nLastPhraseChannel = 0;

  // The room's controls as CreateControls leaves them.
  const std::string ad = ConfiguredAdAddress();
  if (m_AdAddress != ad) {
    m_AdAddress = ad;
    if (m_AdHost.GetHwnd()) m_AdHost.Load(m_AdAddress.c_str());
  }
  if (m_lpTextView) {
    m_lpTextView->Reload();
    // The words of the old lines would stay in the view's cache; a new view has none of them.
    if (WebBrowser* b = m_lpTextView->Browser(); b && b->View()) b->View()->Container().ForgetConvertedWords();
  }
  if (m_pPlayerList) {
    m_pPlayerList->Clear();
    m_pPlayerList->DropSpareEntries();
    m_pPlayerList->SetOwnId(0);
  }
  if (m_lpEmoteUI) {
    m_lpEmoteUI->SetStyle(0);
    m_lpEmoteUI->ClearHighlight();
  }
  // A played animation keeps its show: the control is made again.
  if (m_pJokeFlash && m_pGame && (m_pJokeFlash->ShowHandle() || m_pJokeFlash->IsPlayingMovie())) {
    m_pGame->RemoveChild(m_pJokeFlash, true);
    m_pJokeFlash = nullptr;
    CreateJokeFlash();
  }
  if (m_pGame) m_pGame->ResetFrameView();

  // The start's own step.
  ResetTable();
}

std::string GameFrame::RoomStateText() {
  std::string out;
  auto add = [&out](const char* name, uint64_t value) {
    out += name;
    out += '=';
    out += std::to_string(value);
    out += ' ';
  };
  auto addText = [&out](const char* name, const std::string& text) {
    out += name;
    out += "=[";
    out += text;
    out += "] ";
  };
  out.append(reinterpret_cast<const char*>(m_TableRecord.bytes), TableRecord::kSize);
  add("seats", m_nSeatCount);
  for (const UserRecord& u : m_pSeatUsers) out.append(reinterpret_cast<const char*>(&u), sizeof u);
  add("onlookers", m_Users.size());
  for (const UserRecord& u : m_Users) out.append(reinterpret_cast<const char*>(&u), sizeof u);
  add("seated", uint64_t(int64_t(m_nSeatedCount)));
  add("round", m_bRoundRunning);
  add("ownStatus", m_nOwnStatus);
  add("ownSeat", m_nOwnSeat);
  addText("ownName", std::string(m_szOwnName, strnlen(m_szOwnName, sizeof m_szOwnName)));
  add("entered", m_bEntered);
  add("table", m_nTableNumber);
  add("extraValue", m_nExtraValue);
  add("extraFlag", m_nExtraFlag);
  for (const std::string& url : m_WebUrls) addText("url", url);
  add("ownListId", m_nOwnListId);
  add("chatInterval", uint64_t(int64_t(m_nChatInterval)));
  add("emoteInterval", uint64_t(int64_t(m_nEmoteInterval)));
  add("chatGate", m_ChatGate.open);
  add("emoteGate", m_EmoteGate.open);
  add("chatReopen", m_ChatGate.reopen);
  add("emoteReopen", m_EmoteGate.reopen);
  add("nextHeartbeat", m_nNextHeartbeat);
  add("heartbeatDue", m_bHeartbeatDue);
  add("autoClose", uint64_t(int64_t(m_nAutoCloseCount)));
  add("onlookerCount", uint64_t(int64_t(m_nOnlookerCount)));
  add("exitStatus", uint64_t(int64_t(m_nExitStatus)));
  add("leaveSent", m_bLeaveSent);
  add("lobbyAnswered", m_bLobbyAnswered);
  for (const auto& [timerId, seconds] : m_Clocks) {
    add("clock", uint64_t(int64_t(timerId)));
    add("left", uint64_t(int64_t(seconds)));
  }
  addText("phraseSound", m_LastPhraseSound);
  add("phrasePlaying", m_nLastPhraseChannel != 0);   // the channel's number is the sound layer's
  addText("ad", m_AdAddress);
  add("startMaximized", m_bStartMaximized);
  add("version", m_nGameVersion);
  add("locked", m_bFrameLocked);

  // The session: what waits to be taken or sent, and the key (through what it makes of a fixed block).
  add("queued", QueuedCount());
  add("pendingOutput", PendingOutput());
  add("keyLength", Cipher().KeyLength());
  uint8_t block[16] = {}, iv[16] = {}, sealed[16] = {};
  Cipher().Encrypt(block, sealed, sizeof block, iv, 0);
  out.append(reinterpret_cast<const char*>(sealed), sizeof sealed);

  // The chat view's page, the player list's rows, the phrases' style.
  if (m_lpTextView && m_lpTextView->Browser() && m_lpTextView->Browser()->View()) {
    HtmlView* view = m_lpTextView->Browser()->View();
    addText("chat", view->Document().Source());
    add("chatScroll", uint64_t(int64_t(view->ScrollY())));
  }
  if (m_pPlayerList) {
    add("rows", m_pPlayerList->RowCount());
    add("listOwnId", m_pPlayerList->OwnId());
  }
  if (m_lpEmoteUI) {
    add("phraseStyle", uint64_t(int64_t(m_lpEmoteUI->Style())));
    add("phrasePage", uint64_t(int64_t(m_lpEmoteUI->Page())));
    add("phraseHighlight", m_lpEmoteUI->Highlighted() != nullptr);
  }
  if (m_pJokeFlash) {
    add("jokeShow", m_pJokeFlash->ShowHandle() != 0);
    add("jokePlaying", m_pJokeFlash->IsPlayingMovie());
  }
  if (m_pGame) {
    add("gameQueue", m_pGame->QueuedMessageCount());
    add("gameOwnStatus", m_pGame->GetOwnStatus());
    add("gameOwnSeat", m_pGame->GetOwnSeat());
    addText("gameOwnName", m_pGame->GetOwnName());
    add("gameOwnId", m_pGame->GetOwnId());
    add("gameOwnSex", m_pGame->GetOwnSex());
    out.append(reinterpret_cast<const char*>(m_pGame->GetTableRecord().bytes), TableRecord::kSize);
    const VideoLoginRecord& v = m_pGame->GetVideoLoginRecord();
    addText("video", v.server + ":" + std::to_string(v.port) + ":" + v.user + ":" + v.password + ":" +
                         std::to_string(v.room));
  }
  if (plat::HWND w = Hwnd()) addText("title", plat::GetWindowText(w));
  return out;
}
