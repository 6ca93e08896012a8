/*
 * Runs a four-seat card table as a state machine that goes from idle through the roar phase to
 * play and back to idle. The seats' messages enter through OnRoar, OnPlay and OnTrustee, which
 * refuse a wrong phase or seat before they change state, and an accepted one ends in RunAutomatic,
 * so that automatic seats act through the same checks. The turn, the trick (last play, its type,
 * passes) and the finishing order are the shared state that decides who may do what. StartRound
 * must come first, and time passes only when Tick or another call reads the clock. Settle leaves
 * the table idle with the next banker chosen.
 */
#include "tools/testserver/engine.h"

#include <algorithm>
#include <climits>

#include "game/rules/card_rules.h"

namespace ts {

// Counts copies, since the two packs hold each id twice. With one card 5 in hand and {5, 5} asked
// for, the first takes the count from 1 to 0 and the second finds 0 and fails.
bool HoldsCards(const Cards& hand, const Cards& cards) {
  std::array<int, 256> held{};
  for (u8 c : hand) ++held[c];
  for (u8 c : cards)
    if (held[c]-- == 0) return false;
  return true;
}

bool RemoveCards(Cards& hand, const Cards& cards) {
  // Checked before the first erase: a refusal leaves the hand whole, and find below cannot come
  // back with end(), which erase must not be given.
  if (!HoldsCards(hand, cards)) return false;
  for (u8 c : cards) hand.erase(std::find(hand.begin(), hand.end(), c));
  return true;
}

CardRow ToRow(const Cards& cards) {
  CardRow row{};
  for (size_t i = 0; i < cards.size() && i < row.size(); ++i) row[i] = cards[i];
  return row;
}

Cards FromRow(const CardRow& row, int count) {
  // Keeps the range inside the row for a negative or too large count.
  count = std::clamp(count, 0, kHandSize);
  return Cards(row.begin(), row.begin() + count);
}

namespace {

// The points of cards in a trick: 5 a five, 10 a ten or a king; jokers none.
u32 CardPoints(const Cards& cards) {
  u32 points = 0;
  for (u8 c : cards) {
    if (c < 1 || c > 52) continue;                 // jokers and non-cards count nothing
    // Ids run in suits of 13, so the remainder is the point, and a remainder of 0 is the king. Id
    // 18 gives 5 and counts 5; id 39 gives 0, becomes 13 and counts 10.
    const int point = c % 13 == 0 ? 13 : c % 13;
    points += point == 5 ? 5 : point == 10 || point == 13 ? 10 : 0;
  }
  return points;
}

}  // namespace

// The judge, clock, output and log are kept by reference or pointer and must outlive the table. A
// first banker outside 0 to 3 is drawn from the same seeded generator that later shuffles the
// packs.
GameEngine::GameEngine(const EngineConfig& config, PlayJudge& judge, Clock& clock, TableOutput& out, Log& log)
    : config_(config), judge_(judge), clock_(clock), out_(&out), log_(log), rng_(config.seed) {
  settings_.stakeMode = config.stakeMode;
  settings_.startSeconds = config.startSeconds;
  banker_ = config.firstBanker >= 0 && config.firstBanker < kSeats ? config.firstBanker : int(rng_.Below(kSeats));
}

void GameEngine::SetBot(int seat, bool bot) {
  if (seat < 0 || seat >= kSeats) return;
  seats_[seat].bot = bot;
  RunAutomatic();
}

// A returning player gets no new turn clock: the deadline set when the turn began still holds, so
// the RunAutomatic below may time the seat out at once.
void GameEngine::SetConnected(int seat, bool connected) {
  if (seat < 0 || seat >= kSeats) return;
  seats_[seat].connected = connected;
  // A dropped player's turn is played for at once (after the think delay).
  if (!connected && seat == turn_ && phase_ != Phase::kIdle) autoDueMs_ = clock_.NowMs() + config_.thinkMs;
  RunAutomatic();
}

bool GameEngine::IsAutomatic(int seat) const {
  const Seat& s = seats_[seat];
  return s.bot || s.trustee || !s.connected;
}

// ---- round start ---------------------------------------------------------------

void GameEngine::StartRound() {
  if (phase_ != Phase::kIdle) { log_.Line("table: round start refused, a round is running"); return; }
  ++rounds_;
  result_ = RoundResult{};
  // The bot and connected flags belong to the seat and last from round to round; only the round's
  // own flags are cleared.
  for (Seat& s : seats_) { s.trustee = false; s.out = false; s.declined = false; }
  roarer_ = -1; partner_ = -1; partnerRevealed_ = false;
  lastPlaySeat_ = -1; lastPlay_.clear(); lastType_ = kEmpty; passes_ = 0;
  for (int s = 0; s < kSeats; ++s) { currentTrick_[s].clear(); previousTrick_[s].clear(); }
  finish_.clear();
  shown_.fill(-1);
  points_.fill(0);
  trickPoints_ = 0;

  // Needs banker_, left by the constructor or the last settlement, to choose the partner card. It
  // also writes the hands into result_, so it has to follow the reset above.
  Deal();
  log_.Line("table: round %d, banker seat %d, partner card %d held by seat %d", rounds_, banker_,
            partnerCard_, partner_);

  Broadcast(kRoomRoundStart, Encoded(FlagRecord{1}));
  Broadcast(kRoomRunning, Encoded(FlagRecord{1}));
  Broadcast(TableSettings::kCode, Encoded(settings_));
  RoundStartMsg rs; rs.points = config_.points; rs.silver = config_.silver; rs.bankerPlus1 = u8(banker_ + 1);
  Broadcast(RoundStartMsg::kCode, Encoded(rs));
  for (int s = 0; s < kSeats; ++s) {
    SeatCardsMsg own; own.op = SeatCardsMsg::kSet; own.seat = u8(s); own.count = kHandSize;
    own.cards = ToRow(seats_[s].hand);
    out_->ToSeat(s, SeatCardsMsg::kCode, Encoded(own));
    // The others get the same count with card backs, so a hand's real ids go to its owner alone.
    SeatCardsMsg backs = own; backs.cards.fill(kCardBack);
    out_->ToAllBut(s, SeatCardsMsg::kCode, Encoded(backs));
  }
  SendCounts();
  SendScores();                                   // every seat starts the round with no points
  // The seat field stays 0 here: the holder is not told until AcceptPlay sees the partner play the
  // card.
  Broadcast(PartnerCardMsg::kCode, Encoded(PartnerCardMsg{1, partnerCard_, 0}));
  SeatNumbersMsg pn; pn.kind = SeatNumbersMsg::kPartnerNumber; pn.partnerNumber = partnerNumber_;
  Broadcast(SeatNumbersMsg::kCode, Encoded(pn));

  phase_ = Phase::kRoar;
  BeginRoarTurn(banker_);
  // With four automatic seats and no think delay, the whole round can run through to its
  // settlement before this returns.
  RunAutomatic();
}

void GameEngine::Deal() {
  Cards pack;
  for (int copy = 0; copy < 2; ++copy)
    for (u8 id = 1; id <= 54; ++id) pack.push_back(id);
  // Fisher-Yates from the top: slot i swaps with one of the slots 0 to i, itself included, hence
  // the bound i + 1.
  for (size_t i = pack.size() - 1; i > 0; --i) std::swap(pack[i], pack[rng_.Below(u32(i + 1))]);
  std::array<Cards, kSeats> hands;
  // The 108 cards are cut into four runs of 27; seat 2, for example, gets positions 54 to 80.
  for (int s = 0; s < kSeats; ++s) hands[s].assign(pack.begin() + s * kHandSize, pack.begin() + (s + 1) * kHandSize);
  if (config_.arrangeDeal) {
    std::array<Cards, kSeats> arranged = hands;
    config_.arrangeDeal(arranged);
    Cards all, before = pack;
    bool sizes = true;
    for (const Cards& h : arranged) { sizes = sizes && h.size() == size_t(kHandSize); all.insert(all.end(), h.begin(), h.end()); }
    std::sort(all.begin(), all.end());
    std::sort(before.begin(), before.end());
    // Equal sorted lists prove that the hook only moved cards about: no id is added, lost or
    // doubled. Otherwise the shuffled hands stay as they were.
    if (sizes && all == before) hands = arranged;
    else log_.Line("table: arranged deal ignored, it is not the two packs");
  }
  for (int s = 0; s < kSeats; ++s) {
    seats_[s].hand = hands[s];
    // Kept apart because the hand shrinks with every play, while Settle looks for bombs in the
    // cards as dealt.
    seats_[s].dealt = seats_[s].hand;
    result_.dealt[s] = seats_[s].hand;
  }

  // The partner card: a card the banker does not hold, preferably one whose two
  // copies sit with one other seat, so that the partner is one player.
  // The seats other than the banker's that hold a card, in turn from the
  // banker: the first of them, and whether both copies sit with that one.
  struct Holders { int first = -1, copies = 0; bool oneSeat = true; };
  auto holders = [&](u8 id) {
    Holders h;
    for (int k = 1; k < kSeats; ++k) {
      int s = (banker_ + k) % kSeats;
      for (u8 c : seats_[s].hand) {
        if (c != id) continue;
        // The first copy found sets the seat and a later one is compared with it. Copies at seats
        // 1 and 3 give first = 1 and oneSeat = false.
        if (h.copies++ == 0) h.first = s;
        else if (s != h.first) h.oneSeat = false;
      }
    }
    return h;
  };
  std::vector<u8> whole, split;
  // Stops at 52, so a joker cannot become the partner card.
  for (u8 id = 1; id <= 52; ++id) {
    // One copy in the banker's hand rules the id out, so both copies of any id that gets past here
    // are with the other three seats.
    if (std::count(seats_[banker_].hand.begin(), seats_[banker_].hand.end(), id)) continue;
    Holders h = holders(id);
    (h.copies == 2 && h.oneSeat ? whole : split).push_back(id);
  }
  std::vector<u8>& pool = whole.empty() ? split : whole;
  // The banker's 27 cards cover at most 27 of the 52 ids, so at least 25 are left and the pool
  // cannot be empty.
  partnerCard_ = pool[rng_.Below(u32(pool.size()))];
  // When the copies are split, the partner is the first holder in turn after the banker; the other
  // holder plays on the opposite side.
  partner_ = holders(partnerCard_).first;
  // Copies of the partner card not yet played; AcceptPlay counts it down.
  partnerNumber_ = 2;
}

// ---- roar phase ----------------------------------------------------------------

void GameEngine::ScheduleTurn(u32 seconds) {
  turnSeconds_ = seconds;
  turnStartedMs_ = clock_.NowMs();
  // Zero seconds means no time-out. Otherwise a 20 second turn begun at 5000 ms ends at 25000 ms.
  turnDeadlineMs_ = seconds ? turnStartedMs_ + std::uint64_t(seconds) * 1000u : UINT64_MAX;
  // Set for human seats too, so that a seat made a bot in the middle of its turn already has a due
  // time.
  autoDueMs_ = turnStartedMs_ + config_.thinkMs;
}

void GameEngine::BeginRoarTurn(int seat) {
  turn_ = seat;
  ScheduleTurn(config_.roarSeconds);
  Broadcast(TurnMsg::kCode, Encoded(TurnMsg{u8(seat + 1), config_.roarSeconds, 1}));
}

bool GameEngine::OnRoar(int seat, const RoarMsg& msg) {
  // The seat named in the message must match the sender's, so a client cannot roar on behalf of
  // another seat.
  if (phase_ != Phase::kRoar || seat != turn_ || msg.seat != seat) {
    log_.Line("table: roar from seat %d refused (turn %d, phase %d)", seat, turn_, int(phase_));
    return false;
  }
  bool roar = msg.roar != 0;
  Broadcast(RoarMsg::kCode, Encoded(RoarMsg{u8(seat), u8(roar ? 1 : 0)}));
  if (roar) {
    roarer_ = seat;
    EndRoarPhase();
  } else {
    seats_[seat].declined = true;
    int next = (seat + 1) % kSeats;
    // Back at the banker means that all four have declined. With banker 2 the order is 2, 3, 0, 1,
    // and the next after 1 is 2 again.
    if (next == banker_) EndRoarPhase();
    else BeginRoarTurn(next);
  }
  RunAutomatic();
  return true;
}

void GameEngine::EndRoarPhase() {
  // A roarer stands alone: with partner_ at -1, SameSide puts the other three together, and a
  // later play of the partner card reveals nobody.
  if (roarer_ >= 0) { banker_ = roarer_; partner_ = -1; }
  // Noted now, because Settle moves banker_ on to the next round's banker.
  result_.banker = banker_; result_.roarer = roarer_; result_.partner = partner_;
  Broadcast(BankerMsg::kCode, Encoded(BankerMsg{u8(roarer_ >= 0 ? roarer_ + 1 : 0), u8(banker_ + 1)}));
  phase_ = Phase::kPlay;
  BeginPlayTurn(banker_);
}

// ---- play phase ----------------------------------------------------------------

void GameEngine::BeginPlayTurn(int seat) {
  turn_ = seat;
  ScheduleTurn(config_.turnSeconds);
  Broadcast(TurnMsg::kCode, Encoded(TurnMsg{u8(seat + 1), config_.turnSeconds, 2}));
}

bool GameEngine::OnPlay(int seat, const PlayMsg& msg) {
  if (phase_ != Phase::kPlay || seat != turn_ || msg.seat != seat) {
    log_.Line("table: play from seat %d refused (turn %d, phase %d)", seat, turn_, int(phase_));
    return false;
  }
  // Refused here because FromRow would quietly cut a larger count down to 27.
  if (msg.count > kHandSize) { log_.Line("table: play of seat %d refused: count %d", seat, msg.count); return false; }
  const bool leading = lastPlaySeat_ < 0;
  if (msg.count == 0) {
    if (leading) { log_.Line("table: pass of seat %d refused: it leads", seat); return false; }
    AcceptPass(seat);
    RunAutomatic();
    return true;
  }
  Cards cards = FromRow(msg.cards, msg.count);
  for (u8 c : cards)
    if (c < 1 || c > 54) { log_.Line("table: play of seat %d refused: card id %d", seat, c); return false; }
  // Must come before AcceptPlay, which takes the cards out of the hand without looking at the
  // result of RemoveCards.
  if (!HoldsCards(seats_[seat].hand, cards)) { log_.Line("table: play of seat %d refused: cards not in hand", seat); return false; }
  // The type and joker map come from the judge; those the client put into its message are not
  // read.
  PlayCheck check = judge_.Check(lastPlay_, lastType_, cards, leading);
  if (!check.ok) {
    log_.Line("table: play of seat %d refused: %d cards do not %s", seat, int(cards.size()),
              leading ? "make a play" : "beat the trick");
    return false;
  }
  AcceptPlay(seat, cards, check.type, check.jokerMap);
  RunAutomatic();
  return true;
}

void GameEngine::AcceptPlay(int seat, const Cards& cards, i32 type, const std::array<u8, 8>& map) {
  // Read before lastPlaySeat_ is overwritten below, after which the play would no longer look like
  // a lead.
  const bool leading = lastPlaySeat_ < 0;
  RemoveCards(seats_[seat].hand, cards);           // OnPlay found them all in the hand
  PlayMsg pm; pm.seat = u8(seat); pm.count = u8(cards.size()); pm.type = type; pm.cards = ToRow(cards);
  pm.jokerMap = map;
  Broadcast(PlayMsg::kCode, Encoded(pm));
  NotePlay({seat, cards, type, leading});
  currentTrick_[seat] = cards;
  trickPoints_ += CardPoints(cards);
  // A new play to beat starts the count of passes again, so seats that passed earlier in the trick
  // get another chance.
  lastPlaySeat_ = seat; lastPlay_ = cards; lastType_ = type; passes_ = 0;
  SendCounts();

  int copies = int(std::count(cards.begin(), cards.end(), partnerCard_));
  if (copies) {
    // Any seat's copy counts here, not only the partner's. Playing both copies at once takes the
    // number from 2 to 0.
    partnerNumber_ = u8(std::max(0, partnerNumber_ - copies));
    SeatNumbersMsg pn; pn.kind = SeatNumbersMsg::kPartnerNumber; pn.partnerNumber = partnerNumber_;
    Broadcast(SeatNumbersMsg::kCode, Encoded(pn));
    // With split copies the other holder may play one first; that lowers the number but does not
    // reveal the partner.
    if (seat == partner_ && !partnerRevealed_) {
      partnerRevealed_ = true;
      Broadcast(PartnerCardMsg::kCode, Encoded(PartnerCardMsg{2, 0, u8(seat)}));
    }
  }
  if (type == kFourJokers) Broadcast(NoticeMsg::kCode, Encoded(NoticeMsg{NoticeMsg::kFourJokers, u8(seat)}));
  if (type == kEightOfAKind) Broadcast(NoticeMsg::kCode, Encoded(NoticeMsg{NoticeMsg::kEight, u8(seat)}));
  if (type == kSevenOfAKind) Broadcast(NoticeMsg::kCode, Encoded(NoticeMsg{NoticeMsg::kSeven, u8(seat)}));

  // The players watching this seat see its play, its last one too: their
  // rows stay on their tables through the settlement until the next round.
  ShowPartnerCards(seat);
  if (seats_[seat].hand.empty()) {
    seats_[seat].out = true;
    finish_.push_back(seat);
    FinishOrderMsg fo;
    // Turns the list of seats into a place for each seat: with finish_ {2, 0}, order[2] becomes 1
    // and order[0] becomes 2.
    for (size_t i = 0; i < finish_.size(); ++i) fo.order[finish_[i]] = u8(i + 1);
    Broadcast(FinishOrderMsg::kCode, Encoded(fo));
    std::vector<int> winners;
    // Returns without a new turn, since Settle has made the table idle.
    if (RoundDecided(winners)) { Settle(); return; }
    ShowPartnerCards(-1);   // the seat now out is shown its partner's cards
  }
  BeginPlayTurn(NextActive(seat));
}

// Room for the plays and passes of a whole round at once: the list of a
// round, or of a copy of a table in play, is not moved on every doubling.
void GameEngine::NotePlay(PlayRecord play) {
  constexpr size_t kRoundPlays = 512;
  if (result_.plays.capacity() < kRoundPlays) result_.plays.reserve(kRoundPlays);
  result_.plays.push_back(std::move(play));
}

void GameEngine::AcceptPass(int seat) {
  PlayMsg pm; pm.seat = u8(seat);
  Broadcast(PlayMsg::kCode, Encoded(pm));
  NotePlay({seat, {}, kEmpty, false});
  // Wipes what the seat played earlier in this trick, so its row shows the pass.
  currentTrick_[seat].clear();
  ++passes_;
  // All active seats but the last player must pass, or all of them if that player has gone out.
  // Four active with the last player among them need 3 passes; three active after it went out also
  // need 3.
  int needed = ActiveCount() - (seats_[lastPlaySeat_].out ? 0 : 1);
  if (passes_ >= needed) { CloseTrick(); return; }
  BeginPlayTurn(NextActive(seat));
}

void GameEngine::CloseTrick() {
  // Held in a local because lastPlaySeat_ is cleared before the next leader's turn begins. The
  // points must likewise be awarded before that reset.
  int winner = lastPlaySeat_;
  result_.trickWinners.push_back({winner, lastPlay_});
  // The trick's points go to its winner's panel; the new trick comes right
  // before the leader's turn, after any notice of who leads it.
  AwardTrick();
  SendScores();
  int leader = winner;
  if (seats_[winner].out) {
    // The partner of a player who went out takes over the lead.
    leader = -1;
    // Reached only in two against two, as a roar round ends with the first player out. The partner
    // is still in, since both being out would have settled the round. With winner 1 and partner 3,
    // k = 2 finds seat 3.
    for (int k = 1; k < kSeats && leader < 0; ++k) {
      int s = (winner + k) % kSeats;
      if (!seats_[s].out && SameSide(s, winner)) leader = s;
    }
    if (leader < 0) leader = NextActive(winner);
    else Broadcast(NoticeMsg::kCode, Encoded(NoticeMsg{NoticeMsg::kJiefeng, u8(leader)}));
  }
  for (int s = 0; s < kSeats; ++s) { previousTrick_[s] = currentTrick_[s]; currentTrick_[s].clear(); }
  // A lastPlaySeat_ of -1 is what marks the next play as a lead, for which OnPlay refuses a pass.
  lastPlaySeat_ = -1; lastPlay_.clear(); lastType_ = kEmpty; passes_ = 0;
  Broadcast(NewTrickMsg::kCode, Encoded(NewTrickMsg{u8(leader + 1)}));
  BeginPlayTurn(leader);
}

int GameEngine::NextActive(int seat) const {
  // Runs up to kSeats inclusive, so a seat that is the only one left finds itself. From seat 3
  // with seat 0 out, the result is 1.
  for (int k = 1; k <= kSeats; ++k) {
    int s = (seat + k) % kSeats;
    if (!seats_[s].out) return s;
  }
  return seat;
}

int GameEngine::ActiveCount() const {
  int n = 0;
  for (const Seat& s : seats_) n += s.out ? 0 : 1;
  return n;
}

bool GameEngine::SameSide(int a, int b) const {
  auto bankerSide = [&](int s) { return s == banker_ || s == partner_; };
  // Two seats match when both are on the banker's side or both are off it. In a roar round
  // partner_ is -1 and matches no seat.
  return bankerSide(a) == bankerSide(b);
}

bool GameEngine::RoundDecided(std::vector<int>& winners) const {
  winners.clear();
  if (finish_.empty()) return false;
  // The first player out decides a roar round. With roarer 2 and seat 0 out first, the winners are
  // 0, 1 and 3.
  if (roarer_ >= 0) {
    if (finish_.front() == roarer_) winners.push_back(roarer_);
    else for (int s = 0; s < kSeats; ++s) if (s != roarer_) winners.push_back(s);
    return true;
  }
  // Side 0 is the banker and its partner, side 1 the other two. AcceptPlay asks after each player
  // goes out, so the two sides cannot both be complete.
  for (int side = 0; side < 2; ++side) {
    std::vector<int> members;
    bool allOut = true;
    for (int s = 0; s < kSeats; ++s) {
      bool bankerSide = s == banker_ || s == partner_;
      if (bankerSide != (side == 0)) continue;
      members.push_back(s);
      allOut = allOut && seats_[s].out;
    }
    if (allOut) { winners = members; return true; }
  }
  return false;
}

int GameEngine::Teammate(int seat) const {
  // Needed before SameSide is asked, which would pair up the three opponents of a roarer.
  if (roarer_ >= 0 || partner_ < 0) return -1;
  for (int s = 0; s < kSeats; ++s)
    if (s != seat && SameSide(s, seat)) return s;
  return -1;
}

ShowSeatCardsMsg GameEngine::ShownCards(int seat) const {
  ShowSeatCardsMsg m;
  // The caller must make sure that shown_[seat] is not -1, as it is used as an index below.
  int t = shown_[seat];
  m.seat = u8(t);
  m.count = u8(seats_[t].hand.size());
  m.cards = ToRow(seats_[t].hand);
  return m;
}

void GameEngine::ShowPartnerCards(int played) {
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].out) continue;
    int t = Teammate(s);
    if (t < 0 || seats_[t].out) continue;
    // Before the reveal only the partner knows the sides; showing the banker
    // its partner's cards would tell it who the partner is.
    if (s != partner_ && !partnerRevealed_) continue;
    // A row already on view is sent again only when its owner has just played. Passing -1 for
    // `played` therefore sends first showings only.
    if (shown_[s] == t && played != t) continue;
    shown_[s] = t;
    out_->ToSeat(s, ShowSeatCardsMsg::kCode, Encoded(ShownCards(s)));
  }
}

void GameEngine::AwardTrick() {
  if (lastPlaySeat_ >= 0) points_[lastPlaySeat_] += trickPoints_;
  // Zeroed so that the same points cannot be counted again for the next trick.
  trickPoints_ = 0;
}

SeatNumbersMsg GameEngine::Scores() const {
  SeatNumbersMsg sn; sn.kind = SeatNumbersMsg::kScores;
  for (int s = 0; s < kSeats; ++s) sn.scores[s] = points_[s];
  return sn;
}

void GameEngine::SendScores() { Broadcast(SeatNumbersMsg::kCode, Encoded(Scores())); }

void GameEngine::SendCounts() {
  SeatNumbersMsg sn; sn.kind = SeatNumbersMsg::kCounts;
  for (int s = 0; s < kSeats; ++s) sn.counts[s] = u8(seats_[s].hand.size());
  Broadcast(SeatNumbersMsg::kCode, Encoded(sn));
}

// ---- settlement ------------------------------------------------------------------

void GameEngine::Settle() {
  std::vector<int> winners;
  // Gives the same answer AcceptPlay just acted on, as nothing has changed in between. It must run
  // before banker_ moves on below.
  RoundDecided(winners);
  // The round ends on a play: its trick, unbeaten, goes to that play's seat.
  AwardTrick();
  SettlementMsg st;
  const bool roared = roarer_ >= 0;
  const bool bankerWon = std::find(winners.begin(), winners.end(), banker_) != winners.end();
  int factor = 1;
  // Doubled only when one side took the first two places: finish_ {1, 3} with 1 and 3 as partners
  // gives 2, while {1, 0, 3} gives 1.
  if (!roared && finish_.size() >= 2 && SameSide(finish_[0], finish_[1])) factor = 2;
  st.resultKind = roared ? 2 : 1;
  st.flagA = bankerWon; st.flagB = roared; st.flagC = factor == 2; st.factor = u8(factor);
  for (int s = 0; s < kSeats; ++s) {
    const CardRow dealt = ToRow(seats_[s].dealt);
    st.sevens[s] = u8(CardRules::CountSevenOfAKind(dealt.data()));
    st.eights[s] = u8(CardRules::CountEightOfAKind(dealt.data()));
    // Two packs hold four jokers in all, so at most one seat can set this.
    if (CardRules::HasFourJokers(dealt.data())) st.fourJokersPlus1 = u8(s + 1);
    st.cardsLeft[s] = ToRow(seats_[s].hand);
    st.won[s] = std::find(winners.begin(), winners.end(), s) != winners.end();
    // Each loser pays each winner's share; the sums are zero.
    i64 unit = roared ? (s == roarer_ ? 3 : 1) : factor;
    // With a stake of 10, a losing roarer gets -30 and the others 10 each; a doubled pair win
    // gives 20, 20, -20 and -20.
    i64 sign = st.won[s] ? 1 : -1;
    st.points[s] = sign * unit * i64(config_.points);
    st.silver[s] = sign * unit * i64(config_.silver);
    // The history keeps one number per seat: points in stake mode 0, silver in the others.
    i64 value = config_.stakeMode == 0 ? st.points[s] : st.silver[s];
    lastResults_[s] = i32(value);
    totals_[s] += i32(value);
  }
  Broadcast(SettlementMsg::kCode, Encoded(st));
  SendScores();
  Broadcast(kRoomRunning, Encoded(FlagRecord{0}));
  log_.Line("table: round %d settled, winners%s%s%s%s", rounds_, st.won[0] ? " 0" : "", st.won[1] ? " 1" : "",
            st.won[2] ? " 2" : "", st.won[3] ? " 3" : "");

  result_.finishOrder = finish_;
  result_.settlement = st;
  phase_ = Phase::kIdle;
  turn_ = -1;
  banker_ = finish_.front();                      // the first out deals the next round
  for (Seat& s : seats_) s.trustee = false;
  // Comes last, when the table is already idle. The handler gets a reference to result_, which the
  // next StartRound replaces, so it must copy what it wants to keep.
  if (onRoundOver_) onRoundOver_(result_);
}

// ---- trustee and automatic play ----------------------------------------------------

bool GameEngine::OnTrustee(int seat, const TrusteeMsg& msg) {
  if (phase_ == Phase::kIdle || msg.seat != seat || (msg.state != 1 && msg.state != 2)) {
    log_.Line("table: trustee message from seat %d refused", seat);
    return false;
  }
  bool on = msg.state == 1;
  // A repeated state is accepted but not broadcast again, nor does it put off the pending
  // automatic move.
  if (seats_[seat].trustee != on) {
    seats_[seat].trustee = on;
    Broadcast(TrusteeMsg::kCode, Encoded(TrusteeMsg{u8(seat), msg.state}));
    // The think delay counts from the switch; the due time set when the turn began may already
    // have passed.
    if (on && seat == turn_) autoDueMs_ = clock_.NowMs() + config_.thinkMs;
  }
  RunAutomatic();
  return true;
}

void GameEngine::Tick() { RunAutomatic(); }

std::uint64_t GameEngine::NextDueMs() const {
  if (phase_ == Phase::kIdle || turn_ < 0) return UINT64_MAX;
  // Has to follow the same choice of clock as RunAutomatic, or a caller that sleeps until this
  // time would wake too late or for nothing.
  return IsAutomatic(turn_) ? autoDueMs_ : turnDeadlineMs_;
}

void GameEngine::RunAutomatic() {
  // ActAutomatically goes through OnPlay and OnRoar, which call back in here. Returning at once
  // keeps a run of automatic turns in one loop instead of nesting a call for each.
  if (inRunAutomatic_) return;                     // the loop below picks up the next turn
  inRunAutomatic_ = true;
  for (int guard = 0; guard < 10000 && phase_ != Phase::kIdle && turn_ >= 0; ++guard) {
    // Read again for each turn, because an accepted move has just set new due times.
    std::uint64_t now = clock_.NowMs();
    int seat = turn_;
    if (!IsAutomatic(seat)) {
      if (now < turnDeadlineMs_) break;
      // The turn clock ran out: trustee play takes over the seat.
      log_.Line("table: seat %d timed out, trustee play on", seat);
      // The seat then acts in this same pass, without a further think delay.
      seats_[seat].trustee = true;
      Broadcast(TrusteeMsg::kCode, Encoded(TrusteeMsg{u8(seat), 1}));
    } else if (now < autoDueMs_) {
      break;
    }
    ActAutomatically(seat);
  }
  inRunAutomatic_ = false;
}

void GameEngine::ActAutomatically(int seat) {
  if (phase_ == Phase::kRoar) {
    // Only bots may roar. A seat under trustee play or disconnected declines, so that it is not
    // committed to playing alone.
    bool roar = seats_[seat].bot && BotWantsToRoar(seats_[seat].hand);
    OnRoar(seat, RoarMsg{u8(seat), u8(roar)});
    return;
  }
  const bool leading = lastPlaySeat_ < 0;
  Cards play;
  if (leading && seats_[seat].bot && config_.botLead) play = config_.botLead(seat, seats_[seat].hand);
  if (!play.empty()) {
    PlayMsg pm; pm.seat = u8(seat); pm.count = u8(play.size()); pm.cards = ToRow(play);
    // A lead from the hook that OnPlay refuses changes nothing, and the bot's own choice follows.
    if (OnPlay(seat, pm)) return;
  }
  play = ChooseBotPlay(judge_, seats_[seat].hand, lastPlay_, lastType_, leading);
  // An empty choice leaves count at 0, which OnPlay takes as a pass; on a lead it is refused and
  // the single card below is played.
  PlayMsg pm; pm.seat = u8(seat); pm.count = u8(play.size()); pm.cards = ToRow(play);
  if (OnPlay(seat, pm)) return;
  PlayMsg fallback; fallback.seat = u8(seat);
  if (leading) {
    // Never leave a lead hanging: any one card is a valid single.
    fallback.count = 1;
    fallback.cards[0] = seats_[seat].hand.front();
  }
  // When not leading, the message still has count 0 and so passes, which keeps the turn moving.
  OnPlay(seat, fallback);
}

// ---- restore -------------------------------------------------------------------------

CardRow GameEngine::TrickRow(int seat, bool previous) const {
  return ToRow(previous ? previousTrick_[seat] : currentTrick_[seat]);
}

std::vector<std::pair<u16, Bytes>> GameEngine::RestoreMessages(int seat) const {
  // Uses Encode rather than Encoded: the messages are all held in the list together, while Encoded
  // has one buffer that the next message overwrites.
  std::vector<std::pair<u16, Bytes>> m;
  m.push_back({TableSettings::kCode, Encode(settings_)});
  const SeatNumbersMsg scores = Scores();
  // Between rounds there are no hands or turn to restore, so the settings and points are enough.
  if (phase_ == Phase::kIdle) { m.push_back({SeatNumbersMsg::kCode, Encode(scores)}); return m; }
  RoundStartMsg rs; rs.points = config_.points; rs.silver = config_.silver; rs.bankerPlus1 = u8(banker_ + 1);
  m.push_back({RoundStartMsg::kCode, Encode(rs)});
  for (int s = 0; s < kSeats; ++s) {
    SeatCardsMsg sc; sc.op = SeatCardsMsg::kSet; sc.seat = u8(s); sc.count = u8(seats_[s].hand.size());
    sc.cards = ToRow(seats_[s].hand);
    // An onlooker's seat of -1 equals none of the four, so all hands turn to backs. Slots past the
    // count stay 0.
    if (s != seat) for (int i = 0; i < sc.count; ++i) sc.cards[i] = kCardBack;
    m.push_back({SeatCardsMsg::kCode, Encode(sc)});
  }
  SeatNumbersMsg sn; sn.kind = SeatNumbersMsg::kCounts;
  for (int s = 0; s < kSeats; ++s) sn.counts[s] = u8(seats_[s].hand.size());
  m.push_back({SeatNumbersMsg::kCode, Encode(sn)});
  m.push_back({SeatNumbersMsg::kCode, Encode(scores)});
  m.push_back({PartnerCardMsg::kCode, Encode(PartnerCardMsg{1, partnerCard_, 0})});

  FullStateMsg fs;
  fs.phase = phase_ == Phase::kRoar ? 1 : 2;
  fs.bankerPlus1 = u8(banker_ + 1);
  std::uint64_t now = clock_.NowMs();
  // Rounded up and capped to fit a byte: 1500 ms left gives 2 seconds. With no time limit or a
  // deadline already passed, the field keeps its default.
  if (turnDeadlineMs_ != UINT64_MAX && turnDeadlineMs_ > now)
    fs.secondsLeft = u8(std::min<std::uint64_t>(255, (turnDeadlineMs_ - now + 999) / 1000));
  fs.turnPlus1 = u8(turn_ + 1);
  // Adding one turns -1, nobody, into 0.
  fs.lastPlayPlus1 = u8(lastPlaySeat_ + 1);
  // Held back until the reveal, or a client could learn who the partner is just by rejoining.
  fs.partnerPlus1 = partnerRevealed_ ? u8(partner_ + 1) : 0;
  fs.roarerPlus1 = u8(roarer_ + 1);
  fs.partnerCard = partnerCard_;
  fs.partnerNumber = partnerNumber_;
  fs.points = config_.points; fs.silver = config_.silver; fs.lastPlayType = lastType_;
  for (int s = 0; s < kSeats; ++s) {
    fs.declined[s] = seats_[s].declined;
    // A bot's seat does not count as disconnected even when no client is connected to it.
    fs.disconnected[s] = !seats_[s].connected && !seats_[s].bot;
    fs.trustee[s] = seats_[s].trustee;
    fs.lastResults[s] = lastResults_[s]; fs.totals[s] = totals_[s];
    fs.previousTrick[s] = TrickRow(s, true); fs.currentTrick[s] = TrickRow(s, false);
  }
  m.push_back({FullStateMsg::kCode, Encode(fs)});
  // The full state has no finishing order: the first and second out follow.
  if (!finish_.empty()) {
    FinishOrderMsg fo;
    for (size_t i = 0; i < finish_.size(); ++i) fo.order[finish_[i]] = u8(i + 1);
    m.push_back({FinishOrderMsg::kCode, Encode(fo)});
  }
  // A partner who has gone out as well has no cards left to show. The range check lets an
  // onlooker's -1 through without indexing.
  if (seat >= 0 && seat < kSeats && shown_[seat] >= 0 && !seats_[shown_[seat]].out)
    m.push_back({ShowSeatCardsMsg::kCode, Encode(ShownCards(seat))});
  u32 secs = fs.secondsLeft;
  // Sent last, with the seconds still left rather than the full turn, so the client's clock agrees
  // with the running deadline.
  m.push_back({TurnMsg::kCode, Encode(TurnMsg{u8(turn_ + 1), secs, fs.phase})});
  return m;
}

}  // namespace ts
