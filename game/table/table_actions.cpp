// What the own player can do at the table: the buttons, the card selection and
// its check, the hints, the own turn's preparation with its automatic pass, the
// dialogs' answers and the right-click shortcuts.
#include "game/table/game_table.h"

#include "engine/ui/ui_button.h"
#include "game/table/clock_ctrl.h"
#include "game/table/effects.h"
#include "game/table/panels.h"
#include "game/table/url_policy.h"
#include "net/room_records.h"
#include "platform/gbk.h"

#include <cstring>

// Nothing is handled before created_ is set, because the branches use the table's children. The
// code selects the branch and the sender the action; a sender that matches none is ignored.
LRESULT GameTable::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) {
  if (!sender || !created_) return 0;
  // OnVideoButton sees each click first, and a click it takes goes no further.
  if (code == kNotifyButtonClicked && OnVideoButton(sender)) return 0;
  if (code == kNotifyButtonClicked) {
    if (sender == m_pStartButton) StartRound();
    else if (sender == m_pOutButton) PlaySelected();
    else if (sender == m_pHintButton) NextHint();
    else if (sender == m_pPassButton) { Sound("game.snd_select"); Pass(); }
    else if (sender == m_pRoarButton) Roar();
    else if (sender == m_pNoRoarButton) DeclineRoar();
    else if (sender == m_pHistoryOpenButton) OpenHistory();
    else if (sender == m_pHistoryCloseButton) CloseHistory();
    else if (sender == m_pTrimButton) Trim();
    else if (sender == m_pTrusteeButton) TrusteeOn();
    else if (sender == m_pUntrusteeButton) TrusteeOff();
    else if (sender == m_pLastTrickButton) ShowLastTrick();
    else if (sender == m_pSortButton) ToggleSort();
    else if (sender == m_pSeeButton) RequestSeeCards();
    return 0;
  }
  if (code == kNotifyDialogResult) {
    if (sender == m_pExitDialog) {
      if (wp == 1) {
        SaveConfig();
        if (Host()) Host()->Quit();
      }
    } else if (sender == m_pSeeCardsDialog) {
      // lParam is the address of the dialog's own two values, so they are read here, before
      // another request can replace them.
      const uint32_t* ids = reinterpret_cast<const uint32_t*>(lp);
      uint32_t low = ids ? ids[0] : 0, high = ids ? ids[1] : 0;
      if (Host()) Host()->SetClock(kClockSeeAnswer, 0);
      if (wp == 1) {
        // A yes is sent only when there is an id to answer, while a no is sent even for 0, 0.
        if (low || high) SendSeeMessage(3, low, high);
      } else {
        SendSeeMessage(4, low, high);
      }
    } else if (sender == m_pSettingsDialog) {
      // The bits must match the order in which SettingsDialog packs them: 5 turns sound and flash
      // on and topmost off.
      m_bSound = wp & 1;
      m_bTopmost = (wp >> 1) & 1;
      m_bFlashWindow = (wp >> 2) & 1;
      EnableSound(m_bSound != 0);
      // An onlooker's choice is saved but does not change the window.
      if (!IsOnlooker()) SetTopmost(m_bTopmost != 0);
      SaveConfig();
    }
    return 0;
  }
  if (code == kNotifyLButton && sender == m_pAward && lp == 1) {
    if (m_bPrizeOn) OpenWebAddress(m_szPrizeUrl);
    return 0;
  }
  // The click sounds at any time, but the rest needs the own turn. A right click plays the
  // selection if the play button is enabled, and passes only when no card is selected, so an
  // unplayable selection never turns into a pass.
  if (sender == m_pHand[0] && (code == kNotifyCardSelection || code == kNotifyCardRightClick)) {
    Sound("game.snd_select");
    if (!OwnPlayTurnShows()) return 0;
    if (code == kNotifyCardSelection) {
      UpdateOutButton();
    } else if (m_pOutButton->IsButtonEnabled()) {
      PlaySelected();
    } else if (MayPass() && m_pHand[0]->GetSelectedCards(nullptr, nullptr) == 0) {
      Pass();
    }
    return 0;
  }
  if (code == kNotifyMoveQueueEmpty) {
    // The bomb chain runs in two parts: when its moves are done it is hidden and the swing starts.
    if (sender == m_pBombChainAnim) {
      m_pBombChainAnim->Show(false);
      table_effects::StartSwing(m_pSwingAnim, Width(), Height());
    } else if (sender == m_pPlaneAnim || sender == m_pRocketAnim || sender == m_pJiefengAnim) {
      sender->Show(false);
    }
    return 0;
  }
  if (code == kNotifyAnimationEnd) {
    for (GUI* e : {m_pSwingAnim, m_pChickAnim, m_p510kAnim, m_pDaoAnim, m_pHemaAnim, m_pBombAnim, m_pBomb2Anim})
      if (sender == e) sender->Show(false);
    // The second bomb picture starts when the first one ends; its own end only hides it.
    if (sender == m_pBombAnim) table_effects::StartCentred(m_pBomb2Anim, Width(), Height());
  }
  return 0;
}

void GameTable::OnRButton(int x, int y, int kind) {
  if (created_ && kind == kMouseDown) {
    m_pHand[0]->DeselectAll(true);
    // CheckSelection refuses an empty selection, so the button can go off without asking the
    // rules.
    if (m_pOutButton->IsVisible() && m_pOutButton->IsButtonEnabled()) m_pOutButton->Enable(0);
  }
  GUI::OnRButton(x, y, kind);
}

// ---- senders ------------------------------------------------------------------------------------------
bool GameTable::SendPlay(const uint8_t* body) { return SendGame(proto::PlayMsg::kCode, body, proto::PlayMsg::kSize); }

bool GameTable::SendSeeCards(const uint8_t* body) {
  return SendGame(proto::SeeCardsMsg::kCode, body, proto::SeeCardsMsg::kSize);
}

// Does not test MayPass itself: the shortcuts ask it first, and PrepareOwnTurn enables the pass
// button by it.
void GameTable::Pass() {
  proto::PlayMsg m;   // count 0, type 0 and an empty map: a pass
  m.seat = GetOwnSeat();
  SendPlay(proto::Encode(m).data());
}

// Serves the whole exchange about seeing cards: the onlooker's request with the own id, and the
// dialog's yes (3) or no (4) with the ids it was shown for.
void GameTable::SendSeeMessage(uint8_t kind, uint32_t low, uint32_t high) {
  proto::SeeCardsMsg m;
  m.kind = kind;
  m.idLow = low;
  m.idHigh = high;
  // The first 32 bytes of the own name, cut only where a character would be split.
  const char* own = GetOwnName();
  m.name.assign(own, plat::gbk::CutAtBoundary(own, std::strlen(own), proto::SeeCardsMsg::kNameSize));
  SendSeeCards(proto::Encode(m).data());
}


void GameTable::StartRound() {
  Sound("game.snd_select");
  if (m_pEndPanel->IsVisible()) m_pEndPanel->Show(false);
  // The old round is cleared before SendReady, so the reset cannot wipe out anything that the
  // ready message brings about.
  ResetRound();
  ResetTableUi();
  m_nStartCountdownView = 4;
  if (Host()) Host()->SendReady();
  m_pStartButton->Show(false);
}

// Fills ids, count, map and type from the selected cards and lets the rules judge them. Both the
// button's state and the play itself come through here, so they follow the same test. With no card
// selected it returns false with count 0 and type Invalid.
bool GameTable::CheckSelection(uint8_t ids[kMaxHand], int* count, JokerMap* map, PlayType* type) {
  std::memset(ids, 0, kMaxHand);
  *map = JokerMap{};   // all eight bytes: the map goes on the wire
  *count = m_pHand[0]->GetSelectedCards(nullptr, ids);
  *type = PlayType::Invalid;
  if (*count == 0) return false;
  uint8_t selected[kMaxHand];
  // The rules work on copies, so the caller's ids, which go on the wire, and the trick on the
  // table stay unchanged whatever CanPlay does with its input.
  std::memcpy(selected, ids, kMaxHand);
  // View 4 means there is no play to beat: the selection is judged as a lead, and the type of the
  // last play is cleared.
  if (m_nLastPlayView == 4) {
    m_nLastPlayType = 0;
    return m_Rules.CanPlay(nullptr, selected, PlayTypeFromWire(m_nLastPlayType), *type, true, map);
  }
  uint8_t last[kMaxHand];
  std::memcpy(last, m_CurrentTrick[m_nLastPlayView % 4], kMaxHand);
  return m_Rules.CanPlay(last, selected, PlayTypeFromWire(m_nLastPlayType), *type, false, map);
}

bool GameTable::OwnPlayTurnShows() const {
  return m_nPhase == 2 && m_pOutButton->IsVisible() && IsOwnTurn() && !IsOnlooker();
}

void GameTable::FollowSelection() {
  if (OwnPlayTurnShows()) UpdateOutButton();
}

void GameTable::UpdateOutButton() {
  uint8_t ids[kMaxHand];
  int n = 0;
  JokerMap map;
  PlayType type;
  m_pOutButton->Enable(CheckSelection(ids, &n, &map, &type) ? 1 : 0);
}

void GameTable::PlaySelected() {
  uint8_t ids[kMaxHand];
  int n = 0;
  JokerMap map;
  PlayType type;
  // Checked again when playing, because the rules also supply the type and joker map for the
  // message. If the check fails, nothing is sent and the button goes off.
  if (!CheckSelection(ids, &n, &map, &type) || n < 1) {
    m_pOutButton->Enable(0);
    return;
  }
  proto::PlayMsg m;
  m.seat = GetOwnSeat();
  m.count = uint8_t(n);
  m.type = int32_t(type);
  std::memcpy(m.cards.data(), ids, size_t(n));
  // The four pairs become eight bytes, joker first: pair 1 fills bytes 2 and 3.
  for (size_t i = 0; i < 4; ++i) {
    m.jokerMap[2 * i] = map.pair[i].joker;
    m.jokerMap[2 * i + 1] = map.pair[i].standsFor;
  }
  SendPlay(proto::Encode(m).data());
}

// Each press selects the next hint and goes round: with three hints the cursor runs 0, 1, 2 and
// back to 0. With no hints a press can pass instead.
void GameTable::NextHint() {
  if (!IsOwnTurn()) return;
  Sound("game.snd_select");
  size_t n = m_Hints.size();
  if (n > 0) {
    // The list may have become shorter since the last press, so an old cursor goes back to the
    // start.
    if (m_nHintCursor >= n) m_nHintCursor = 0;
    const HintRecord& h = m_Hints[m_nHintCursor];
    m_pHand[0]->SelectCards(h.faces, h.count);
    m_nHintCursor = uint8_t((m_nHintCursor + 1) % n);
    UpdateOutButton();
    return;
  }
  // Nothing beats the play on the table: pass.
  if (m_pOutButton->IsVisible() && MayPass()) {
    m_pHand[0]->DeselectAll(true);
    if (m_pOutButton->IsButtonEnabled()) m_pOutButton->Enable(0);
    Pass();
  }
}

// A pass (the pass button, the shortcuts) only against another seat's play,
// never while the own player leads (nothing stands, or its own play does): a
// lead must be played.
bool GameTable::MayPass() const { return m_nLastPlayView != 0 && m_nLastPlayView != 4; }

void GameTable::Roar() { AnswerRoar(1); }
void GameTable::DeclineRoar() { AnswerRoar(0); }

// The buttons go before the message is sent, so a second click cannot answer twice.
void GameTable::AnswerRoar(uint8_t roar) {
  Sound("game.snd_select");
  m_pRoarButton->Show(false);
  m_pNoRoarButton->Show(false);
  proto::RoarMsg m{GetOwnSeat(), roar};
  SendGame(proto::RoarMsg::kCode, proto::Encode(m).data(), proto::RoarMsg::kSize);
}

// Moves the selected cards in front of the others, keeping the order in which the hand returns
// each group. The faces are made anew from the ids, so nothing of the old selection is carried
// over.
void GameTable::Trim() {
  Sound("game.snd_select");
  CardFace sel[kMaxHand], rest[kMaxHand], all[kMaxHand];
  uint8_t ids[kMaxHand];
  int ns = m_pHand[0]->GetSelectedCards(sel, ids);
  // Overwrites the ids of the first call; only the two face arrays are used below.
  int nr = m_pHand[0]->GetUnselectedCards(rest, ids);
  int n = 0;
  for (int i = 0; i < ns; ++i) all[n++] = MakeCardFace(sel[i].id);
  for (int i = 0; i < nr && n < kMaxHand; ++i) all[n++] = MakeCardFace(rest[i].id);
  m_pHand[0]->SetCards(all, n, true);
  m_pHand[0]->SetSpacing(18, 40);
  LayoutSeat(Width(), Height(), 0);
  FollowSelection();   // every card came down
}

void GameTable::TrusteeOn() { SendTrustee(1); }
void GameTable::TrusteeOff() { SendTrustee(2); }

// Asks for state 1 (on) or 2 (off) and changes nothing locally. Onlookers, and anyone in phase 0,
// only hear the click.
void GameTable::SendTrustee(uint8_t state) {
  Sound("game.snd_select");
  if (IsOnlooker() || m_nPhase == 0) return;
  proto::TrusteeMsg m{GetOwnSeat(), state};
  SendGame(proto::TrusteeMsg::kCode, proto::Encode(m).data(), proto::TrusteeMsg::kSize);
}

// Puts the previous trick in place of the current one until EndLastTrickDisplay restores it. Empty
// slots are skipped and the cards packed together; a view without cards shows the pass sign.
void GameTable::ShowLastTrick() {
  Sound("game.snd_select");
  if (m_nPhase != 2) return;
  CardFace faces[4][kMaxHand];
  int counts[4] = {};
  for (int v = 0; v < 4; ++v)
    for (int i = 0; i < kMaxHand; ++i) {
      uint8_t id = m_PreviousTrick[v][i];
      if (id >= 1 && id <= 54) faces[v][counts[v]++] = MakeCardFace(id);
    }
  // Four empty views mean there is no earlier trick, so the table stays as it is.
  if (!counts[0] && !counts[1] && !counts[2] && !counts[3]) return;
  for (int v = 0; v < 4; ++v) {
    m_pPlayed[v]->Show(false);
    if (counts[v]) {
      m_pLastPlayed[v]->SetCards(faces[v], counts[v], true);
      m_pLastPlayed[v]->Show(true);
      m_pLastPlayed[v]->BringToTop();
    } else {
      m_pLastPassSign[v]->Show(true);
      m_pLastPassSign[v]->BringToTop();
    }
    LayoutSeat(Width(), Height(), v);
  }
  if (Host()) Host()->SetClock(kClockLastTrick, 2);
}

// Resets all four views alike, so it need not know which showed cards and which the pass sign.
void GameTable::EndLastTrickDisplay() {
  for (int v = 0; v < 4; ++v) {
    m_pLastPlayed[v]->Clear(true);
    m_pPlayed[v]->Show(true);
    m_pLastPassSign[v]->Show(false);
  }
}

void GameTable::ToggleSort() {
  Sound("game.snd_select");
  // m_nSortMode names the order now shown, so it changes only after the hand has been sorted.
  if (m_nSortMode != 0) {
    SortHand(0);
    m_nSortMode = 0;
  } else {
    SortByGroups();
    m_nSortMode = 1;
  }
  LayoutSeat(Width(), Height(), 0);
  FollowSelection();   // sorting lowers every card
}

void GameTable::RequestSeeCards() {
  Sound("game.snd_select");
  // Once m_bSeeAnswered is set, further requests stop; the settlement of the round clears it for
  // an onlooker.
  if (!IsOnlooker() || m_bSeeAnswered) return;
  SendSeeMessage(proto::SeeCardsMsg::kRequest, GetOwnIdLow(), GetOwnIdHigh());
}

// ---- the own turn ----------------------------------------------------------------------------------------
void GameTable::PrepareOwnTurn() {
  // With one or two cards left against a larger play, the pass goes out at once and no hints are
  // built: two cards against five pass, two against two do not. From three cards on, the rules
  // look for an answer.
  int inHand = m_pHand[0]->GetCount();
  if (inHand >= 1 && inHand <= 2 && m_nLastPlayView != 4 &&
      CardRules::CountCards(m_CurrentTrick[m_nLastPlayView % 4], kMaxHand) > inHand) {
    Sound("game.snd_select");
    Pass();
    return;
  }
  CardFace faces[kMaxHand];
  int n = m_pHand[0]->GetCards(faces);
  uint8_t ids[kMaxHand] = {};
  for (int i = 0; i < n; ++i) ids[i] = faces[i].id;
  // Must come before ChooseLead and FindHints: neither is given the hand, so they depend on the
  // groups built here.
  m_Rules.BuildHandGroups(ids);
  HintList list;
  if (m_nLastPlayView == 4) {
    m_Rules.ChooseLead(list);
  } else {
    uint8_t last[kMaxHand];
    std::memcpy(last, m_CurrentTrick[m_nLastPlayView % 4], kMaxHand);
    m_Rules.FindHints(last, PlayTypeFromWire(m_nLastPlayType), list);
  }
  m_Hints.clear();
  for (const GroupRecord& g : list) {
    // An empty group would be a hint that selects nothing and would keep NextHint from passing.
    if (g.cards.empty()) continue;
    HintRecord h;
    for (CardId id : g.cards)
      if (h.count < kMaxHand) h.faces[h.count++] = MakeCardFace(id);
    m_Hints.push_back(h);
  }
  m_pPassButton->Enable(MayPass() ? 1 : 0);
  ApplyTrusteeButtons(m_bOwnTrustee != 0);
  // Cards selected before the turn began may already form a play, so the button is checked at
  // once.
  UpdateOutButton();
}

void GameTable::SetTopmost(bool on) {
  if (Hwnd()) plat::SetTopmost(Hwnd(), on);
}

// True lets the window close now. False means the exit dialog is asking; its OK arrives in
// OnNotify, which saves and quits. The question comes only when mayAsk is set, the user is seated
// or ready, and a round is running.
bool GameTable::QueryClose(bool mayAsk) {
  uint8_t s = GetOwnStatus();
  if (mayAsk && (s == kStatusSeated || s == kStatusReady) && Host() && Host()->IsRoundRunning()) {
    m_pExitDialog->MoveTo((Width() - m_pExitDialog->Width()) / 2, (Height() - m_pExitDialog->Height()) / 2);
    m_pExitDialog->Show("游戏还没有结束，现在退出将会扣分\n你真的要退出吗？");
    return false;
  }
  SaveConfig();
  return true;
}

void GameTable::ShowSettings() {
  if (IsOnlooker() || !created_) return;
  m_pSettingsDialog->MoveTo((Width() - m_pSettingsDialog->Width()) / 2, (Height() - m_pSettingsDialog->Height()) / 2);
  m_pSettingsDialog->BringToTop();
  // The current values are handed over each time, so changes cancelled earlier do not reappear.
  m_pSettingsDialog->Show(m_bSound, m_bTopmost, m_bFlashWindow);
}

void GameTable::OpenUrl(const char* url) {
  if (url && *url) OpenWebAddress(url);
}
