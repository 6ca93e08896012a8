// The game messages 20 to 39: each body checked at its exact length and read
// with the protocol library's records, its fields checked before use, then
// applied to the table. A field outside its range keeps the meaning the
// message gives it (nobody, no card, nothing to do); a message is refused only
// where a value has no meaning and applying it would corrupt the table. A
// refused message changes nothing and leaves a log line naming its code (one
// a second for each code, the next with the count of those between).
#include "game/table/game_table.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "game/table/voices.h"
#include "net/room_records.h"
#include "platform/gbk.h"

#include <cstdio>
#include <cstring>

namespace {

// The caller must have checked n against the row's size first, since n alone bounds the loop. With
// n of 0 the answer is true; a 0 among the first n ids fails, so padding inside the counted part
// is rejected.
bool AllIds(const proto::CardRow& ids, int n, uint8_t maxId) {
  for (int i = 0; i < n; ++i)
    if (ids[size_t(i)] < 1 || ids[size_t(i)] > maxId) return false;
  return true;
}

// A text field as the codec read it, into a fixed buffer: bounded, cut on a character boundary.
template <size_t N> void CopyText(char (&out)[N], const std::string& text) {
  plat::gbk::CopyBounded(out, N, text.data(), text.size());
}

// A seat+1 field: 1 to 4 names a seat, anything else nobody (0).
uint8_t SeatPlus1OrNone(uint8_t seatPlus1) { return seatPlus1 <= 4 ? seatPlus1 : 0; }

}  // namespace

int GameTable::Refuse(uint16_t code, const char* why) {
  // Codes 20 to 39 use slots 0 to 19, so code 26 logs through slot 6; every other code shares slot
  // 20. The array therefore needs 21 entries, and a new message code needs both this range and the
  // slots widened.
  net::RepeatedLine& line = m_RefusalLines[code >= 20 && code <= 39 ? code - 20 : 20];
  line.Log("Game message %u refused: %s.", unsigned(code), why);
  // The result is always 0, which lets a handler end with "return Refuse(...)". Handlers call it
  // before they touch any table state.
  return 0;
}

// The view of a seat as the host converts it (the table's own formula without a host).
int GameTable::HostView(int seat) const {
  GameHostInterface* h = Host();
  // The remainder folds a host answer of 4 or more back onto the four views, so 5 becomes 1,
  // because the result indexes the per-view arrays.
  return h ? h->SeatToView(uint8_t(seat)) % 4 : ViewOfSeat(seat);
}

// The result of HandleGameMessage is dropped here; a caller that needs to know whether a message
// was taken calls that method directly.
void GameTable::OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) { HandleGameMessage(code, data, length); }

// Returns 1 when the message was taken, even if it had nothing to change, and 0 when it was not.
// The checks run from the cheapest to the most specific, and each handler still reads and checks
// its own body.
int GameTable::HandleGameMessage(uint16_t code, const uint8_t* d, uint16_t n) {
  if (!created_) return 0;
  // A null body passes only with length 0; the length check below then decides whether this code
  // may be empty.
  if (!d && n) return 0;
  if (code < 20 || code > 39) return Refuse(code, "unknown code");
  int expected = proto::ExpectedLength(code);
  // Onlookers take these without looking at them.
  if (IsOnlooker() && (code == 31 || code == 34 || code == 35)) return 1;
  // An expected length of 0 or less skips this comparison and leaves the length to the handler's
  // own Read.
  if (expected > 0 && n != expected) {
    char why[64];
    std::snprintf(why, sizeof why, "length %u instead of %d", unsigned(n), expected);
    return Refuse(code, why);
  }
  switch (code) {
    case 20: return OnTableSettings(d, n);
    case 21: return OnRoundStart(d, n);
    case 22: return OnDeal(d, n);
    case 23: return OnPartnerCard(d, n);
    case 24: return OnRoar(d, n);
    case 25: return OnBanker(d, n);
    case 26: return OnPlay(d, n);
    case 27: return OnNewTrick(d, n);
    case 28: return OnSeatNumbers(d, n);
    case 29: return OnSeeCards(d, n);
    case 30: return OnWatchedHand(d, n);
    case 31: return OnShowSeatCards(d, n);
    case 32: return OnBombNotice(d, n);
    case 33: return OnFinishOrder(d, n);
    case 34: return OnSeatVideoId(d, n);
    case 35: return OnSeatVideoIds(d, n);
    case 36: return OnTrustee(d, n);
    case 37: return OnRestore(d, n);
    case 38: return OnTurn(d, n);
    case 39: return OnSettlement(d, n);
  }
  return 0;
}

// Without a host nothing is sent and the answer is false.
bool GameTable::SendGame(uint16_t code, const uint8_t* body, uint16_t length) {
  GameHostInterface* h = Host();
  return h && h->SendGameData(code, body, length);
}

void GameTable::EnableSortAndTrim() {
  if (!m_pSortButton->IsButtonEnabled()) m_pSortButton->Enable(1);
  if (!m_pTrimButton->IsButtonEnabled()) m_pTrimButton->Enable(1);
}

// Places and shows the clock but does not start the countdown: the caller must also set kClockTurn
// on the host, as OnTurn and OnRestore do, or the number stands still.
void GameTable::MoveClockTo(int view, uint32_t seconds) {
  POINT p = GetClockPos(view);
  // Moves still queued for an earlier turn are dropped first, so the clock heads straight for the
  // new place.
  m_pClock->ClearMoveQueue();
  m_pClock->MoveTo(p.x, p.y);
  m_pClock->Show(true);
  m_pClock->BringToTop();
  m_pClock->SetView(uint8_t(view));
  m_pClock->SetSeconds(seconds);
  m_pClock->Play(-1, 1, true);
}

// ---- 20: table settings ---------------------------------------------------------------------------
int GameTable::OnTableSettings(const uint8_t* d, uint16_t n) {
  proto::TableSettings m;
  if (!proto::TableSettings::Read(d, n, m)) return 0;
  m_nStakeMode = m.stakeMode;
  m_bNamesHidden = m.namesHidden != 0;
  m_nStartSeconds = m.startSeconds;
  char phone[32];
  CopyText(phone, m.prizePhone);
  // Large enough for the label and the 31 bytes at most that phone can hold.
  char line[96];
  std::snprintf(line, sizeof line, "咨询电话：%s", phone);
  plat::gbk::CopyBounded(m_szPrizePhone, sizeof m_szPrizePhone, line, sizeof line);
  CopyText(m_szPrizeUrl, m.prizeUrl);
  // The date is this computer's local day when the settings arrive, not a value from the message.
  // Month and day are not padded, so March prints as 3 and not 03.
  plat::LocalTime t = plat::GetLocalTime();
  std::memset(m_szPrizeDate, 0, sizeof m_szPrizeDate);
  std::snprintf(m_szPrizeDate, sizeof m_szPrizeDate, "%d-%d-%d", t.year, t.month, t.day);
  m_bPrizeOn = m.prizeOn;
  // Settings may arrive when three players are already ready and this player still has the start
  // button. The clock is set directly, because SetStartCountdown returns early when the view is
  // already 0 and the new number of seconds would be lost. If this countdown reaches 0, OnClock
  // makes the host quit.
  if (m_nReadyCount == 3 && !IsOnlooker() && m_pStartButton->IsVisible()) {
    m_nStartCountdownView = 0;
    if (Host()) Host()->SetClock(kClockStart, m_nStartSeconds);
  }
  return 1;
}

// ---- 21: round start -----------------------------------------------------------------------------
int GameTable::OnRoundStart(const uint8_t* d, uint16_t n) {
  proto::RoundStartMsg m;
  if (!proto::RoundStartMsg::Read(d, n, m)) return 0;
  m_pStartButton->Show(false);
  // View 4 means that no start countdown is running. OnClock then ignores any late tick of
  // kClockStart, which could otherwise hide the turn clock or quit the table.
  m_nStartCountdownView = 4;
  // Both resets come before the new points, silver and banker are written, so that they cannot
  // wipe values of the round that is starting.
  ResetRound();
  ResetTableUi();
  if (IsOnlooker()) m_pEndPanel->Show(false);
  m_pGameInfo->SetNumber2(m.points);
  m_pGameInfo->SetNumber3(m.silver);
  m_pGameInfo->Show(true);
  for (GUI* s : m_pTrusteeSign) s->Show(false);
  m_nBankerSeat = SeatPlus1OrNone(m.bankerPlus1);   // nobody: no banker sign
  ShowBankerSign(m_nBankerSeat);
  Sound("game.snd_start");
  return 1;
}

// ---- 22: cards of a seat ------------------------------------------------------------------------------
int GameTable::OnDeal(const uint8_t* d, uint16_t n) {
  proto::SeatCardsMsg m;
  if (!proto::SeatCardsMsg::Read(d, n, m)) return 0;
  const uint8_t op = m.op, seat = m.seat, count = m.count;
  // Seat 4 and above name no hand: whatever else the body holds, only the layout runs again.
  if (seat >= 4) {
    SetSize(0, 0);
    return 1;
  }
  // Operation 0 is valid: it changes no cards, but the sorting, spacing and layout below still
  // run.
  if (op > 3) return Refuse(22, "operation out of range");
  // This must precede AllIds and the conversion to faces, since count bounds the reads from the
  // row and the writes to an array of kMaxHand.
  if (count > kMaxHand) return Refuse(22, "more than 27 cards");
  if (!AllIds(m.cards, count, 55)) return Refuse(22, "card id out of range");
  // The table's layout at the end places every seat, so no seat is placed here first.
  {
    int v = HostView(seat);
    CardFace faces[kMaxHand];
    FacesFromIds(m.cards.data(), count, faces);
    HandCtrl* hand = m_pHand[v];
    switch (op) {
      case 0: break;
      case 1: hand->AddCards(faces, count, true); break;
      case 2: hand->RemoveCards(faces, count, true); break;
      case 3: hand->SetCards(faces, count, true); break;
    }
    // Adding or setting cards in the own hand sorts it again and returns to sort mode 0. A removal
    // leaves the remaining cards in the order the player chose.
    if (v == 0 && op != 2) {
      SortHand(0);
      m_nSortMode = 0;
    }
    // The prize hint belongs only to a complete own hand (operation 3), never to one an onlooker
    // watches.
    if (v == 0 && op == 3 && !IsOnlooker()) {
      // The rest stays zero, because the rule functions receive the array without a count.
      uint8_t ids[kMaxHand] = {};
      std::memcpy(ids, m.cards.data(), count);
      const char* items[3];
      int k = 0;
      if (CardRules::HasFourJokers(ids)) items[k++] = "四个王";
      if (CardRules::CountEightOfAKind(ids)) items[k++] = "八喜";
      if (CardRules::CountSevenOfAKind(ids)) items[k++] = "七喜";
      if (k) {
        std::string text = "【  ";
        // The separator goes before each item but the first, so four jokers and an eight give "【
        // 四个王、八喜  】".
        for (int i = 0; i < k; ++i) text += std::string(i ? "、" : "") + items[i];
        text += "  】";
        char msg[256];
        std::snprintf(msg, sizeof msg, "恭喜你摸到了\n%s\n请在牌局结算后按提示领取\n奖品!", text.c_str());
        m_pPrizeHint->ShowText(msg);
        m_pPrizeHint->BringToTop();
      }
    }
    hand->SetSpacing(18, 40);
    // An onlooker sees this hand in view 0 but must not be able to pick cards in it.
    if (v == 0) hand->SetEnabled(!IsOnlooker());
  }
  SetSize(0, 0);
  FollowSelection();   // a sorted own hand has no card raised
  return 1;
}

// ---- 23: partner card ------------------------------------------------------------------------------------
int GameTable::OnPartnerCard(const uint8_t* d, uint16_t n) {
  proto::PartnerCardMsg m;
  if (!proto::PartnerCardMsg::Read(d, n, m)) return 0;
  // Kind 1 brings the card that decides the partner, kind 2 the seat that turned out to be the
  // partner. Other kinds are accepted without effect.
  if (m.kind == 1) {
    if (!IsCardId(m.card)) return 1;   // no such card: nothing to show
    m_nPartnerCard = m.card;
    m_pGameInfo->SetSmallCard(m.card);
  } else if (m.kind == 2) {
    if (m.seat > 3) return Refuse(23, "partner seat out of range");
    // Stored as seat+1 so that 0 can stand for nobody; seat 2 is kept as 3.
    m_nPartnerSeat = m.seat + 1;
    ShowPartnerSign(m_nPartnerSeat);
    PlayChickEffect();
  }
  return 1;
}

// ---- 24: roar or decline --------------------------------------------------------------------------------------
int GameTable::OnRoar(const uint8_t* d, uint16_t n) {
  proto::RoarMsg m;
  if (!proto::RoarMsg::Read(d, n, m)) return 0;
  if (m.seat > 3) return Refuse(24, "seat out of range");
  int v = ViewOfSeat(m.seat);
  // Frame 0 is the roar and frame 1 the refusal; OnBanker and OnRestore rely on the same two
  // frames.
  m_pRoarSign[v]->SetFrame(m.roar ? 0 : 1, true, false);
  m_pRoarSign[v]->Show(true);
  PlaySeatVoice(m.roar ? "hou" : "nohou", m.seat);
  // Only the answer of the own view removes the two buttons; another seat's answer leaves the own
  // choice open.
  if (v == 0) {
    m_pRoarButton->Show(false);
    m_pNoRoarButton->Show(false);
  }
  return 1;
}

// ---- 25: roar result and banker -----------------------------------------------------------------------------------
int GameTable::OnBanker(const uint8_t* d, uint16_t n) {
  proto::BankerMsg m;
  if (!proto::BankerMsg::Read(d, n, m)) return 0;
  EnableSortAndTrim();
  m_pRoarButton->Show(false);
  m_pNoRoarButton->Show(false);
  m_nBankerSeat = SeatPlus1OrNone(m.bankerPlus1);   // nobody: no banker sign
  // A roarer outside 1 to 4 is nobody.
  if (SeatPlus1OrNone(m.roarerPlus1)) {
    int rv = ViewOfSeat(m.roarerPlus1 - 1);
    // Once the result is known only the roarer's sign remains, and the refusals shown by OnRoar
    // disappear.
    for (int v = 0; v < 4; ++v) {
      if (v == rv) {
        m_pRoarSign[v]->SetFrame(0, true, false);
        m_pRoarSign[v]->Show(true);
      } else {
        m_pRoarSign[v]->Show(false);
      }
    }
    // Layouts 0 to 2 serve a round with a roarer and 3 to 5 one without. Stake mode 4, for
    // example, gives layout 1 here and layout 4 in the other branch.
    m_pGameInfo->SetLayout(int(m_nStakeMode % 3));
  } else {
    for (GUI* s : m_pRoarSign) s->Show(false);
    m_pGameInfo->SetLayout(3 + int(m_nStakeMode % 3));
    // The hint is for a player other than the banker who holds the partner card. A bankerPlus1 of
    // 0 gives -1, which equals no seat, so the hand is still searched. OnPartnerCard or OnRestore
    // must have stored the card before.
    if (int(GetOwnSeat()) != int(m.bankerPlus1) - 1 && IsCardId(m_nPartnerCard)) {
      CardFace faces[kMaxHand];
      int k = m_pHand[0]->GetCards(faces);
      for (int i = 0; i < k; ++i)
        if (faces[i].id == m_nPartnerCard) {
          m_pFriendHint->ShowText("【温馨提示】您手中有\n明鸡牌！");
          m_pFriendHint->BringToTop();
          break;
        }
    }
  }
  ShowBankerSign(m_nBankerSeat);
  return 1;
}

// ---- 26: a play or a pass -------------------------------------------------------------------------------------------
int GameTable::OnPlay(const uint8_t* d, uint16_t n) {
  proto::PlayMsg m;
  if (!proto::PlayMsg::Read(d, n, m)) return 0;
  const uint8_t seat = m.seat, count = m.count;
  if (seat > 3) return Refuse(26, "seat out of range");
  if (count > kMaxHand) return Refuse(26, "more than 27 cards");
  if (!AllIds(m.cards, count, 54)) return Refuse(26, "card id out of range");
  // A type outside the known ones reads as invalid wherever it is used: the
  // cards themselves are classified for the voice, the effect and the hints.
  const int32_t announced = m.type;
  int v = ViewOfSeat(seat);
  // A pass leaves m_nLastPlayType and m_nLastPlayView alone, so the play that has to be beaten
  // stays known to the next seat.
  if (count == 0) {
    std::memset(m_CurrentTrick[v], 0, kMaxHand);
    m_pPassSign[v]->Show(true);
    m_pPlayed[v]->Clear(true);
    PlaySeatVoice("pass", seat);
    // Only the own pass ends the own turn's controls; for other seats the clock stays until the
    // next turn moves it.
    if (v == 0) {
      for (GUI* b : {m_pOutButton, m_pPassButton, m_pHintButton}) b->Show(false);
      m_pClock->Show(false);
    }
    return 1;
  }
  for (GUI* b : {m_pOutButton, m_pPassButton, m_pHintButton, m_pRoarButton}) b->Show(false);
  m_pClock->Show(false);
  // The type is kept raw, as sent, and is converted with PlayTypeFromWire where it is needed.
  m_nLastPlayType = announced;
  m_pPassSign[v]->Show(false);
  // The row is cleared first because no count is stored with it: after a play of 3 cards, bytes 3
  // to 26 must be 0 and not leftovers of a longer play.
  std::memset(m_CurrentTrick[v], 0, kMaxHand);
  std::memcpy(m_CurrentTrick[v], m.cards.data(), count);
  // Three versions of the play are used from here on. This copy is reordered by the joker map for
  // display, "sorted" below is a working copy for the classification, and m.cards keeps the order
  // received for the trick record and OnPlayApplied.
  uint8_t cards[kMaxHand] = {};
  std::memcpy(cards, m.cards.data(), count);
  OrderPlayByJokers(cards, count, m.jokerMap.data());
  CardFace faces[kMaxHand];
  FacesFromIds(cards, count, faces);
  // Selections are dropped after the removal, so no card left in that hand stays raised.
  m_pHand[v]->RemovePlay(faces, count, true);
  m_pHand[v]->DeselectAll(true);
  m_pPlayed[v]->SetCards(faces, count, true);
  LayoutSeat(Width(), Height(), v);
  uint8_t sorted[kMaxHand] = {};
  std::memcpy(sorted, m.cards.data(), count);
  // Voice and effect read the play as announced when its cards allow it, so they agree.
  PlayInfo info = table_voice::ClassifyForVoice(m_Rules, sorted, count, PlayTypeFromWire(announced));
  OnPlayApplied(v, info, announced, m.cards.data(), count);
  // The silent flag holds back only the voice below; the effect and its own sound play either way.
  PlayPlayEffect(info, announced);
  // A last play view of 4 means nobody has played in this trick, so this play leads it. The test
  // must come before the next statement, which overwrites that view.
  if (!m.silent) PlayVoice(info.type, int(info.count), info.value, seat, m_nLastPlayView == 4);
  m_nLastPlayView = uint8_t(v);
  return 1;
}

// ---- 27: a new trick ------------------------------------------------------------------------------------------------------
int GameTable::OnNewTrick(const uint8_t* d, uint16_t n) {
  proto::NewTrickMsg m;
  if (!proto::NewTrickMsg::Read(d, n, m)) return 0;
  // The trick closes whoever leads next; a leader outside 1 to 4 is nobody.
  m_nTurnSeat = SeatPlus1OrNone(m.leaderPlus1);
  // 4 lies outside views 0 to 3 and marks a trick without plays, which makes OnPlay treat the next
  // play as leading.
  m_nLastPlayView = 4;
  for (int v = 0; v < 4; ++v) {
    m_pPassSign[v]->Show(false);
    // The finished trick must be copied before m_CurrentTrick is cleared below, or the display of
    // the last trick would have nothing to show.
    std::memcpy(m_PreviousTrick[v], m_CurrentTrick[v], kMaxHand);
    m_pPlayed[v]->Clear(true);
  }
  m_nLastPlayType = 0;
  std::memset(m_CurrentTrick, 0, sizeof m_CurrentTrick);
  return 1;
}

// ---- 28: seat numbers ------------------------------------------------------------------------------------------------------
int GameTable::OnSeatNumbers(const uint8_t* d, uint16_t n) {
  proto::SeatNumbersMsg m;
  if (!proto::SeatNumbersMsg::Read(d, n, m)) return 0;
  // The numbers arrive by seat and the controls are kept by view, hence the conversion in each
  // loop. A kind not listed changes nothing and still counts as taken.
  switch (m.kind) {
    case proto::SeatNumbersMsg::kCounts:
      for (int s = 0; s < 4; ++s) {
        int v = ViewOfSeat(s);
        uint8_t count = m.counts[size_t(s)];
        m_pSeatInfo[v]->SetCardCount(count);
        // The alarm starts at exactly one card, and only if it is not showing yet, so that
        // repeated counts do not restart its animation. Zero cards end it. A count of 2 or more
        // leaves it as it is, including an alarm raised by OnBombNotice.
        if (count == 1 && !m_pAlarm[v]->IsVisible()) {
          m_pAlarm[v]->Show(true);
          m_pAlarm[v]->Play(-1, 1, true);
        } else if (count == 0) {
          m_pAlarm[v]->Show(false);
        }
      }
      break;
    case proto::SeatNumbersMsg::kScores:
      // The cast to a signed value lets a score be negative.
      for (int s = 0; s < 4; ++s) m_pSeatInfo[ViewOfSeat(s)]->SetScore(int32_t(m.scores[size_t(s)]));
      break;
    case proto::SeatNumbersMsg::kPartnerNumber:
      m_pGameInfo->SetNumber1(m.partnerNumber);
      break;
  }
  return 1;
}

// ---- 29: see cards ------------------------------------------------------------------------------------------------------------
int GameTable::OnSeeCards(const uint8_t* d, uint16_t n) {
  proto::SeeCardsMsg m;
  if (!proto::SeeCardsMsg::Read(d, n, m)) return 0;
  char name[proto::SeeCardsMsg::kNameSize + 1];   // all 32 bytes of a name that fills its field
  CopyText(name, m.name);
  char line[160];
  // The two sides of a request receive different kinds: an onlooker gets the answer to his own
  // request, a seated player gets only the request itself. Anything meant for the other side
  // returns 0 without a log line.
  if (IsOnlooker()) {
    switch (m.kind) {
      case 0: case proto::SeeCardsMsg::kRequest: return 0;
      // Busy is not an answer: the button and m_bSeeAnswered stay as they are, so the onlooker can
      // ask again.
      case proto::SeeCardsMsg::kBusy: AddSystemLine("对方正在处理申请要求，请稍后申请。", 1); return 1;
      case proto::SeeCardsMsg::kConsent:
        m_bSeeAnswered = 1;
        m_pSeeButton->Enable(0);
        std::snprintf(line, sizeof line, "%s同意了你申请看牌的要求。", name);
        AddSystemLine(line, 1);
        return 1;
      // Every kind not named above counts as a refusal and closes the matter just as consent does.
      default:
        m_bSeeAnswered = 1;
        m_pSeeButton->Enable(0);
        AddSystemLine("对方拒绝了你申请看牌的要求。", 1);
        return 1;
    }
  }
  if (m.kind != proto::SeeCardsMsg::kRequest) return 0;
  // The requester's id is kept in two halves because the answer may be sent later by OnClock, when
  // this message is gone.
  m_nSeeRequesterLow = m.idLow;
  m_nSeeRequesterHigh = m.idHigh;
  std::snprintf(line, sizeof line, "%s申请看你的牌，你同意吗？\n同意点确定，拒绝点取消。", name);
  m_pSeeCardsDialog->Show(line, m_nSeeRequesterLow, m_nSeeRequesterHigh);
  // The player has ten seconds. If the dialog is still open when the clock reaches 0, OnClock
  // closes it and sends see message 4 to the stored requester.
  if (Host()) Host()->SetClock(kClockSeeAnswer, 10);
  return 1;
}

// ---- 30: the watched hand --------------------------------------------------------------------------------------------------------
int GameTable::OnWatchedHand(const uint8_t* d, uint16_t n) {
  proto::WatchedHandMsg m;
  if (!proto::WatchedHandMsg::Read(d, n, m)) return 0;
  // A seated player's own hand must not be replaced by a watched one, so the message is dropped
  // quietly for him.
  if (!IsOnlooker()) return 0;
  if (m.count > kMaxHand) return Refuse(30, "more than 27 cards");
  if (!AllIds(m.cards, m.count, 54)) return Refuse(30, "card id out of range");
  CardFace faces[kMaxHand];
  int k = FacesFromIds(m.cards.data(), m.count, faces);
  m_pHand[0]->SetCards(faces, k, true);
  // The cards are for looking at only. Sorting and layout follow after the new faces are set,
  // since both work on the cards the hand now holds.
  m_pHand[0]->SetEnabled(false);
  SortHand(0);
  m_pHand[0]->SetSpacing(18, 40);
  LayoutSeat(Width(), Height(), 0);
  return 1;
}

// ---- 31: a seat's cards in its small-card row --------------------------------------------------------------------------------------
int GameTable::OnShowSeatCards(const uint8_t* d, uint16_t n) {
  proto::ShowSeatCardsMsg m;
  if (!proto::ShowSeatCardsMsg::Read(d, n, m)) return 0;
  if (m.seat > 3) return Refuse(31, "seat out of range");
  if (m.count > kMaxHand) return Refuse(31, "more than 27 cards");
  if (!AllIds(m.cards, m.count, 54)) return Refuse(31, "card id out of range");
  int v = ViewOfSeat(m.seat);
  m_nShowCardsView = uint8_t(v);
  // ShowSmallCards receives the row without a count, so the bytes after the last card must be
  // zero.
  std::memset(m_ShownCards, 0, sizeof m_ShownCards);
  std::memcpy(m_ShownCards, m.cards.data(), m.count);
  // Grouping is done on the stored row itself, before it is shown, so m_ShownCards and the small
  // cards on the table agree. Onlookers never get here, because HandleGameMessage answers code 31
  // for them.
  GroupHand(m_ShownCards, m.count);
  ShowSmallCards(v, m_ShownCards);
  return 1;
}

// ---- 32: notices -------------------------------------------------------------------------------------------------------------------
int GameTable::OnBombNotice(const uint8_t* d, uint16_t n) {
  proto::NoticeMsg m;
  if (!proto::NoticeMsg::Read(d, n, m)) return 0;
  // The test relies on kFourJokers being the lowest kind and kChadi the highest; a new kind
  // outside them would need this range widened. It stands before the seat check, so an unknown
  // kind is accepted even with a bad seat.
  if (m.kind < proto::NoticeMsg::kFourJokers || m.kind > proto::NoticeMsg::kChadi) return 1;   // other kinds: nothing
  if (m.seat > 3) return Refuse(32, "seat out of range");
  switch (m.kind) {
    case proto::NoticeMsg::kSeven: PlaySeatVoice("bomb_7xi_beep", m.seat); break;
    case proto::NoticeMsg::kEight: PlaySeatVoice("bomb_8xi_beep", m.seat); break;
    case proto::NoticeMsg::kFourJokers: PlaySeatVoice("bomb_king_beep", m.seat); break;
    case proto::NoticeMsg::kJiefeng:
      PlaySeatVoice("jiefeng", m.seat);
      PlayJiefengEffect();
      break;
    case proto::NoticeMsg::kChadi: {
      PlaySeatVoice("chadi", m.seat);
      // The alarm is shown and restarted here whatever the seat's card count is.
      GUI* a = m_pAlarm[ViewOfSeat(m.seat)];
      a->Show(true);
      a->Play(-1, 1, true);
      break;
    }
  }
  return 1;
}

// ---- 33: finishing order -------------------------------------------------------------------------------------------------------------
int GameTable::OnFinishOrder(const uint8_t* d, uint16_t n) {
  proto::FinishOrderMsg m;
  if (!proto::FinishOrderMsg::Read(d, n, m)) return 0;
  // order[s] is the place in which seat s finished, and the result is stored as seat+1. An order
  // of 3, 1, 4, 2 gives m_nFirstOut 2 and m_nSecondOut 4. If no seat has place 1 or 2 yet, the
  // earlier value stays.
  for (int s = 0; s < 4; ++s) {
    if (m.order[size_t(s)] == 1) m_nFirstOut = uint8_t(s + 1);
    if (m.order[size_t(s)] == 2) m_nSecondOut = uint8_t(s + 1);
  }
  ShowFirstOutSign();
  ShowSecondOutSign();
  return 1;
}

// ---- 34, 35: video ids ------------------------------------------------------------------------------------------------------------------
int GameTable::OnSeatVideoId(const uint8_t* d, uint16_t n) {
  proto::SeatVideoIdMsg m;
  if (!proto::SeatVideoIdMsg::Read(d, n, m)) return 0;
  if (m.kind != 1) return 1;   // other kinds are ignored, whatever their seat
  if (m.seat > 3) return Refuse(34, "seat out of range");
  // Ids are stored by view, so whoever reads them must index by view and not by seat.
  m_nVideoUserId[ViewOfSeat(m.seat)] = m.videoId;
  return 1;
}

// Carries one id for each seat, so there is no kind or seat field to check.
int GameTable::OnSeatVideoIds(const uint8_t* d, uint16_t n) {
  proto::SeatVideoIdsMsg m;
  if (!proto::SeatVideoIdsMsg::Read(d, n, m)) return 0;
  for (int s = 0; s < 4; ++s) m_nVideoUserId[ViewOfSeat(s)] = m.ids[size_t(s)];
  return 1;
}

// ---- 36: trustee -----------------------------------------------------------------------------------------------------------------------------
int GameTable::OnTrustee(const uint8_t* d, uint16_t n) {
  proto::TrusteeMsg m;
  if (!proto::TrusteeMsg::Read(d, n, m)) return 0;
  // State 1 turns the sign on and state 2 turns it off.
  if (m.state != 1 && m.state != 2) return 1;   // no sign changes, whatever the seat
  if (m.seat > 3) return Refuse(36, "seat out of range");
  int v = ViewOfSeat(m.seat);
  m_pTrusteeSign[v]->Show(m.state == 1);
  // For the own view the state is also remembered, since OnTurn applies it to the buttons again
  // when the player's turn comes.
  if (v == 0) {
    m_bOwnTrustee = m.state == 1;
    ApplyTrusteeButtons(m_bOwnTrustee != 0);
  }
  return 1;
}

// ---- 37: the whole table after a join or a return --------------------------------------------------------------------------------------------
int GameTable::OnRestore(const uint8_t* d, uint16_t n) {
  proto::FullStateMsg m;
  if (!proto::FullStateMsg::Read(d, n, m)) return 0;
  // Every seat+1 outside 1 to 4 is nobody, a phase above 2 is one of the other
  // phases, and a type to beat outside the known ones reads as invalid where it
  // is used (the trick's cards are classified themselves).
  const uint8_t roarerPlus1 = SeatPlus1OrNone(m.roarerPlus1);
  const uint8_t lastPlayPlus1 = SeatPlus1OrNone(m.lastPlayPlus1);
  // The phase is stored as received; the code below acts only on phases 1 and 2. The cards in the
  // hands are not touched by this message.
  m_nPhase = m.phase;
  m_nTurnSeat = SeatPlus1OrNone(m.turnPlus1);
  // View 4 again stands for no play in this trick, so the next play is voiced as a leading one.
  m_nLastPlayView = lastPlayPlus1 ? uint8_t(HostView(lastPlayPlus1 - 1)) : 4;
  m_nPartnerSeat = SeatPlus1OrNone(m.partnerPlus1);   // nobody: the partner sign stays as it is
  m_nBankerSeat = SeatPlus1OrNone(m.bankerPlus1);     // nobody: no banker sign
  m_nLastPlayType = m.lastPlayType;
  m_pGameInfo->SetNumber2(m.points);
  m_pGameInfo->SetNumber3(m.silver);
  m_pGameInfo->Show(true);
  // The clock is set up here only for another seat's turn in a running round with time left. The
  // own turn gets neither clock nor buttons from this message.
  if (m.secondsLeft != 0 && m_nTurnSeat >= 1 && !IsOwnTurn() && Host() && Host()->IsRoundRunning()) {
    MoveClockTo(HostView(m_nTurnSeat - 1), m.secondsLeft);
    Host()->SetClock(kClockTurn, m.secondsLeft);
  }
  ShowPartnerSign(m_nPartnerSeat);
  ShowBankerSign(m_nBankerSeat);
  // An id above 54 becomes 0, no card, and the small card is then set from that cleaned value, so
  // the two cannot differ.
  m_nPartnerCard = m.partnerCard <= 54 ? m.partnerCard : 0;
  m_pGameInfo->SetSmallCard(m_nPartnerCard);
  m_pGameInfo->SetNumber1(m.partnerNumber);
  for (int s = 0; s < 4; ++s) {
    const size_t si = size_t(s);
    int v = HostView(s);
    // The arrays in the message go by seat and those of the table by view, so everything in this
    // loop is moved from s to v.
    m_nLastResult[v] = m.lastResults[si];
    m_nTotalResult[v] = m.totals[si];
    if (m.disconnected[si]) {
      char line[128];
      // Only stake mode 0 names the player who lost the connection; the other modes use a line
      // without a name.
      if (m_nStakeMode == 0) {
        char name[33];
        plat::gbk::CopyBounded(name, sizeof name, m_pSeatName[v]->GetText(), 32);
        std::snprintf(line, sizeof line, "%s正在断线等待重连中，请稍后。", name);
      } else {
        std::snprintf(line, sizeof line, "有人断线等待重连中，等稍后。");
      }
      AddSystemLine(line, 1);
    }
    // A bad id here is replaced by 0 on its own instead of refusing the message, so one odd card
    // does not cost the player the whole restored table.
    for (int i = 0; i < kMaxHand; ++i) {
      uint8_t id = m.previousTrick[si][size_t(i)];
      m_PreviousTrick[v][i] = id <= 54 ? id : 0;
    }
    if (m.trustee[si]) {
      m_pTrusteeSign[v]->Show(true);
      // An onlooker's view 0 belongs to the watched player, so that player's trustee state must
      // not change the onlooker's own buttons.
      if (v == 0 && !IsOnlooker()) {
        m_bOwnTrustee = 1;
        ApplyTrusteeButtons(true);
      }
    }
    // Refusals are shown only in phase 1. Every other sign is hidden, including the roarer's,
    // which is why the roarer is handled after this loop.
    if (m.phase == 1 && m.declined[si]) {
      m_pRoarSign[v]->SetFrame(1, true, false);
      m_pRoarSign[v]->Show(true);
    } else {
      m_pRoarSign[v]->Show(false);
    }
  }
  if (roarerPlus1) {
    GUI* r = m_pRoarSign[HostView(roarerPlus1 - 1)];
    r->SetFrame(0, true, false);
    r->Show(true);
    m_pGameInfo->SetLayout(int(m_nStakeMode % 3));
  } else {
    m_pGameInfo->SetLayout(3 + int(m_nStakeMode % 3));
  }
  if (m.phase == 1 || m.phase == 2) EnableSortAndTrim();
  if (m.phase == 2) {
    for (int s = 0; s < 4; ++s) {
      int v = HostView(s);
      uint8_t row[kMaxHand] = {};
      int k = 0;
      // Ids that are no cards are skipped and the rest move up, so the row has no gaps and k is
      // the number of cards to show.
      for (uint8_t id : m.currentTrick[size_t(s)])
        if (IsCardId(id)) row[k++] = id;
      // The whole row is copied with its zero tail, which also clears whatever an earlier play
      // left for this view.
      std::memcpy(m_CurrentTrick[v], row, kMaxHand);
      CardFace faces[kMaxHand];
      for (int i = 0; i < k; ++i) faces[i] = MakeCardFace(row[i]);
      m_pPlayed[v]->SetCards(faces, k, true);
      LayoutSeat(Width(), Height(), v);
    }
  }
  return 1;
}

// ---- 38: a turn ---------------------------------------------------------------------------------------------------------------------------------------
int GameTable::OnTurn(const uint8_t* d, uint16_t n) {
  proto::TurnMsg m;
  if (!proto::TurnMsg::Read(d, n, m)) return 0;
  // Seat+1 0 would make the host answer view 0: the own turn would run for nobody.
  if (!SeatPlus1OrNone(m.seatPlus1)) return Refuse(38, "seat out of range");
  // More than 999 seconds are cut to 999, and the same value goes to the clock shown and to the
  // host's timer, so both start equal.
  const uint32_t seconds = std::min<uint32_t>(m.seconds, 999);
  int v = HostView(m.seatPlus1 - 1);
  m_nTurnSeat = m.seatPlus1;
  // Only the display of this seat's previous play is cleared; its cards stay in m_CurrentTrick
  // until OnNewTrick moves them.
  m_pPlayed[v]->Clear(true);
  m_pPassSign[v]->Show(false);
  MoveClockTo(v, seconds);
  if (Host()) Host()->SetClock(kClockTurn, int(seconds));
  // For an onlooker the message ends here: the clock and signs are updated, but no phase, buttons
  // or window attention.
  if (IsOnlooker()) return 1;
  // When the own turn begins while another window is in front, the table's window flashes if the
  // player wants that, and its topmost setting is applied again.
  if (v == 0 && Hwnd() && plat::GetForegroundWindow() != Hwnd()) {
    if (m_bFlashWindow) plat::FlashWindow(Hwnd(), true);
    SetTopmost(m_bTopmost != 0);
  }
  // A phase other than 1 or 2 leaves m_nPhase and the buttons as they are.
  if (m.phase == 1) {
    m_nPhase = 1;
    // The own roar turn takes its buttons from the remembered trustee state, so a player on
    // trustee keeps that state across turns.
    if (v == 0) ApplyTrusteeButtons(m_bOwnTrustee != 0);
    EnableSortAndTrim();
  } else if (m.phase == 2) {
    EnableSortAndTrim();
    m_nPhase = 2;
    // In another seat's turn the play buttons and the roar button are hidden, in case they are
    // left over from an earlier turn or phase; the own turn is left to PrepareOwnTurn.
    if (v != 0) {
      for (GUI* b : {m_pPassButton, m_pRoarButton, m_pOutButton, m_pHintButton}) b->Show(false);
    } else {
      PrepareOwnTurn();
    }
  }
  return 1;
}
