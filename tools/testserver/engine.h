// The server's card table: one round after another with the real rules.
//
// A round: deal two shuffled packs (27 cards a seat), announce the partner card
// (a card the banker does not hold; its holder is the banker's partner), the
// roar phase (each seat in turn from the banker may roar, that is play alone
// against the other three; the first roar ends the phase and makes the roarer
// the banker), then the play phase from the banker's lead: turns, passes, tricks,
// players going out, and the settlement once the round is decided.
//   - Two against two: the round ends when both players of one side are out;
//     that side wins, twice the stake when it took first and second place.
//   - One against three: the round ends with the first player out; the roarer
//     wins when that is the roarer, and the stake is three times for the roarer.
// When the winner of a trick is out, its partner leads the next trick.
//
// Beside the plays the table tells the seats:
//   - the notices of the special bombs (four jokers, eight and seven of a kind)
//     right after such a play, and the notice of a partner taking over the lead;
//   - each seat's points of the round on its number panel: 5 for every five,
//     10 for every ten and king of the tricks it won (the round's last trick,
//     unbeaten, with the settlement), at most 200; after the deal (0), after
//     every trick and after the settlement;
//   - to a player who is out, its partner's cards in a small-card row, again
//     after every play of the partner, once the player knows who the partner
//     is (the partner itself always, the others once the partner is revealed).
//
// The engine is plain logic: it is driven by calls (the seats' messages, Tick)
// and speaks through TableOutput. Seats marked automatic (bots, trustee play,
// disconnected players) act by themselves after the think delay; a human who
// lets the turn clock run out is put under trustee play. Single-threaded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tools/testserver/judge.h"
#include "net/room_records.h"

// The test server names the shared wire records as its own.
namespace ts { using namespace proto; using proto::kHandSize; }
#include "tools/testserver/support.h"

namespace ts {

constexpr int kSeats = 4;
constexpr u8 kCardBack = 55;

// Where the table's messages go. The room maps seats to connections.
class TableOutput {
 public:
  virtual ~TableOutput() = default;
  virtual void ToAll(u16 code, const Bytes& body) = 0;              // players and onlookers
  virtual void ToSeat(int seat, u16 code, const Bytes& body) = 0;   // the player of one seat
  virtual void ToAllBut(int seat, u16 code, const Bytes& body) = 0; // all but that player
};

struct EngineConfig {
  std::uint64_t seed = 1;
  u32 turnSeconds = 20;           // play turn clock; 0: no time-out
  u32 roarSeconds = 10;           // roar turn clock; 0: no time-out
  u32 thinkMs = 0;                // delay of automatic seats
  u32 stakeMode = 0;              // message 20: 0 points, 1 silver, 2 both
  u32 points = 10, silver = 0;    // stakes of a round
  u8 startSeconds = 60;
  int firstBanker = -1;           // -1: drawn from the seed
  // Test hook: rearranges the shuffled hands before the partner card is chosen.
  // A result that is not 27 cards a seat of the same two packs is ignored.
  std::function<void(std::array<Cards, 4>& hands)> arrangeDeal;
  // Test hook: the cards a bot leads with (checked like any play); empty: the bot's own choice.
  std::function<Cards(int seat, const Cards& hand)> botLead;
};

enum class Phase { kIdle, kRoar, kPlay };

// One play or pass as the table accepted it (for tests and the log).
struct PlayRecord {
  int seat = 0;
  Cards cards;                    // empty: a pass
  i32 type = kEmpty;
  bool leading = false;
};

// What a finished round gave, for tests.
struct RoundResult {
  int banker = 0, roarer = -1, partner = -1;
  std::array<Cards, kSeats> dealt;
  std::vector<PlayRecord> plays;
  std::vector<int> finishOrder;
  std::vector<std::pair<int, Cards>> trickWinners;   // seat and winning play of every closed trick
  SettlementMsg settlement;
};

class GameEngine {
 public:
  GameEngine(const EngineConfig& config, PlayJudge& judge, Clock& clock, TableOutput& out, Log& log);
  // A copy of the whole table that speaks through `out` instead and has no
  // round-over handler (Hub::Clone sets its own).
  GameEngine(const GameEngine& other, TableOutput& out) : GameEngine(other) {
    out_ = &out;
    onRoundOver_ = nullptr;
  }

  // ---- seats ----
  void SetBot(int seat, bool bot);                 // a bot plays its own seat
  void SetConnected(int seat, bool connected);     // a dropped player is played for
  bool IsAutomatic(int seat) const;

  // ---- round ----
  void StartRound();                               // from kIdle only
  // The seat's messages; false (and a log line) when refused. The room has
  // already checked that the sender sits at `seat`.
  bool OnRoar(int seat, const RoarMsg& msg);
  bool OnPlay(int seat, const PlayMsg& msg);
  bool OnTrustee(int seat, const TrusteeMsg& msg);
  void Tick();                                     // timers: think delays, time-outs
  std::uint64_t NextDueMs() const;                 // next Tick that matters; UINT64_MAX none

  // Messages that bring a joining or returning client up to date (in order):
  // settings, the panels' points, round start, the hands (real for `seat`,
  // backs otherwise; seat -1 for an onlooker), counts, points, partner card,
  // full state, the finishing order so far, the partner's cards shown to a
  // player who is out, and the turn.
  std::vector<std::pair<u16, Bytes>> RestoreMessages(int seat) const;

  // Called after every settlement.
  void SetRoundOverHandler(std::function<void(const RoundResult&)> fn) { onRoundOver_ = std::move(fn); }

  // ---- state ----
  Phase phase() const { return phase_; }
  int turn() const { return turn_; }
  int banker() const { return banker_; }
  int roundsPlayed() const { return rounds_; }
  i32 total(int seat) const { return totals_[seat]; }
  u32 points(int seat) const { return points_[seat]; }   // the round's points on the seat's panel
  const Cards& hand(int seat) const { return seats_[seat].hand; }
  bool trustee(int seat) const { return seats_[seat].trustee; }
  const TableSettings& settings() const { return settings_; }
  TableSettings& settings() { return settings_; }

 private:
  struct Seat {
    Cards hand;
    Cards dealt;
    bool bot = false, connected = true, trustee = false, out = false, declined = false;
  };

  void Deal();
  void BeginRoarTurn(int seat);
  void EndRoarPhase();
  void BeginPlayTurn(int seat);
  void AcceptPlay(int seat, const Cards& cards, i32 type, const std::array<u8, 8>& map);
  void AcceptPass(int seat);
  void NotePlay(PlayRecord play);                  // into the round's result
  void CloseTrick();
  void Settle();
  void RunAutomatic();                             // act for automatic seats whose time has come
  void ActAutomatically(int seat);
  void ScheduleTurn(u32 seconds);
  int NextActive(int seat) const;
  int ActiveCount() const;
  bool SameSide(int a, int b) const;
  bool RoundDecided(std::vector<int>& winners) const;
  void SendCounts();
  void AwardTrick();                               // the trick's points to its last play's seat
  SeatNumbersMsg Scores() const;                   // message 28 kind 2: the seats' points of the round
  void SendScores();
  void ShowPartnerCards(int played);               // the partner's hand to a player who is out
  int Teammate(int seat) const;                    // the other seat of its side; -1 in a roar round
  ShowSeatCardsMsg ShownCards(int seat) const;     // what ShowPartnerCards sends to `seat`
  void Broadcast(u16 code, const Bytes& b) { out_->ToAll(code, b); }
  // A message's bytes in the table's one message buffer, which keeps its room:
  // the outputs read a message before they return and keep only copies, and a
  // message is made anew for every send.
  template <class R> const Bytes& Encoded(const R& r) {
    message_.assign(R::kSize, 0);
    r.Write(message_.data());
    return message_;
  }
  CardRow TrickRow(int seat, bool previous) const;

  EngineConfig config_;
  PlayJudge& judge_;
  Clock& clock_;
  TableOutput* out_;                               // never null
  Log& log_;
  Rng rng_;
  TableSettings settings_;
  std::function<void(const RoundResult&)> onRoundOver_;

  std::array<Seat, kSeats> seats_;
  Phase phase_ = Phase::kIdle;
  int rounds_ = 0;
  int banker_ = 0, roarer_ = -1, partner_ = -1;
  bool partnerRevealed_ = false;
  u8 partnerCard_ = 0, partnerNumber_ = 0;
  int turn_ = -1;
  int lastPlaySeat_ = -1;                          // -1: the next play leads
  Cards lastPlay_;
  i32 lastType_ = kEmpty;
  int passes_ = 0;
  std::array<Cards, kSeats> currentTrick_, previousTrick_;
  std::vector<int> finish_;
  std::array<i32, kSeats> lastResults_{}, totals_{};   // the history's round results and running totals
  std::array<u32, kSeats> points_{};               // the round's points of each seat's tricks
  u32 trickPoints_ = 0;                            // the points played into the trick so far
  std::array<int, kSeats> shown_{-1, -1, -1, -1};  // whose cards each seat is shown; -1 none
  std::uint64_t turnStartedMs_ = 0, turnDeadlineMs_ = 0, autoDueMs_ = 0;
  u32 turnSeconds_ = 0;
  bool inRunAutomatic_ = false;
  RoundResult result_;
  Bytes message_;                                  // see Encoded
};

// Card helpers shared with the bots and the tests.
bool HoldsCards(const Cards& hand, const Cards& cards);  // every card, as often as it is named
bool RemoveCards(Cards& hand, const Cards& cards);  // false, hand unchanged, when one is missing
CardRow ToRow(const Cards& cards);                 // first 27 ids, zero-filled
Cards FromRow(const CardRow& row, int count);      // the first count ids

}  // namespace ts
