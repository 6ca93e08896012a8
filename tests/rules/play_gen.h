// Seeded generator of legal plays and hands from two packs, shared by the
// property tests and the rules benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "game/rules/card_rules.h"

namespace playgen {

using Cards = std::vector<CardId>;

// What is left of two packs: every code 1..54 twice.
class Shoe {
 public:
  Shoe() { left_.fill(2); left_[0] = 0; }
  bool Has(CardId c, int n = 1) const { return c >= 1 && c <= 54 && left_[c] >= n; }
  bool Take(CardId c) {
    if (!Has(c)) return false;
    --left_[c];
    return true;
  }
  int Left(CardId c) const { return left_[c]; }
  Cards All() const {
    Cards out;
    for (int c = 1; c <= 54; ++c)
      for (int k = 0; k < left_[c]; ++k) out.push_back(CardId(c));
    return out;
  }

 private:
  std::array<int, 55> left_;
};

// Run points three .. king, ace as suit-1 codes.
inline CardId RunPoint(int i) { return CardId(i == 11 ? 1 : i + 3); }

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937& Rng() { return rng_; }

  // Takes `n` cards of the point of suit-1 code p (any suits); false if short.
  bool TakePoint(Shoe& shoe, CardId p, int n, Cards& out) {
    std::vector<CardId> avail;
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < shoe.Left(CardId(p + 13 * s)); ++k) avail.push_back(CardId(p + 13 * s));
    if (int(avail.size()) < n) return false;
    std::shuffle(avail.begin(), avail.end(), rng_);
    for (int i = 0; i < n; ++i) {
      shoe.Take(avail[i]);
      out.push_back(avail[i]);
    }
    return true;
  }
  bool TakeJokers(Shoe& shoe, int n, Cards& out) {
    for (int i = 0; i < n; ++i) {
      CardId j = Uniform(0, 1) ? kBigJoker : kSmallJoker;
      if (!shoe.Take(j) && !shoe.Take(j == kBigJoker ? kSmallJoker : kBigJoker)) return false;
      out.push_back(j);
    }
    return true;
  }
  // Replaces up to `jokers` random cards of a play by jokers.
  void WithJokers(Shoe& shoe, Cards& play, int jokers) {
    std::shuffle(play.begin(), play.end(), rng_);
    for (int i = 0; i < jokers && i < int(play.size()); ++i) {
      Cards j;
      if (!TakeJokers(shoe, 1, j)) return;
      play[i] = j[0];   // the replaced card stays out of the shoe: harmless
    }
  }

  // A play meant as `type` (it may classify as a stronger reading); empty if the
  // shoe could not supply it.
  Cards MakePlay(Shoe& shoe, PlayType type) {
    Cards p;
    auto point = [&] { return CardId(Uniform(1, 13)); };
    switch (type) {
      case PlayType::Single:
        if (!TakePoint(shoe, point(), 1, p)) TakeJokers(shoe, 1, p);
        break;
      case PlayType::Pair:
      case PlayType::Triple: {
        int n = type == PlayType::Pair ? 2 : 3;
        int j = Uniform(0, 3) == 0 ? Uniform(1, n) : 0;
        if (!TakePoint(shoe, point(), n - std::min(j, n - 1), p)) return {};
        if (!TakeJokers(shoe, std::min(j, n - 1), p)) return {};
        break;
      }
      case PlayType::PairRun:
      case PlayType::TripleRun: {
        int g = type == PlayType::PairRun ? 2 : 3;
        int len = Uniform(2, g == 2 ? 12 : 9);
        int start = Uniform(0, 12 - len);
        for (int i = start; i < start + len; ++i)
          if (!TakePoint(shoe, RunPoint(i), g, p)) return {};
        if (Uniform(0, 1)) WithJokers(shoe, p, Uniform(1, 4));
        break;
      }
      case PlayType::FiveTenKing: {
        for (CardId c : {CardId(5), CardId(10), CardId(13)})
          if (!TakePoint(shoe, c, 1, p)) return {};
        if (Uniform(0, 2) == 0) WithJokers(shoe, p, 1);
        break;
      }
      case PlayType::Bomb: {
        int natural = Uniform(1, 8), j = Uniform(0, 4);
        if (natural + j < 4) natural = 4;
        if (!TakePoint(shoe, point(), natural, p)) return {};
        if (!TakeJokers(shoe, j, p)) return {};
        break;
      }
      case PlayType::BombChain: {
        int len = Uniform(2, 4), start = Uniform(0, 12 - len);
        for (int i = start; i < start + len; ++i)
          if (!TakePoint(shoe, RunPoint(i), Uniform(4, 6), p)) return {};
        if (p.size() > size_t(kHandSize)) return {};
        break;
      }
      case PlayType::SevenOfAKind:
        if (!TakePoint(shoe, point(), 7, p)) return {};
        break;
      case PlayType::EightOfAKind:
        if (!TakePoint(shoe, point(), 8, p)) return {};
        break;
      case PlayType::FourJokers:
        for (CardId j : {kSmallJoker, kSmallJoker, kBigJoker, kBigJoker})
          if (!shoe.Take(j)) return {};
        p = {kSmallJoker, kSmallJoker, kBigJoker, kBigJoker};
        break;
      default: {   // a random handful
        Cards all = shoe.All();
        std::shuffle(all.begin(), all.end(), rng_);
        int n = std::min<int>(Uniform(1, 10), int(all.size()));
        for (int i = 0; i < n; ++i) {
          shoe.Take(all[i]);
          p.push_back(all[i]);
        }
        break;
      }
    }
    std::shuffle(p.begin(), p.end(), rng_);
    return p;
  }

  // Up to 27 cards from what is left of the shoe.
  Cards MakeHand(Shoe& shoe, int n) {
    Cards all = shoe.All();
    std::shuffle(all.begin(), all.end(), rng_);
    all.resize(std::min<size_t>(all.size(), size_t(std::min(n, kHandSize))));
    for (CardId c : all) shoe.Take(c);
    return all;
  }

  // A hand biased towards jokers and long groups, so the stronger finders fire.
  Cards MakeRichHand(Shoe& shoe) {
    Cards hand;
    int jokers = Uniform(0, 4);
    TakeJokers(shoe, jokers, hand);
    while (hand.size() < size_t(kHandSize)) {
      int want = std::min<int>(Uniform(1, 8), kHandSize - int(hand.size()));
      if (!TakePoint(shoe, CardId(Uniform(1, 13)), want, hand) && !TakePoint(shoe, CardId(Uniform(1, 13)), 1, hand)) break;
    }
    std::shuffle(hand.begin(), hand.end(), rng_);
    return hand;
  }

 private:
  std::mt19937 rng_;
};

inline CardArray ToArray(const Cards& cards) {
  CardArray a{};
  for (size_t i = 0; i < cards.size() && i < a.size(); ++i) a[i] = cards[i];
  return a;
}

}  // namespace playgen
