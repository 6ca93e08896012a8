// The end of a round (game message 39): the end panel with each seat's
// results, the cards each seat kept, the history values and panel, the win or
// loss sound, the prize notice and the end panel's clock; and the history
// buttons.
#include "game/table/game_table.h"

#include "engine/core/engine_log.h"
#include "engine/ui/ui_button.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "net/room_records.h"

#include <cstring>
#include <string>

int GameTable::OnSettlement(const uint8_t* d, uint16_t n) {
  proto::SettlementMsg m;
  if (!proto::SettlementMsg::Read(d, n, m)) return 0;
  // Every field has a meaning whatever its value: a four-jokers seat outside
  // 1 to 4 is nobody, and an id that is no card adds no card.
  // 1. The round's buttons and markers go.
  for (GUI* b : {m_pOutButton, m_pPassButton, m_pHintButton}) b->Show(false);
  m_nPartnerCard = 0;
  m_pGameInfo->SetSmallCard(0);
  m_pFirstOutSign->Show(false);
  m_pSecondOutSign->Show(false);
  if (IsOnlooker()) {
    m_bSeeAnswered = 0;
    m_pSeeButton->Enable(1);
  }
  m_nFirstOut = m_nSecondOut = 0;

  // 2. Per seat, by view: the results, the history values and the cards left.
  int64_t points[4] = {}, silver[4] = {};
  int32_t sevens[4] = {}, eights[4] = {}, fourJokers[4] = {};
  for (int s = 0; s < 4; ++s) {
    const int v = ViewOfSeat(s);
    m_pAlarm[v]->Show(false);
    const size_t si = size_t(s);
    points[v] = m.points[si];
    silver[v] = m.silver[si];
    sevens[v] = m.sevens[si];
    eights[v] = m.eights[si];
    fourJokers[v] = m.fourJokersPlus1 == s + 1 ? 1 : 0;
    // The history keeps the low 32 bits; the total wraps as a 32-bit value instead of overflowing.
    const int32_t value = int32_t(uint32_t(uint64_t(m_nStakeMode == 0 ? points[v] : silver[v])));
    m_nLastResult[v] = value;
    m_nTotalResult[v] = int32_t(uint32_t(m_nTotalResult[v]) + uint32_t(value));
    // Empty slots add no card, wherever they stand; the cards after one still count.
    uint8_t left[kMaxHand] = {};
    int k = 0;
    for (uint8_t id : m.cardsLeft[si])
      if (IsCardId(id)) left[k++] = id;
    GroupHand(left, k);
    CardFace faces[kMaxHand];
    for (int i = 0; i < k; ++i) faces[i] = MakeCardFace(left[i]);
    m_pHand[v]->Clear(true);
    m_pPlayed[v]->Clear(true);
    m_pRemaining[v]->Clear(true);
    if (k) m_pRemaining[v]->SetCards(faces, k, true);
  }

  // 3. The seats' areas are placed anew.
  Layout(Width(), Height());

  // 4. The end panel for the three result kinds, with the win or loss sound.
  const int own = GetOwnSeat() % 4;
  const bool ownWin = m.won[size_t(own)] == 1;
  const uint8_t kind = m.resultKind;
  if (kind >= 1 && kind <= 3) {
    if (ownWin) PlaySeatVoice("win", own);
    else Sound("game.snd_lost");
    const uint32_t flags = uint32_t(m.flagA != 0) | uint32_t(m.flagB != 0) << 8 | uint32_t(m.flagC != 0) << 16;
    // After a user left, the panel names the players of the round as they were.
    const char (*names)[32] = kind == 3 ? m_szRoundNames : m_szSeatNames;
    m_pEndPanel->ShowResult(m.factor, kind == 1 ? 1 : kind == 2 ? 2 : 0, flags, ownWin ? 1 : 0, names, points, silver,
                            sevens, eights, fourJokers, int32_t(m_nStakeMode));
  }

  // 5. The prize notice for the own special hands.
  if (!IsOnlooker() && m_bPrizeOn && (fourJokers[0] || eights[0] || sevens[0])) {
    std::string text = "【  ";
    int items = 0;
    for (auto [present, name] : {std::pair<bool, const char*>{fourJokers[0] != 0, "四个王"},
                                 {eights[0] != 0, "八喜"}, {sevens[0] != 0, "七喜"}})
      if (present) text += std::string(items++ ? "、" : "") + name;
    text += "  】";
    m_pAward->Show(SeatNameText(0).c_str(), text.c_str(), m_szPrizeUrl, m_szPrizePhone, m_szPrizeDate);
    m_pAward->BringToTop();
  }

  // 6, 7. The end panel's clock, the history, the turn clock; a trustee round leaves the room.
  if (Host()) Host()->SetClock(kClockEndPanel, 20);
  RefreshHistory();
  m_pClock->Show(false);
  if (m_bOwnTrustee && Host()) Host()->QuitLater(5);
  return 1;
}

void GameTable::OpenHistory() {
  Sound("game.snd_select");
  if (m_pHistoryBox->IsMoving()) return;
  RefreshHistory();
  m_pHistoryBox->Slide(1);
  m_pHistoryBox->BringToTop();
  m_pHistoryOpenButton->Show(false);
  m_pHistoryCloseButton->Show(true);
}

void GameTable::CloseHistory() {
  Sound("game.snd_select");
  if (m_pHistoryBox->IsMoving()) return;
  m_pHistoryBox->Slide(0);
  m_pHistoryCloseButton->Show(false);
  m_pHistoryOpenButton->Show(true);
}
