// The card rules: card codes and their rank, classification of plays, joker
// search, comparison of plays, hand grouping, the default lead and the hint
// search. Pure computation on card arrays of 27 entries: no platform, no assets.
// The only state is the hand groups, rebuilt each turn; one object per thread
// (the table owns one, each bot of the test server another).
//
// Card data from the wire is checked with ValidateCards and PlayTypeFromWire
// before it reaches the rules; the rules also clamp every count to the array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// ---- card codes ---------------------------------------------------------------
// 0 none; 1..13 suit 1 (A, 2 .. K), 14..26 suit 2, 27..39 suit 3, 40..52 suit 4;
// 53 small joker, 54 big joker; 55 card back; 56..255 not a card.
// Suits: 1 diamonds, 2 clubs, 3 hearts, 4 spades; jokers have suit 0.
using CardId = uint8_t;

constexpr int kHandSize = 27;        // entries of every hand, selection and play array
constexpr CardId kSmallJoker = 53;
constexpr CardId kBigJoker = 54;
constexpr CardId kCardBack = 55;

using CardArray = std::array<CardId, kHandSize>;   // cards first, 0 in the empty slots

struct CardInfo {                    // a decoded card
  uint8_t point = 0;                 // 1 ace .. 13 king, 14 small joker, 15 big joker; 0 not a card
  uint8_t code = 0;                  // the card code (left alone for non-cards)
  uint8_t suit = 0;                  // 1..4; 0 for jokers and non-cards
};

// ---- plays --------------------------------------------------------------------
// The numbers are also the play type of the game's play message.
enum class PlayType : int32_t {
  Invalid = -1,                      // no combination
  Empty = 0,                         // no cards: nothing played yet, or a pass
  Single = 1,                        // one card (a lone joker counts as a three)
  Pair = 2,                          // two of one weight, jokers wild
  Triple = 3,                        // three of one weight, jokers wild
  PairRun = 4,                       // 2..12 consecutive pairs, three up to ace
  TripleRun = 5,                     // 2..9 consecutive triples, three up to ace
  FiveTenKing = 6,                   // a five, a ten and a king, at most one joker
  Bomb = 7,                          // 4..12 of one weight, jokers wild, one natural at least
  BombChain = 8,                     // 2..6 consecutive natural bombs, three up to ace
  SevenOfAKind = 9,                  // exactly seven natural cards of one weight
  EightOfAKind = 10,                 // exactly eight natural cards of one weight
  FourJokers = 11,                   // all four jokers
};

PlayType PlayTypeFromWire(int32_t raw);   // a received type; anything outside -1..11 is Invalid

// Result of a classification, passed by value. value packs byte 0 the key card,
// byte 1 the five-ten-king suit (0 mixed), byte 2 the widest bomb of a chain.
struct PlayInfo {
  PlayType type = PlayType::Empty;
  uint32_t count = 0;                // cards in the play (codes 1..55 among the entries, <= 27)
  uint32_t value = 0;

  CardId key() const { return CardId(value & 0xFF); }
  uint8_t suit() const { return uint8_t((value >> 8) & 0xFF); }
  uint8_t width() const { return uint8_t((value >> 16) & 0xFF); }
  static uint32_t PackValue(CardId key, uint8_t suit = 0, uint8_t width = 0) {
    return uint32_t(key) | uint32_t(suit) << 8 | uint32_t(width) << 16;
  }
  bool operator==(const PlayInfo&) const = default;
};

// What each joker of a play stands for: pair i is the i-th joker in sorted order
// {joker code, suit-1 code 1..13 of the point it takes}; unused pairs are 0.
struct JokerPair {
  CardId joker = 0;
  CardId standsFor = 0;
  bool operator==(const JokerPair&) const = default;
};
struct JokerMap {
  std::array<JokerPair, 4> pair{};
  bool operator==(const JokerMap&) const = default;
};

struct JokerCandidate {              // one reading of a play whose jokers complete a run
  JokerMap map;
  PlayInfo info{PlayType::Invalid, 0, 0};
};

// ---- hand groups and hints --------------------------------------------------------
struct GroupRecord {
  uint8_t key = 0;                   // a point, or a card code identifying a hint
  uint8_t suit = 0;                  // suit of a lone five/ten/king; common suit of a five-ten-king
  uint8_t count = 0;                 // number of cards
  uint8_t fourth = 0;                // 0 except in chain candidates (top point)
  std::vector<CardId> cards;
  bool operator==(const GroupRecord&) const = default;
};
using HintList = std::vector<GroupRecord>;   // ordered suggestions; the table cycles them

// Lists 0..7: points held exactly 1..8 times (rank order 3 .. K, A, 2);
// list 8: every five, ten and king alone with its suit; list 9: every joker.
using HandGroups = std::array<std::vector<GroupRecord>, 10>;

// Why a card array from outside was refused.
enum class CardCheck {
  Ok,
  TooMany,                           // more than 27 cards, or a count outside 0..27
  BadCode,                           // a code outside 1..54 among the cards
  Gap,                               // a card after an empty slot
  TooManyCopies,                     // a code more than twice (two packs)
};

// Which joker search the classifier uses; both give identical results.
enum class JokerSearch {
  Sorted,                            // non-decreasing assignments without twos (the default)
  Exhaustive,                        // every assignment of 1..13 to every joker (reference)
};

class CardRules {
 public:
  CardRules();

  // ---- boundary checks for card data from the wire ----
  static CardCheck ValidateCards(const CardId* cards, int n);  // n entries: cards first, then 0s
  static bool ValidPlayType(int32_t raw);                      // -1..11

  // ---- card model ----
  static void DecodeCard(CardId code, CardInfo& out);          // leaves out.code alone for non-cards
  static bool IsJoker(CardId code);
  static bool AllJokers(const CardId* cards, int n);           // true for n < 1
  static int CountJokers(const CardId* cards, int n, JokerMap* map);  // at most 4; codes into map
  static int CardWeight(CardId code);                          // the one rank order
  static void SortCards(CardId* cards, int n);                 // weight then code; 0s keep place
  static int CountCards(const CardId* cards, int n);           // codes 1..55, first 27 at most
  static int CountSevenOfAKind(const CardId hand[kHandSize]);  // points held exactly 7 times
  static int CountEightOfAKind(const CardId hand[kHandSize]);  // points held 8 times
  static bool HasFourJokers(const CardId hand[kHandSize]);

  // ---- combination tests (sorted cards, n = their number) ----
  static bool SameWeightWithJokers(uint8_t& key, const CardId* cards, int n);
  static bool IsBomb(uint8_t& key, const CardId* cards, int n);
  static bool IsFiveTenKing(uint8_t& suit, const CardId* cards, int n);
  static bool IsSevenOfAKind(const CardId* cards, int n);
  static bool IsEightOfAKind(const CardId* cards, int n);
  static bool IsPairRun(const CardId* cards, int n);
  static bool IsTripleRun(const CardId* cards, int n);
  static bool IsBombChain(uint8_t& key, uint8_t& width, const CardId* cards, int n);

  // ---- classification and joker search ----
  // Sorts the first n entries in place; map receives the joker substitutions of a
  // run completed by jokers and is left alone for any other result.
  PlayInfo ClassifyPlay(CardId* cards, int n, PlayType preferred, JokerMap* map) const;
  JokerCandidate ResolveJokers(const CardId* cards, int n, int jokers, const JokerMap& jokerCodes,
                               PlayType preferred) const;
  static JokerCandidate ResolveJokersSorted(const CardId* cards, int n, int jokers,
                                            const JokerMap& jokerCodes, PlayType preferred);
  static JokerCandidate ResolveJokersExhaustive(const CardId* cards, int n, int jokers,
                                                const JokerMap& jokerCodes, PlayType preferred);
  void SetJokerSearch(JokerSearch search) { search_ = search; }  // for benchmarks and tests
  JokerSearch GetJokerSearch() const { return search_; }

  // ---- comparison and the selection check ----
  static bool Beats(PlayInfo table, PlayInfo play);            // play beats table
  // lastPlay may be null when leading; both arrays are sorted in place. The table's
  // play is read with the announced type as its preferred reading.
  bool CanPlay(CardId* lastPlay, CardId* selected, PlayType tableType, PlayType& outType,
               bool leading, JokerMap* outMap) const;
  PlayInfo ReadTablePlay(CardId* lastPlay, PlayType tableType) const;  // {announced type, count, value}

  // ---- hand groups and the default lead ----
  void BuildHandGroups(const CardId hand[kHandSize]);
  bool ChooseLead(HintList& out) const;                        // one record, or false
  const HandGroups& Groups() const { return groups_; }

  // ---- hint search (reads the groups of the last BuildHandGroups) ----
  bool FindHints(CardId lastPlay[kHandSize], PlayType tableType, HintList& out) const;
  // Gives back the card buffers FindHints keeps from the lists it emptied.
  void ReleaseHintBuffers() { hintSpare_ = {}; }
  void FindSingles(uint32_t lastValue, HintList& out) const;
  void FindPairs(uint32_t lastValue, HintList& out) const;
  void FindTriples(uint32_t lastValue, HintList& out) const;
  void FindJokerBombs(uint32_t lastValue, int lastCount, HintList& out) const;
  void FindFiveTenKings(int lastSuit, HintList& out) const;
  static void OrderByJokers(HintList& list);                   // stable, by joker count 0..4

  // ---- run and chain hints ----
  void FindPairRuns(uint32_t lastValue, int lastCount, HintList& out) const;
  void FindTripleRuns(uint32_t lastValue, int lastCount, HintList& out) const;
  void MeasureBombChain(CardId lastPlay[kHandSize], int& bombs, int& width, uint8_t& top) const;
  void FindBombChains(HintList& out) const;

  // ---- helpers for callers ----
  static CardArray ToCardArray(const GroupRecord& record);     // a hint as a selection array

 private:
  int JokerCount() const;                                      // jokers held, at most 4
  CardId Joker(int i) const;                                   // joker i (0-based) of list 9
  // The finders' bodies: each appends its hints to out and leaves what is there.
  void AddSingles(uint32_t lastValue, HintList& out) const;
  void AddPairs(uint32_t lastValue, HintList& out) const;
  void AddTriples(uint32_t lastValue, HintList& out) const;
  void AddJokerBombs(uint32_t lastValue, int lastCount, HintList& out) const;
  void AddFiveTenKings(int lastSuit, size_t limit, HintList& out) const;
  void AddRuns(int size, uint32_t lastValue, int lastCount, HintList& out) const;   // pairs 2, triples 3
  void AppendFourJokers(HintList& out) const;
  GroupRecord& NewGroup(int list, uint8_t key, uint8_t suit, uint8_t count);
  // A new hint at the end of out, on a card buffer of an earlier search when
  // one is left; RecycleHints empties a list and keeps its buffers for that.
  GroupRecord& NewHint(HintList& out) const;
  void RecycleHints(HintList& out) const;

  HandGroups groups_;
  std::vector<std::vector<CardId>> spare_;   // card buffers of the last groups, reused by the next
  std::array<size_t, 10> filled_{};          // records of each list the grouping has filled so far
  mutable std::vector<std::vector<CardId>> hintSpare_;   // card buffers of the hints of earlier searches
  JokerSearch search_ = JokerSearch::Sorted;
};
