// Comparison of two classified plays and the check of a selection against the
// play on the table.
#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

// A type from outside the known range counts as no combination.
PlayType Known(PlayType t) { return PlayTypeFromWire(int32_t(t)); }

bool HigherKey(PlayInfo table, PlayInfo play) { return kWeight[play.key()] > kWeight[table.key()]; }

bool IsSimple(PlayType t) { return t >= PlayType::Single && t <= PlayType::TripleRun; }

}  // namespace

bool CardRules::Beats(PlayInfo table, PlayInfo play) {
  const PlayType t = Known(table.type), p = Known(play.type);
  if (t == PlayType::FourJokers) return false;
  if (p == PlayType::FourJokers) return true;
  if (t == PlayType::Invalid || p == PlayType::Invalid || p == PlayType::Empty) return false;
  if (t == PlayType::Empty) return p >= PlayType::Single && p <= PlayType::EightOfAKind;

  switch (t) {
    case PlayType::Bomb:
      if (p == PlayType::SevenOfAKind || p == PlayType::EightOfAKind || p == PlayType::BombChain) return true;
      if (p != PlayType::Bomb) return false;
      return play.count > table.count || (play.count == table.count && HigherKey(table, play));
    case PlayType::FiveTenKing:
      if (p == PlayType::SevenOfAKind || p == PlayType::EightOfAKind || p == PlayType::BombChain ||
          p == PlayType::Bomb)
        return true;
      return p == PlayType::FiveTenKing && play.suit() > table.suit();
    case PlayType::BombChain:
      if (p == PlayType::EightOfAKind) return true;
      if (p != PlayType::BombChain) return false;
      if (play.count != table.count) return play.count > table.count;
      if (play.width() != table.width()) return play.width() > table.width();
      return HigherKey(table, play);
    case PlayType::SevenOfAKind:
      if (p == PlayType::EightOfAKind || p == PlayType::BombChain) return true;
      return p == PlayType::SevenOfAKind && HigherKey(table, play);
    case PlayType::EightOfAKind:
      return p == PlayType::EightOfAKind && HigherKey(table, play);
    default:
      break;
  }
  // A simple play on the table: every class above the simple ones beats it; a
  // simple play only with the same type, as many cards and a higher key.
  if (!IsSimple(t)) return false;
  if (p >= PlayType::FiveTenKing && p <= PlayType::EightOfAKind) return true;
  return p == t && play.count == table.count && HigherKey(table, play);
}

PlayInfo CardRules::ReadTablePlay(CardId* lastPlay, PlayType tableType) const {
  const PlayType announced = Known(tableType);
  if (!lastPlay) return PlayInfo{announced, 0, 0};
  // The announced type is also the preferred reading: a run of pairs made with
  // jokers must be measured as the run of pairs that was played.
  PlayInfo read = ClassifyPlay(lastPlay, CountCards(lastPlay, kHandSize), announced, nullptr);
  read.type = announced;
  return read;
}

bool CardRules::CanPlay(CardId* lastPlay, CardId* selected, PlayType tableType, PlayType& outType, bool leading,
                        JokerMap* outMap) const {
  PlayInfo table{};
  if (!leading) table = ReadTablePlay(lastPlay, tableType);
  PlayInfo mine = ClassifyPlay(selected, CountCards(selected, kHandSize), Known(tableType), outMap);
  outType = PlayType::Empty;
  if (leading) {
    if (mine.type == PlayType::Invalid || mine.type == PlayType::Empty) return false;
    outType = mine.type;
    return true;
  }
  if (!Beats(table, mine)) return false;
  outType = mine.type;
  return true;
}
