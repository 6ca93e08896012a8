// The game messages 20 to 39: each body checked at its exact length and its
// fields checked before use, then applied to the table. A refused message
// changes nothing and leaves a log line naming its code.
#include "game/table/game_table.h"

#include "engine/core/engine_log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "game/table/voices.h"
#include "net/room_records.h"
#include "platform/gbk.h"

#include <cstdio>
#include <cstring>

using proto::get_u32;
using proto::get_u64;

namespace {

int Refuse(uint16_t code, const char* why) {
  EngineLog(0, "Game message %u refused: %s.", unsigned(code), why);
  return 0;
}

bool AllIds(const uint8_t* ids, int n, uint8_t maxId) {
  for (int i = 0; i < n; ++i)
    if (ids[i] < 1 || ids[i] > maxId) return false;
  return true;
}

// Bounded copy of a text field that may lack its terminator.
void CopyField(char* out, size_t outSize, const uint8_t* in, size_t inSize) {
  std::memset(out, 0, outSize);
  const char* text = reinterpret_cast<const char*>(in);
  size_t n = strnlen(text, inSize);
  if (n >= outSize) n = outSize - 1;
  // Cut on a character boundary.
  std::memcpy(out, in, plat::gbk::WholeLength(text, n));
}

}  // namespace

void GameTable::OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) { HandleGameMessage(code, data, length); }

int GameTable::HandleGameMessage(uint16_t code, const uint8_t* d, uint16_t n) {
  if (!created_) return 0;
  if (!d && n) return 0;
  if (code < 20 || code > 39) return Refuse(code, "unknown code");
  int expected = proto::ExpectedLength(code);
  // Onlookers take these without looking at them.
  if (IsOnlooker() && (code == 31 || code == 34 || code == 35)) return 1;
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

bool GameTable::SendGame(uint16_t code, const uint8_t* body, uint16_t length) {
  GameHostInterface* h = Host();
  return h && h->SendGameData(code, body, length);
}

void GameTable::EnableSortAndTrim() {
  if (!m_pSortButton->IsButtonEnabled()) m_pSortButton->Enable(1);
  if (!m_pTrimButton->IsButtonEnabled()) m_pTrimButton->Enable(1);
}

void GameTable::MoveClockTo(int view, uint32_t seconds) {
  POINT p = GetClockPos(view);
  m_pClock->ClearMoveQueue();
  m_pClock->MoveTo(p.x, p.y);
  m_pClock->Show(true);
  m_pClock->BringToTop();
  m_pClock->SetView(uint8_t(view));
  m_pClock->SetSeconds(seconds);
  m_pClock->Play(-1, 1, true);
}

// ---- 20: table settings ---------------------------------------------------------------------------
int GameTable::OnTableSettings(const uint8_t* d, uint16_t) {
  m_nStakeMode = get_u32(d, 0);
  m_bNamesHidden = d[10] != 0;
  m_nStartSeconds = d[5];
  char phone[32];
  CopyField(phone, sizeof phone, d + 76, 32);
  char line[96];
  std::snprintf(line, sizeof line, "咨询电话：%s", phone);
  CopySeatName(m_szPrizePhone, line, 31);
  CopyField(m_szPrizeUrl, sizeof m_szPrizeUrl, d + 12, 64);
  plat::LocalTime t = plat::GetLocalTime();
  std::memset(m_szPrizeDate, 0, sizeof m_szPrizeDate);
  std::snprintf(m_szPrizeDate, sizeof m_szPrizeDate, "%d-%d-%d", t.year, t.month, t.day);
  m_bPrizeOn = d[11];
  if (m_nReadyCount == 3 && !IsOnlooker() && m_pStartButton->IsVisible()) {
    m_nStartCountdownView = 0;
    if (Host()) Host()->SetClock(kClockStart, m_nStartSeconds);
  }
  return 1;
}

// ---- 21: round start -----------------------------------------------------------------------------
int GameTable::OnRoundStart(const uint8_t* d, uint16_t) {
  if (d[9] > 4) return Refuse(21, "banker seat out of range");
  m_pStartButton->Show(false);
  m_nStartCountdownView = 4;
  ResetRound();
  ResetTableUi();
  if (IsOnlooker()) m_pEndPanel->Show(false);
  m_pGameInfo->SetNumber2(get_u32(d, 1));
  m_pGameInfo->SetNumber3(get_u32(d, 5));
  m_pGameInfo->Show(true);
  for (GUI* s : m_pTrusteeSign) s->Show(false);
  m_nBankerSeat = d[9];
  ShowBankerSign(m_nBankerSeat);
  Sound("game.snd_start");
  return 1;
}

// ---- 22: cards of a seat ------------------------------------------------------------------------------
int GameTable::OnDeal(const uint8_t* d, uint16_t) {
  uint8_t op = d[0], seat = d[1], count = d[2];
  if (op > 3) return Refuse(22, "operation out of range");
  if (count > kMaxHand) return Refuse(22, "more than 27 cards");
  if (seat < 4 && !AllIds(d + 3, count, 55)) return Refuse(22, "card id out of range");
  // The table's layout at the end places every seat, so no seat is placed here first.
  if (seat < 4) {
    int v = GetHostInterface() ? GetHostInterface()->SeatToView(seat) % 4 : ViewOfSeat(seat);
    CardFace faces[kMaxHand];
    FacesFromIds(d + 3, count, faces);
    HandCtrl* hand = m_pHand[v];
    switch (op) {
      case 0: break;
      case 1: hand->AddCards(faces, count, true); break;
      case 2: hand->RemoveCards(faces, count, true); break;
      case 3: hand->SetCards(faces, count, true); break;
    }
    if (v == 0 && op != 2) {
      SortHand(0);
      m_nSortMode = 0;
    }
    if (v == 0 && op == 3 && !IsOnlooker()) {
      uint8_t ids[kMaxHand] = {};
      std::memcpy(ids, d + 3, count);
      const char* items[3];
      int k = 0;
      if (CardRules::HasFourJokers(ids)) items[k++] = "四个王";
      if (CardRules::CountEightOfAKind(ids)) items[k++] = "八喜";
      if (CardRules::CountSevenOfAKind(ids)) items[k++] = "七喜";
      if (k) {
        std::string text = "【  ";
        for (int i = 0; i < k; ++i) text += std::string(i ? "、" : "") + items[i];
        text += "  】";
        char msg[256];
        std::snprintf(msg, sizeof msg, "恭喜你摸到了\n%s\n请在牌局结算后按提示领取\n奖品!", text.c_str());
        m_pPrizeHint->ShowText(msg);
        m_pPrizeHint->BringToTop();
      }
    }
    hand->SetSpacing(18, 40);
    if (v == 0) hand->SetEnabled(!IsOnlooker());
  }
  SetSize(0, 0);
  return 1;
}

// ---- 23: partner card ------------------------------------------------------------------------------------
int GameTable::OnPartnerCard(const uint8_t* d, uint16_t) {
  if (d[0] == 1) {
    if (d[1] < 1 || d[1] > 54) return 1;   // no such card: nothing to show
    m_nPartnerCard = d[1];
    m_pGameInfo->SetSmallCard(d[1]);
  } else if (d[0] == 2) {
    if (d[2] > 3) return Refuse(23, "partner seat out of range");
    m_nPartnerSeat = d[2] + 1;
    ShowPartnerSign(m_nPartnerSeat);
    PlayChickEffect();
  }
  return 1;
}

// ---- 24: roar or decline --------------------------------------------------------------------------------------
int GameTable::OnRoar(const uint8_t* d, uint16_t) {
  if (d[0] > 3) return Refuse(24, "seat out of range");
  int v = ViewOfSeat(d[0]);
  m_pRoarSign[v]->SetFrame(d[1] ? 0 : 1, true, false);
  m_pRoarSign[v]->Show(true);
  PlaySeatVoice(d[1] ? "hou" : "nohou", d[0]);
  if (v == 0) {
    m_pRoarButton->Show(false);
    m_pNoRoarButton->Show(false);
  }
  return 1;
}

// ---- 25: roar result and banker -----------------------------------------------------------------------------------
int GameTable::OnBanker(const uint8_t* d, uint16_t) {
  if (d[0] > 4 || d[1] > 4) return Refuse(25, "seat out of range");
  EnableSortAndTrim();
  m_pRoarButton->Show(false);
  m_pNoRoarButton->Show(false);
  m_nBankerSeat = d[1];
  if (d[0] >= 1) {
    int rv = ViewOfSeat(d[0] - 1);
    for (int v = 0; v < 4; ++v) {
      if (v == rv) {
        m_pRoarSign[v]->SetFrame(0, true, false);
        m_pRoarSign[v]->Show(true);
      } else {
        m_pRoarSign[v]->Show(false);
      }
    }
    m_pGameInfo->SetLayout(int(m_nStakeMode % 3));
  } else {
    for (GUI* s : m_pRoarSign) s->Show(false);
    m_pGameInfo->SetLayout(3 + int(m_nStakeMode % 3));
    if (int(GetOwnSeat()) != int(d[1]) - 1 && m_nPartnerCard >= 1 && m_nPartnerCard <= 54) {
      CardFace faces[kMaxHand];
      int n = m_pHand[0]->GetCards(faces);
      for (int i = 0; i < n; ++i)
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
int GameTable::OnPlay(const uint8_t* d, uint16_t) {
  uint8_t seat = d[0], n = d[1];
  if (seat > 3) return Refuse(26, "seat out of range");
  if (n > kMaxHand) return Refuse(26, "more than 27 cards");
  if (!AllIds(d + 7, n, 54)) return Refuse(26, "card id out of range");
  int32_t announced = int32_t(get_u32(d, 3));
  if (n > 0 && !CardRules::ValidPlayType(announced)) return Refuse(26, "play type out of range");
  int v = ViewOfSeat(seat);
  if (n == 0) {
    std::memset(m_CurrentTrick[v], 0, kMaxHand);
    m_pPassSign[v]->Show(true);
    m_pPlayed[v]->Clear(true);
    PlaySeatVoice("pass", seat);
    if (v == 0) {
      for (GUI* b : {m_pOutButton, m_pPassButton, m_pHintButton}) b->Show(false);
      m_pClock->Show(false);
    }
    return 1;
  }
  for (GUI* b : {m_pOutButton, m_pPassButton, m_pHintButton, m_pRoarButton}) b->Show(false);
  m_pClock->Show(false);
  m_nLastPlayType = announced;
  m_pPassSign[v]->Show(false);
  std::memset(m_CurrentTrick[v], 0, kMaxHand);
  std::memcpy(m_CurrentTrick[v], d + 7, n);
  uint8_t cards[kMaxHand] = {};
  std::memcpy(cards, d + 7, n);
  OrderPlayByJokers(cards, n, d + 34);
  CardFace faces[kMaxHand];
  FacesFromIds(cards, n, faces);
  m_pHand[v]->RemovePlay(faces, n, true);
  m_pHand[v]->DeselectAll(true);
  m_pPlayed[v]->SetCards(faces, n, true);
  LayoutSeat(Width(), Height(), v);
  uint8_t sorted[kMaxHand] = {};
  std::memcpy(sorted, d + 7, n);
  // Voice and effect read the play as announced when its cards allow it, so they agree.
  PlayInfo info = table_voice::ClassifyForVoice(m_Rules, sorted, n, PlayTypeFromWire(announced));
  OnPlayApplied(v, info, announced, d + 7, n);
  PlayPlayEffect(info, announced);
  if (!d[2]) PlayVoice(info.type, int(info.count), info.value, seat, m_nLastPlayView == 4);
  m_nLastPlayView = uint8_t(v);
  return 1;
}

// ---- 27: a new trick ------------------------------------------------------------------------------------------------------
int GameTable::OnNewTrick(const uint8_t* d, uint16_t) {
  if (d[0] > 4) return Refuse(27, "leader out of range");
  m_nTurnSeat = d[0];
  m_nLastPlayView = 4;
  for (int v = 0; v < 4; ++v) {
    m_pPassSign[v]->Show(false);
    std::memcpy(m_PreviousTrick[v], m_CurrentTrick[v], kMaxHand);
    m_pPlayed[v]->Clear(true);
  }
  m_nLastPlayType = 0;
  std::memset(m_CurrentTrick, 0, sizeof m_CurrentTrick);
  return 1;
}

// ---- 28: seat numbers ------------------------------------------------------------------------------------------------------
int GameTable::OnSeatNumbers(const uint8_t* d, uint16_t) {
  switch (d[0]) {
    case 1:
      for (int s = 0; s < 4; ++s) {
        int v = ViewOfSeat(s);
        uint8_t count = d[2 + s];
        m_pSeatInfo[v]->SetCardCount(count);
        if (count == 1 && !m_pAlarm[v]->IsVisible()) {
          m_pAlarm[v]->Show(true);
          m_pAlarm[v]->Play(-1, 1, true);
        } else if (count == 0) {
          m_pAlarm[v]->Show(false);
        }
      }
      break;
    case 2:
      for (int s = 0; s < 4; ++s) m_pSeatInfo[ViewOfSeat(s)]->SetScore(int32_t(get_u32(d, 6 + 4 * size_t(s))));
      break;
    case 3:
      m_pGameInfo->SetNumber1(d[1]);
      break;
  }
  return 1;
}

// ---- 29: see cards ------------------------------------------------------------------------------------------------------------
int GameTable::OnSeeCards(const uint8_t* d, uint16_t) {
  char name[32];
  CopyField(name, sizeof name, d + 9, 32);
  char line[160];
  if (IsOnlooker()) {
    switch (d[0]) {
      case 0: case 2: return 0;
      case 1: AddSystemLine("对方正在处理申请要求，请稍后申请。", 1); return 1;
      case 3:
        m_bSeeAnswered = 1;
        m_pSeeButton->Enable(0);
        std::snprintf(line, sizeof line, "%s同意了你申请看牌的要求。", name);
        AddSystemLine(line, 1);
        return 1;
      default:
        m_bSeeAnswered = 1;
        m_pSeeButton->Enable(0);
        AddSystemLine("对方拒绝了你申请看牌的要求。", 1);
        return 1;
    }
  }
  if (d[0] != 2) return 0;
  m_nSeeRequesterLow = get_u32(d, 1);
  m_nSeeRequesterHigh = get_u32(d, 5);
  std::snprintf(line, sizeof line, "%s申请看你的牌，你同意吗？\n同意点确定，拒绝点取消。", name);
  m_pSeeCardsDialog->Show(line, m_nSeeRequesterLow, m_nSeeRequesterHigh);
  if (Host()) Host()->SetClock(kClockSeeAnswer, 10);
  return 1;
}

// ---- 30: the watched hand --------------------------------------------------------------------------------------------------------
int GameTable::OnWatchedHand(const uint8_t* d, uint16_t) {
  if (!IsOnlooker()) return 0;
  if (d[0] > kMaxHand) return Refuse(30, "more than 27 cards");
  if (!AllIds(d + 1, d[0], 54)) return Refuse(30, "card id out of range");
  CardFace faces[kMaxHand];
  int n = FacesFromIds(d + 1, d[0], faces);
  m_pHand[0]->SetCards(faces, n, true);
  m_pHand[0]->SetEnabled(false);
  SortHand(0);
  m_pHand[0]->SetSpacing(18, 40);
  LayoutSeat(Width(), Height(), 0);
  return 1;
}

// ---- 31: a seat's cards in its small-card row --------------------------------------------------------------------------------------
int GameTable::OnShowSeatCards(const uint8_t* d, uint16_t) {
  if (d[0] > 3) return Refuse(31, "seat out of range");
  if (d[1] > kMaxHand) return Refuse(31, "more than 27 cards");
  if (!AllIds(d + 2, d[1], 54)) return Refuse(31, "card id out of range");
  int v = ViewOfSeat(d[0]);
  m_nShowCardsView = uint8_t(v);
  std::memset(m_ShownCards, 0, sizeof m_ShownCards);
  std::memcpy(m_ShownCards, d + 2, d[1]);
  GroupHand(m_ShownCards, d[1]);
  ShowSmallCards(v, m_ShownCards);
  return 1;
}

// ---- 32: notices -------------------------------------------------------------------------------------------------------------------
int GameTable::OnBombNotice(const uint8_t* d, uint16_t) {
  if (d[1] > 3) return Refuse(32, "seat out of range");
  switch (d[0]) {
    case 3: PlaySeatVoice("bomb_7xi_beep", d[1]); break;
    case 2: PlaySeatVoice("bomb_8xi_beep", d[1]); break;
    case 1: PlaySeatVoice("bomb_king_beep", d[1]); break;
    case 4:
      PlaySeatVoice("jiefeng", d[1]);
      PlayJiefengEffect();
      break;
    case 5: {
      PlaySeatVoice("chadi", d[1]);
      GUI* a = m_pAlarm[ViewOfSeat(d[1])];
      a->Show(true);
      a->Play(-1, 1, true);
      break;
    }
  }
  return 1;
}

// ---- 33: finishing order -------------------------------------------------------------------------------------------------------------
int GameTable::OnFinishOrder(const uint8_t* d, uint16_t) {
  for (int s = 0; s < 4; ++s) {
    if (d[s] == 1) m_nFirstOut = uint8_t(s + 1);
    if (d[s] == 2) m_nSecondOut = uint8_t(s + 1);
  }
  ShowFirstOutSign();
  ShowSecondOutSign();
  return 1;
}

// ---- 34, 35: video ids ------------------------------------------------------------------------------------------------------------------
int GameTable::OnSeatVideoId(const uint8_t* d, uint16_t) {
  if (d[5] > 3) return Refuse(34, "seat out of range");
  if (d[0] == 1) m_nVideoUserId[ViewOfSeat(d[5])] = get_u32(d, 1);
  return 1;
}

int GameTable::OnSeatVideoIds(const uint8_t* d, uint16_t) {
  for (int s = 0; s < 4; ++s) m_nVideoUserId[ViewOfSeat(s)] = get_u32(d, 4 * size_t(s));
  return 1;
}

// ---- 36: trustee -----------------------------------------------------------------------------------------------------------------------------
int GameTable::OnTrustee(const uint8_t* d, uint16_t) {
  if (d[0] > 3) return Refuse(36, "seat out of range");
  int v = ViewOfSeat(d[0]);
  if (d[1] == 1) m_pTrusteeSign[v]->Show(true);
  else if (d[1] == 2) m_pTrusteeSign[v]->Show(false);
  if (v == 0 && (d[1] == 1 || d[1] == 2)) {
    m_bOwnTrustee = d[1] == 1;
    ApplyTrusteeButtons(m_bOwnTrustee != 0);
  }
  return 1;
}

// ---- 37: the whole table after a join or a return --------------------------------------------------------------------------------------------
int GameTable::OnRestore(const uint8_t* d, uint16_t) {
  uint32_t phase = get_u32(d, 0);
  if (phase > 2) return Refuse(37, "phase out of range");
  for (int off : {4, 6, 8, 9})
    if (d[off] > 4) return Refuse(37, "seat out of range");
  int32_t lastType = int32_t(get_u32(d, 36));
  if (!CardRules::ValidPlayType(lastType)) return Refuse(37, "play type out of range");
  m_nPhase = phase;
  m_nTurnSeat = d[6];
  m_nLastPlayView = d[7] >= 1 && d[7] <= 4 ? uint8_t(ViewOfSeat(d[7] - 1)) : 4;
  m_nPartnerSeat = d[8];
  m_nBankerSeat = d[4];
  m_nLastPlayType = lastType;
  m_pGameInfo->SetNumber2(get_u32(d, 28));
  m_pGameInfo->SetNumber3(get_u32(d, 32));
  m_pGameInfo->Show(true);
  if (d[5] != 0 && m_nTurnSeat >= 1 && !IsOwnTurn() && Host() && Host()->IsRoundRunning()) {
    MoveClockTo(ViewOfSeat(m_nTurnSeat - 1), d[5]);
    Host()->SetClock(kClockTurn, d[5]);
  }
  ShowPartnerSign(m_nPartnerSeat);
  ShowBankerSign(m_nBankerSeat);
  m_nPartnerCard = d[10] <= 54 ? d[10] : 0;
  m_pGameInfo->SetSmallCard(m_nPartnerCard);
  m_pGameInfo->SetNumber1(d[11]);
  for (int s = 0; s < 4; ++s) {
    int v = ViewOfSeat(s);
    m_nLastResult[v] = int32_t(get_u32(d, 40 + 4 * size_t(s)));
    m_nTotalResult[v] = int32_t(get_u32(d, 56 + 4 * size_t(s)));
    if (d[20 + s]) {
      char line[128];
      if (m_nStakeMode == 0) {
        char name[33] = {};
        std::memcpy(name, m_pSeatName[v]->GetText(), strnlen(m_pSeatName[v]->GetText(), 32));
        std::snprintf(line, sizeof line, "%s正在断线等待重连中，请稍后。", name);
      } else {
        std::snprintf(line, sizeof line, "有人断线等待重连中，等稍后。");
      }
      AddSystemLine(line, 1);
    }
    for (int i = 0; i < kMaxHand; ++i) {
      uint8_t id = d[72 + 27 * s + i];
      m_PreviousTrick[v][i] = id <= 54 ? id : 0;
    }
    if (d[24 + s]) {
      m_pTrusteeSign[v]->Show(true);
      if (v == 0 && !IsOnlooker()) {
        m_bOwnTrustee = 1;
        ApplyTrusteeButtons(true);
      }
    }
    if (phase == 1 && d[12 + s]) {
      m_pRoarSign[v]->SetFrame(1, true, false);
      m_pRoarSign[v]->Show(true);
    } else {
      m_pRoarSign[v]->Show(false);
    }
  }
  if (d[9] >= 1) {
    GUI* r = m_pRoarSign[ViewOfSeat(d[9] - 1)];
    r->SetFrame(0, true, false);
    r->Show(true);
    m_pGameInfo->SetLayout(int(m_nStakeMode % 3));
  } else {
    m_pGameInfo->SetLayout(3 + int(m_nStakeMode % 3));
  }
  if (phase >= 1) EnableSortAndTrim();
  if (phase == 2) {
    for (int s = 0; s < 4; ++s) {
      int v = ViewOfSeat(s);
      uint8_t row[kMaxHand] = {};
      int k = 0;
      for (int i = 0; i < kMaxHand; ++i) {
        uint8_t id = d[180 + 27 * s + i];
        if (id >= 1 && id <= 54) row[k++] = id;
      }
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
int GameTable::OnTurn(const uint8_t* d, uint16_t) {
  if (d[0] < 1 || d[0] > 4) return Refuse(38, "seat out of range");
  uint32_t seconds = std::min<uint32_t>(get_u32(d, 1), 999);
  uint32_t phase = get_u32(d, 5);
  int v = GetHostInterface() ? GetHostInterface()->SeatToView(uint8_t(d[0] - 1)) % 4 : ViewOfSeat(d[0] - 1);
  m_nTurnSeat = d[0];
  m_pPlayed[v]->Clear(true);
  m_pPassSign[v]->Show(false);
  MoveClockTo(v, seconds);
  if (Host()) Host()->SetClock(kClockTurn, int(seconds));
  if (IsOnlooker()) return 1;
  if (v == 0 && Hwnd() && plat::GetForegroundWindow() != Hwnd()) {
    if (m_bFlashWindow) plat::FlashWindow(Hwnd(), true);
    SetTopmost(m_bTopmost != 0);
  }
  if (phase == 1) {
    m_nPhase = 1;
    if (v == 0) ApplyTrusteeButtons(m_bOwnTrustee != 0);
    EnableSortAndTrim();
  } else if (phase == 2) {
    EnableSortAndTrim();
    m_nPhase = 2;
    if (v != 0) {
      for (GUI* b : {m_pPassButton, m_pRoarButton, m_pOutButton, m_pHintButton}) b->Show(false);
    } else {
      PrepareOwnTurn();
    }
  }
  return 1;
}
