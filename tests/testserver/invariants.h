// The rules' invariants of one finished round, checked from the engine's record
// of it: every card played once, every trick won by its highest play, the
// settlement consistent with who went out. And the invariants of what one
// client receives: exact lengths, notices only for the plays they name, the
// partner's cards only for a player who is out, the panels' points, video ids.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "game/rules/card_rules.h"
#include "tools/testserver/engine.h"

namespace ts::test {

inline void ExpectRoundInvariants(const RoundResult& r, PlayJudge& judge) {
  // Every card of the two packs was dealt once, and is either played once or left in a hand.
  std::map<u8, int> dealt, seen;
  for (const Cards& h : r.dealt) { EXPECT_EQ(h.size(), 27u); for (u8 c : h) ++dealt[c]; }
  for (u8 id = 1; id <= 54; ++id) EXPECT_EQ(dealt[id], 2) << "card " << int(id);
  std::array<Cards, kSeats> held = r.dealt;
  for (const PlayRecord& p : r.plays) {
    for (u8 c : p.cards) ++seen[c];
    EXPECT_TRUE(RemoveCards(held[p.seat], p.cards)) << "seat " << p.seat << " played cards it did not hold";
  }
  for (int s = 0; s < kSeats; ++s) {
    Cards left = FromRow(r.settlement.cardsLeft[s], 27);
    left.erase(std::remove(left.begin(), left.end(), 0), left.end());
    std::sort(left.begin(), left.end());
    Cards expect = held[s];
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(left, expect) << "cards left of seat " << s;
    for (u8 c : left) ++seen[c];
  }
  EXPECT_EQ(seen, dealt);

  // Tricks: every play after the lead beats the play before it, and the trick
  // goes to its last play.
  std::vector<std::pair<int, Cards>> winners;
  const PlayRecord* best = nullptr;
  for (const PlayRecord& p : r.plays) {
    if (p.leading) {
      if (best) winners.push_back({best->seat, best->cards});
      best = &p;
      continue;
    }
    if (p.cards.empty()) continue;
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(judge.Beats(best->cards, best->type, p.cards, p.type)) << "a play that does not beat the trick";
    best = &p;
  }
  ASSERT_LE(r.trickWinners.size(), winners.size() + 1);
  for (size_t i = 0; i < r.trickWinners.size() && i < winners.size(); ++i) {
    EXPECT_EQ(r.trickWinners[i].first, winners[i].first) << "trick " << i;
    EXPECT_EQ(r.trickWinners[i].second, winners[i].second) << "trick " << i;
  }

  // The settlement follows from the sides and the finishing order.
  const SettlementMsg& st = r.settlement;
  ASSERT_FALSE(r.finishOrder.empty());
  std::array<bool, kSeats> bankerSide{};
  for (int s = 0; s < kSeats; ++s) bankerSide[s] = s == r.banker || (r.roarer < 0 && s == r.partner);
  std::array<u8, kSeats> won{};
  if (r.roarer >= 0) {
    EXPECT_EQ(r.banker, r.roarer);
    EXPECT_EQ(r.finishOrder.size(), 1u);
    for (int s = 0; s < kSeats; ++s) won[s] = (s == r.roarer) == (r.finishOrder[0] == r.roarer);
  } else {
    ASSERT_GE(r.partner, 0);
    EXPECT_NE(r.partner, r.banker);
    std::array<int, 2> out{};
    for (int s : r.finishOrder) ++out[bankerSide[s] ? 0 : 1];
    int side = out[0] == 2 ? 0 : 1;
    EXPECT_EQ(out[side], 2) << "the round ended before a side was out";
    EXPECT_LT(out[1 - side], 2);
    for (int s = 0; s < kSeats; ++s) won[s] = bankerSide[s] == (side == 0);
    bool twoFirst = bankerSide[r.finishOrder[0]] == bankerSide[r.finishOrder[1]];
    EXPECT_EQ(st.factor, twoFirst ? 2 : 1);
  }
  i64 sum = 0;
  for (int s = 0; s < kSeats; ++s) {
    EXPECT_EQ(st.won[s], won[s]) << "seat " << s;
    EXPECT_EQ(st.points[s] > 0, won[s] != 0) << "seat " << s;
    sum += st.points[s];
    bool out = std::find(r.finishOrder.begin(), r.finishOrder.end(), s) != r.finishOrder.end();
    EXPECT_EQ(out, held[s].empty()) << "seat " << s;
  }
  EXPECT_EQ(sum, 0);
}

// The notice a play must bring, from what its cards are (the classifier with
// no preferred type); 0 for none. A chain of bombs is measured on its own and
// brings none: the client shows it from the play itself.
inline u8 NoticeForPlay(const Cards& cards) {
  CardRules rules;
  CardArray a{};
  std::copy(cards.begin(), cards.end(), a.begin());
  PlayInfo info = rules.ClassifyPlay(a.data(), int(cards.size()), PlayType::Empty, nullptr);
  switch (info.type) {
    case PlayType::FourJokers: return NoticeMsg::kFourJokers;
    case PlayType::EightOfAKind: return NoticeMsg::kEight;
    case PlayType::SevenOfAKind: return NoticeMsg::kSeven;
    case PlayType::BombChain: {
      CardArray b{};
      std::copy(cards.begin(), cards.end(), b.begin());
      int bombs = 0, width = 0;
      u8 top = 0;
      rules.MeasureBombChain(b.data(), bombs, width, top);
      EXPECT_GE(bombs, 2) << "a chain of bombs that does not measure as one";
      EXPECT_GE(width, 4);
      return 0;
    }
    default: return 0;
  }
}

// What one client received (`own`: its seat, -1 for an onlooker), message by
// message; M has .code and .body. Works over any number of rounds.
template <class M>
void ExpectTranscriptInvariants(const std::vector<M>& messages, int own) {
  // The points a seat's number panel shows: its tricks' fives (5), tens and
  // kings (10) of the round, the last trick with the settlement.
  auto cardPoints = [](const Cards& cards) {
    i64 sum = 0;
    for (u8 c : cards)
      if (c >= 1 && c <= 52) sum += c % 13 == 5 ? 5 : c % 13 == 10 || c % 13 == 0 ? 10 : 0;
    return sum;
  };
  std::array<i64, kSeats> points{};
  i64 trickPoints = 0;
  bool trickKnown = true;                        // false in a trick that began before a full state
  bool adoptScores = true;                       // a client that came in later takes the points as they stand
  bool scoresOwed = false;                       // a deal or a settlement not yet followed by the points
  bool scoresSincePlay = false;                  // the points came after the last play or pass
  bool shownStale = false;                       // the shown partner played since it was shown
  std::array<int, kSeats> counts{};
  std::array<bool, kSeats> out{};
  std::optional<std::array<u32, kSeats>> videoIds;
  int banker = -1, partner = -1, lastPlaySeat = -1;
  u8 partnerCard = 0;
  Cards ownDealt;
  u8 pendingNotice = 0;                          // the notice the last play still owes
  int pendingSeat = -1;
  int shownSeat = -1;                            // the partner whose cards were last shown
  Cards shownHand;                               // those cards, less what it played since
  bool jiefengPending = false;
  int jiefengSeat = -1;
  auto settleNotice = [&](const char* where) {
    EXPECT_EQ(pendingNotice, 0) << "the notice of a special play of seat " << pendingSeat << " is missing before " << where;
    pendingNotice = 0;
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    const u16 code = messages[i].code;
    const Bytes& b = messages[i].body;
    ASSERT_EQ(int(b.size()), ExpectedLength(code) > 0 ? ExpectedLength(code) : int(b.size()))
        << "message " << i << " code " << code;
    if (jiefengPending) {
      EXPECT_EQ(code, NewTrickMsg::kCode) << "a partner's lead notice not followed by the new trick";
      if (code == NewTrickMsg::kCode) { EXPECT_EQ(b[0], jiefengSeat + 1) << "the notice names another leader"; }
      jiefengPending = false;
    }
    switch (code) {
      case RoundStartMsg::kCode:
        EXPECT_FALSE(scoresOwed) << "a settlement without the points on the panels";
        scoresOwed = true;
        points.fill(0);
        trickPoints = 0;
        trickKnown = true;
        shownStale = false;
        banker = b[9] - 1; partner = -1; lastPlaySeat = -1; out.fill(false); ownDealt.clear();
        shownSeat = -1; shownHand.clear();
        break;
      case SeatCardsMsg::kCode:
        if (b[0] == SeatCardsMsg::kSet && b[1] == own && ownDealt.empty()) ownDealt.assign(b.begin() + 3, b.begin() + 3 + b[2]);
        break;
      case PartnerCardMsg::kCode:
        if (b[0] == 1) partnerCard = b[1];
        if (b[0] == 2) partner = b[2];
        break;
      case BankerMsg::kCode: banker = b[1] - 1; break;
      case FullStateMsg::kCode:
        // A returning client: the state as it stands.
        banker = b[4] - 1;
        lastPlaySeat = b[7] >= 1 && b[7] <= 4 ? b[7] - 1 : -1;
        if (b[8] >= 1 && b[8] <= 4) partner = b[8] - 1;
        partnerCard = b[10];
        trickKnown = false;                      // earlier plays of the trick are not in the state
        break;
      case PlayMsg::kCode: {
        settleNotice("the next play");
        scoresSincePlay = false;
        if (b[1] == 0) break;
        Cards cards(b.begin() + 7, b.begin() + 7 + b[1]);
        lastPlaySeat = b[0];
        trickPoints += cardPoints(cards);
        pendingNotice = NoticeForPlay(cards);
        pendingSeat = b[0];
        // The partner shown to this player plays cards from the hand shown.
        if (b[0] == shownSeat) {
          EXPECT_TRUE(RemoveCards(shownHand, cards)) << "a play from outside the shown hand";
          shownStale = true;
        }
        break;
      }
      case NoticeMsg::kCode: {
        const u8 kind = b[0], seat = b[1];
        ASSERT_LT(seat, kSeats);
        if (kind == NoticeMsg::kJiefeng) {
          // The winner of the trick is out and its partner leads.
          EXPECT_GE(lastPlaySeat, 0);
          if (lastPlaySeat >= 0) { EXPECT_TRUE(out[lastPlaySeat]) << "a partner's lead while the winner is still in"; }
          EXPECT_NE(seat, lastPlaySeat);
          jiefengPending = true;
          jiefengSeat = seat;
          break;
        }
        ASSERT_TRUE(kind >= 1 && kind <= 3) << "notice kind " << int(kind) << " the table never sends";
        EXPECT_EQ(kind, pendingNotice) << "notice " << int(kind) << " after a play that is not that";
        EXPECT_EQ(seat, pendingSeat);
        pendingNotice = 0;
        break;
      }
      case NewTrickMsg::kCode:
        settleNotice("the new trick");
        EXPECT_TRUE(scoresSincePlay) << "a trick closed without its points on the panels";
        lastPlaySeat = -1;
        break;
      case TurnMsg::kCode:
        settleNotice("the next turn");
        EXPECT_FALSE(scoresOwed) << "the deal without the points on the panels";
        EXPECT_FALSE(shownStale) << "the shown partner's cards are out of date";
        break;
      case SeatNumbersMsg::kCode:
        if (b[0] == SeatNumbersMsg::kCounts) for (int s = 0; s < kSeats; ++s) counts[s] = b[2 + s];
        if (b[0] == SeatNumbersMsg::kScores) {
          // Sent as a trick closes: its points have gone to its last play.
          if (trickKnown && lastPlaySeat >= 0) points[lastPlaySeat] += trickPoints;
          adoptScores = adoptScores || !trickKnown;
          trickPoints = 0;
          trickKnown = true;
          for (int s = 0; s < kSeats; ++s) {
            const u32 shown = get_u32(b.data(), 6 + 4 * s);
            EXPECT_LE(shown, 200u) << "seat " << s << ": more than the packs' points, or below zero";
            if (adoptScores) points[s] = shown;
            EXPECT_EQ(i64(shown), points[s]) << "the panel's points of seat " << s;
          }
          adoptScores = false;
          scoresOwed = false;
          scoresSincePlay = true;
        }
        break;
      case FinishOrderMsg::kCode:
        for (int s = 0; s < kSeats; ++s) out[s] = b[s] != 0;
        break;
      case ShowSeatCardsMsg::kCode: {
        // Only a player who is out sees its partner's hand, and only once it
        // knows who the partner is.
        const int seat = b[0];
        ASSERT_GE(own, 0) << "an onlooker was shown a seat's cards";
        ASSERT_LT(seat, kSeats);
        EXPECT_TRUE(out[own]) << "a player still in was shown seat " << seat;
        EXPECT_FALSE(out[seat]);
        EXPECT_NE(seat, own);
        bool holdsCard = std::count(ownDealt.begin(), ownDealt.end(), partnerCard) > 0;
        if (partner < 0) {
          EXPECT_TRUE(holdsCard && own != banker) << "cards shown before the partner is known";
          EXPECT_EQ(seat, banker);
        } else {
          bool ownSide = own == banker || own == partner;
          bool seatSide = seat == banker || seat == partner;
          EXPECT_EQ(ownSide, seatSide) << "seat " << seat << " is not the partner of seat " << own;
        }
        EXPECT_EQ(b[1], counts[seat]) << "shown cards and the seat's count differ";
        Cards cards(b.begin() + 2, b.begin() + 2 + b[1]);
        if (seat == shownSeat) {
          Cards was = shownHand;
          std::sort(was.begin(), was.end());
          std::sort(cards.begin(), cards.end());
          EXPECT_EQ(cards, was) << "the shown hand changed by more than the partner's plays";
        }
        shownSeat = seat;
        shownHand = cards;
        shownStale = false;
        break;
      }
      case SeatVideoIdsMsg::kCode: {
        std::array<u32, kSeats> ids;
        for (int s = 0; s < kSeats; ++s) { ids[s] = get_u32(b.data(), 4 * s); EXPECT_NE(ids[s], 0u); }
        if (videoIds) { EXPECT_EQ(*videoIds, ids) << "the video ids changed without a message 34"; }
        videoIds = ids;
        break;
      }
      case SeatVideoIdMsg::kCode:
        EXPECT_EQ(b[0], 1);
        EXPECT_NE(get_u32(b.data(), 1), 0u);
        ASSERT_LT(b[5], kSeats);
        if (videoIds) (*videoIds)[b[5]] = get_u32(b.data(), 1);
        break;
      case SettlementMsg::kCode: {
        settleNotice("the settlement");
        // The shown row stays on the client's table until the next round: it
        // must hold what the partner kept, nothing after its last card.
        EXPECT_FALSE(shownStale) << "the shown partner's cards are out of date at the settlement";
        // The round's last trick goes to its last play.
        if (trickKnown && lastPlaySeat >= 0) points[lastPlaySeat] += trickPoints;
        adoptScores = adoptScores || !trickKnown;
        trickPoints = 0;
        trickKnown = true;
        scoresOwed = true;
        break;
      }
      default: break;
    }
  }
}

}  // namespace ts::test
