// The table's round state: resets, the users taking and leaving seats, the
// button sets that follow from the state, and sorting the own hand.
#include "game/table/game_table.h"

#include "engine/graphics/scene_changes.h"
#include "engine/core/engine_module.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "platform/gbk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A name into a seat's 32-byte name field: its first 32 bytes, cut after a
// whole character, the rest zero. A name that fills the field has no
// terminator in it; its readers take at most 32 bytes.
void CopyNameField(char (&field)[32], const char* name, size_t len) {
  // Clearing comes first, so name must not point into field. With 31 single-byte characters
  // followed by a two-byte one, the cut falls at 31 and the last byte stays zero.
  std::memset(field, 0, sizeof field);
  size_t n = plat::gbk::WholeLength(name, strnlen(name, std::min(len, sizeof field)));
  std::memcpy(field, name, n);
}

}  // namespace

// Touches state only, no controls, so it also works before the table is created. Views run from 0
// to 3, so 4 stands for no view, as -1 does for no partner seat.
void GameTable::ResetRound() {
  m_nLastPlayView = 4;
  m_nPartnerSeat = -1;
  m_nTurnSeat = m_nBankerSeat = m_nPartnerCard = m_nFirstOut = m_nSecondOut = m_nShowCardsView = 0;
  m_nPhase = 0;
  m_bOwnTrustee = 0;
  m_nLastPlayType = 0;
  std::memset(m_CurrentTrick, 0, sizeof m_CurrentTrick);
  std::memset(m_PreviousTrick, 0, sizeof m_PreviousTrick);
  std::memset(m_ShownCards, 0, sizeof m_ShownCards);
}

// Brings the controls back to an empty table but reads m_bOwnTrustee and the phase to do so, which
// is why OnUserSit calls ResetRound first.
void GameTable::ResetTableUi() {
  if (!created_) return;
  for (GUI* c : {static_cast<GUI*>(m_pOutButton), static_cast<GUI*>(m_pPassButton), static_cast<GUI*>(m_pHintButton),
                 static_cast<GUI*>(m_pRoarButton), static_cast<GUI*>(m_pNoRoarButton), m_pBankerSign, m_pPartnerSign,
                 static_cast<GUI*>(m_pClock), static_cast<GUI*>(m_pBigCard)})
    c->Show(false);
  for (SmallCardRow* r : m_pSmallCards) r->Show(false);
  m_pGameInfo->SetNumber2(0);
  m_pGameInfo->SetNumber3(0);
  // Has to follow the hiding above, since it may show buttons again. After ResetRound the phase is
  // 0 and trustee is off, so it changes nothing and the turn buttons stay hidden.
  ApplyTrusteeButtons(m_bOwnTrustee != 0);
  for (int v = 0; v < 4; ++v) {
    m_pSeatInfo[v]->SetCardCount(0);
    m_pSeatInfo[v]->SetScore(0);
    for (GUI* s : {m_pRoarSign[v], m_pPassSign[v], m_pLastPassSign[v], m_pTrusteeSign[v], m_pAlarm[v]}) s->Show(false);
    for (HandCtrl* h : {m_pHand[v], m_pPlayed[v], m_pLastPlayed[v], m_pRemaining[v]}) h->Clear(true);
    m_pPlayed[v]->Show(true);   // a last-trick display cut short by the reset hid it
  }
  m_pFirstOutSign->Show(false);
  m_pSecondOutSign->Show(false);
  // The award panel fades out from where it stands.
  if (m_pAward->IsVisible()) m_pAward->Play(0, 1, 1, 0, m_pAward->X() + 20, m_pAward->Y(), 10);
}

// The state is reset even before creation; only the controls wait for created_.
void GameTable::ResetRoundDisplay() {
  std::memset(m_CurrentTrick, 0, sizeof m_CurrentTrick);
  m_nLastPlayView = 4;
  if (created_)
    for (GUI* s : m_pStartSign) s->Show(false);
  // Goes to zero together with the start signs, because OnUserSit raises it for each user who sits
  // down with status 2.
  m_nReadyCount = 0;
  // Stake modes 0 to 2 serve directly as layout numbers: number 2 alone, number 3 alone, or both.
  // A higher mode keeps the present layout.
  if (created_ && m_nStakeMode <= 2) m_pGameInfo->SetLayout(int(m_nStakeMode));
}

void GameTable::ClearSeatNames() {
  if (!created_) return;
  for (uiTextCtrl* t : m_pSeatName) t->SetText("");
}

// The source may be a full 32-byte field without terminator, so a terminated copy is made. The
// name is placed after the text is set. v is not checked and must be 0 to 3.
void GameTable::SetSeatNameText(int v, const char* text) {
  char copy[33];
  plat::gbk::CopyBounded(copy, sizeof copy, text, 32);
  m_pSeatName[v]->SetText(copy);
  PlaceSeatName(v);
}

// strnlen stops at the field's end when the name fills all 32 bytes.
std::string GameTable::SeatNameText(int v) const {
  return std::string(m_szSeatNames[v], strnlen(m_szSeatNames[v], sizeof m_szSeatNames[v]));
}

void GameTable::RefreshHistory() { m_pHistoryBox->Refresh(m_szSeatNames, m_nLastResult, m_nTotalResult); }

// Takes over name, voice, picture and video buttons for the seat's view. Another user with status
// 5 gets none of these, but the seat is still laid out and the history refreshed.
void GameTable::OnUserSit(UserRecord user, bool isSelf) {
  if (!created_) return;
  int v = ViewOfSeat(user.seat);
  if (isSelf) {
    // State before controls: ResetTableUi derives the buttons from what ResetRound leaves.
    // ApplyStatusButtons comes after both and picks the set for a player or an onlooker.
    ResetRound();
    ResetTableUi();
    CopyNameField(m_szSeatNames[v], user.name, sizeof user.name);
    std::memcpy(m_szRoundNames[v], m_szSeatNames[v], 32);
    SetSeatNameText(v, m_szSeatNames[v]);
    ApplyStatusButtons(GetOwnStatus());
  } else if (user.status != 5) {
    // Only other users are renamed, so the own name stays readable. The number is the view, not
    // the seat: view 2 becomes "玩家2".
    if (m_bNamesHidden) {
      char hidden[32];
      std::snprintf(hidden, sizeof hidden, "玩家%d", v);
      CopyNameField(m_szSeatNames[v], hidden, sizeof hidden);
    } else {
      CopyNameField(m_szSeatNames[v], user.name, sizeof user.name);
    }
    std::memcpy(m_szRoundNames[v], m_szSeatNames[v], 32);
    SetSeatNameText(v, m_szSeatNames[v]);
  }
  LayoutSeat(Width(), Height(), v);
  if (user.status != 5) {
    // Voice and picture use the same test and so agree: sex 0 draws its frame from RandomInt(4,
    // 7), any other value from RandomInt(0, 3).
    m_bMaleVoice[v] = user.sex == 0 ? 0 : 1;
    int frame = user.sex == 0 ? int(RandomInt(4, 7)) : int(RandomInt(0, 3));
    m_pSexShow[v]->SetFrame(frame, true, false);
    m_pSexShow[v]->Show(true);
    // A new user's buttons work until its own video says otherwise, whatever
    // the seat's previous user had.
    m_pVideoOffButton[v]->Show(false);
    KeepSeatVideoButtons(v);
  }
  m_bVideoConnectWanted = true;      // ConnectVideo, once the seats' video ids are read
  NoteTickChange();
  if (user.status == 2) {
    m_pStartSign[v]->Show(true);
    ++m_nReadyCount;
  }
  RefreshHistory();
}

void GameTable::OnUserLeave(UserRecord user, bool) {
  if (!created_) return;
  int v = ViewOfSeat(user.seat);
  // All four names are saved before the leaver's is erased, so m_szRoundNames still has it. The
  // history refresh follows the erasing and shows the seat without a name.
  std::memcpy(m_szRoundNames, m_szSeatNames, sizeof m_szRoundNames);
  std::memset(m_szSeatNames[v], 0, 32);
  RefreshHistory();
  m_pSeatName[v]->SetText("");
  m_pStartSign[v]->Show(false);
  m_bMaleVoice[v] = 0;
  m_pSexShow[v]->Show(false);
  // An empty seat has no video buttons; the next user to sit there gets them.
  m_pVideoButton[v]->Show(false);
  m_pVideoOffButton[v]->Show(false);
}

void GameTable::OnUserStatus(UserRecord user) {
  if (!created_) return;
  int v = ViewOfSeat(user.seat);
  if (user.status == 2) m_pStartSign[v]->Show(true);
  // Any status change of the view being counted down stops the countdown, not just status 2. The
  // view then goes to 4, so a later status does not stop it twice.
  if (m_nStartCountdownView == v) {
    if (Host()) Host()->SetClock(kClockStart, 0);
    m_pClock->Show(false);
    m_nStartCountdownView = 4;
    m_nReadyCount = 0;
  }
}

// Passing false leaves the button as it is.
void GameTable::EnableStart(bool enable) {
  if (enable && created_) {
    m_pStartButton->Show(true);
    m_pStartButton->BringToTop();
  }
}

// Does not test created_, so the caller must. Trim, sort and trustee buttons belong to players and
// the see button to onlookers; the last-trick button is for both.
void GameTable::ApplyStatusButtons(uint8_t status) {
  bool onlooker = status == kStatusOnlooker;
  m_pTrimButton->Show(!onlooker);
  m_pSortButton->Show(!onlooker);
  m_pTrusteeButton->Show(!onlooker);
  m_pUntrusteeButton->Show(false);
  m_pLastTrickButton->Show(true);
  m_pSeeButton->Show(onlooker);
}

// Onlookers return at once, which keeps the set chosen by ApplyStatusButtons. With trustee on,
// only the button to end it remains. With it off, phase 1 offers the roar pair and phase 2 out,
// pass and hint, each only on the own turn; other phases change nothing.
void GameTable::ApplyTrusteeButtons(bool on) {
  if (IsOnlooker() || !created_) return;
  if (on) {
    m_pUntrusteeButton->Show(true);
    for (GUI* b : {m_pTrusteeButton, m_pOutButton, m_pHintButton, m_pPassButton, m_pRoarButton, m_pNoRoarButton})
      b->Show(false);
    return;
  }
  bool own = IsOwnTurn();
  if (m_nPhase == 1) {
    m_pTrusteeButton->Show(true);
    for (GUI* b : {m_pUntrusteeButton, m_pOutButton, m_pPassButton, m_pHintButton}) b->Show(false);
    m_pRoarButton->Show(own);
    m_pNoRoarButton->Show(own);
  } else if (m_nPhase == 2) {
    m_pTrusteeButton->Show(true);
    for (GUI* b : {m_pUntrusteeButton, m_pRoarButton, m_pNoRoarButton}) b->Show(false);
    m_pOutButton->Show(own);
    m_pPassButton->Show(own);
    m_pHintButton->Show(own);
  }
}

// ---- sorting -------------------------------------------------------------------------------------
void GameTable::SortHand(int view) {
  if (view < 0 || view > 3) return;
  CardFace faces[kMaxHand];
  int n = m_pHand[view]->GetCards(faces);
  uint8_t ids[kMaxHand] = {};
  for (int i = 0; i < n; ++i) ids[i] = faces[i].id;
  CardRules::SortCards(ids, n);
  CardFace sorted[kMaxHand];
  FacesFromIds(ids, n, sorted);
  m_pHand[view]->SetCards(sorted, n, true);
}

// Reorders in place, larger groups first and higher ranks first among equal sizes: 3 3 9 9 K and
// one joker become 9 9 3 3 K joker.
void GameTable::GroupHand(uint8_t* cards, int n) {
  if (n < 2 || n > kMaxHand) return;
  CardRules::SortCards(cards, n);
  // Groups by weight in rank order (3 .. K, A, 2); jokers apart.
  struct Group { int weight; std::vector<uint8_t> cards; };
  std::vector<Group> groups;
  std::vector<uint8_t> jokers;
  for (int i = 0; i < n; ++i) {
    if (CardRules::IsJoker(cards[i])) {
      jokers.push_back(cards[i]);
      continue;
    }
    int w = CardRules::CardWeight(cards[i]);
    // Comparing with the last group alone is enough because the sort has put equal weights next to
    // each other.
    if (groups.empty() || groups.back().weight != w) groups.push_back({w, {}});
    groups.back().cards.push_back(cards[i]);
  }
  std::vector<uint8_t> out;
  // Exactly four jokers lead the hand; any other number goes to the end, after all groups.
  if (jokers.size() == 4) out.insert(out.end(), jokers.rbegin(), jokers.rend());
  for (int size = 8; size >= 1; --size)
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
      if (int(g->cards.size()) == size) out.insert(out.end(), g->cards.rbegin(), g->cards.rend());
  // Groups beyond eight cards (two packs give at most eight of a point) keep their place at the end.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    if (g->cards.size() > 8) out.insert(out.end(), g->cards.rbegin(), g->cards.rend());
  if (jokers.size() != 4) out.insert(out.end(), jokers.rbegin(), jokers.rend());
  // Every card landed in either a group or the jokers, so out holds the same n cards in a new
  // order.
  for (int i = 0; i < n && i < int(out.size()); ++i) cards[i] = out[size_t(i)];
}

// Always works on view 0. The faces array is reused for the result, which is fine because the ids
// have already been taken from it.
void GameTable::SortByGroups() {
  CardFace faces[kMaxHand];
  int n = m_pHand[0]->GetCards(faces);
  uint8_t ids[kMaxHand] = {};
  for (int i = 0; i < n; ++i) ids[i] = faces[i].id;
  GroupHand(ids, n);
  for (int i = 0; i < n; ++i) faces[i] = MakeCardFace(ids[i]);
  m_pHand[0]->SetCards(faces, n, true);
}
