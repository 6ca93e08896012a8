/*
 * Turns card ids into faces and shows them as a hand of card controls that are recycled through
 * one free list shared by all hands. A hand acquires controls from CardPool, adopts them as
 * children, and on removal detaches them without destroying them and gives them back. The raised
 * flag in each card's face is the selection; Layout and SetRaised turn it into a 20-pixel lift.
 * Mouse events reach HandCtrl::OnNotify from the cards and leave as selection notifications, whose
 * handlers may change the hand, so card pointers are checked again afterwards.
 */
#include "game/table/cards.h"

#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"

#include <cstdio>
#include <list>

CardFace MakeCardFace(uint8_t id) {
  CardFace f;
  f.id = id;
  // Ids 1 to 52 run through four suits of 13: 13 is point 13 of suit 1, 14 is point 1 of suit 2.
  // The ids 53 and 54 get points 14 and 15 and keep the default suit; other ids keep both
  // defaults.
  if (id >= 1 && id <= 52) {
    f.point = uint8_t(id % 13 == 0 ? 13 : id % 13);
    f.suit = uint8_t((id - 1) / 13 + 1);
  } else if (id == 53) {
    f.point = 14;
  } else if (id == 54) {
    f.point = 15;
  }
  return f;
}

int FacesFromIds(const uint8_t* ids, int n, CardFace* out) {
  if (n < 0) n = 0;
  if (n > kMaxHand) n = kMaxHand;
  // The order is reversed: ids {5, 9} come out as the faces of 9, then 5. The caller's array needs
  // room for n faces after the clamp to kMaxHand.
  for (int i = 0; i < n; ++i) out[n - 1 - i] = MakeCardFace(ids[i]);
  return n;
}

std::string CardName(const CardFace& face) {
  static const char* const kSuits[5] = {"", "方块", "梅花", "红桃", "黑桃"};
  static const char* const kPoints[16] = {"NULL", "A", "2", "3", "4",  "5", "6", "7",
                                          "8",    "9", "10", "J", "Q", "K", "QUEEN", "KING"};
  char buf[256];
  // The fallback text is written first and stays only if none of the known cases below overwrites
  // it.
  std::snprintf(buf, sizeof buf, "未知纸牌 Color=%d.Point=%d", face.suit, face.point);
  if (face.suit >= 1 && face.suit <= 4 && face.point < 16)
    std::snprintf(buf, sizeof buf, "%s%s", kSuits[face.suit], kPoints[face.point]);
  else if (face.point == 14 || face.point == 15)
    std::snprintf(buf, sizeof buf, "%s", kPoints[face.point]);
  else if (face.id == 55)
    std::snprintf(buf, sizeof buf, "牌背");
  return buf;
}

int CurrentFrame(const GUI* c) { return c && c->Anim() ? c->Anim()->current : -1; }

bool CurrentSprite(const GUI* c, SpriteDesc* sprite, int* x, int* y) {
  const FrameView* f = c && c->Anim() ? c->Anim()->CurrentView() : nullptr;
  // The outputs are left untouched on failure, so callers must test the result before using them.
  if (!f) return false;
  *sprite = f->sprite;
  *x = c->AbsX() + f->offsetX;
  *y = c->AbsY() + f->offsetY;
  return true;
}

int CardWidth() {
  AnimationResource* a = GetAnimation(kCardFaceRes);
  return a ? a->Width() : 0;
}
int CardHeight() {
  AnimationResource* a = GetAnimation(kCardFaceRes);
  return a ? a->Height() : 0;
}

// ---- CardCtrl ----------------------------------------------------------------------------
bool CardCtrl::SetCard(const CardFace& face) {
  if (face.id < 1 || face.id > 55) return false;
  // Ids 1 to 55 map to frames 0 to 54, the last one being the back. The whole face is copied,
  // raised flag included, which is how a rebuilt hand keeps its selection.
  SetFrame(face.id - 1, false, false);
  face_ = face;
  SetName(CardName(face).c_str());
  return true;
}

void CardCtrl::OnMoveQueueEmpty() { Notify(kNotifyCardMovesDone, 0, 0); }
void CardCtrl::OnMouseWheel(int, int, bool up) { Notify(kNotifyCardWheel, up ? 1 : 0, 0); }

// ---- CardPool -------------------------------------------------------------------------------
namespace CardPool {
namespace {
size_t g_made = 0;
}  // namespace

std::list<CardCtrl*>& FreeList() {
  // Built on first use, so it does not depend on the order in which static objects are
  // initialised.
  static std::list<CardCtrl*> free;
  return free;
}

CardCtrl* Acquire(GUI* owner, const CardFace& face) {
  // Checked before a card leaves the free list, so that SetCard below cannot refuse the face and
  // leave the card showing its former one.
  if (face.id < 1 || face.id > 55) return nullptr;
  CardCtrl* card = nullptr;
  if (!FreeList().empty()) {
    card = FreeList().front();
    FreeList().pop_front();
  } else {
    card = new CardCtrl;
    if (!card->CreateAnimated("纸牌", kCardFaceRes, 0, 0, owner, 0)) {
      delete card;
      return nullptr;
    }
    ++g_made;
  }
  // A recycled card still has the listener of its last hand, so this must be set each time. The
  // caller then has to adopt the card or give it back.
  card->SetListener(owner);
  card->SetCard(face);
  card->SetView(4);
  return card;
}

void GiveBack(CardCtrl* card) {
  // Give a card back only once: a second entry for the same pointer would let two hands hold the
  // same control.
  if (card) FreeList().push_back(card);
}

size_t FreeCount() { return FreeList().size(); }
size_t MadeCount() { return g_made; }

void DestroyAll() {
  std::list<CardCtrl*> cards;
  // Only the free cards are deleted. Those still held by a hand are not in this list.
  cards.swap(FreeList());
  for (CardCtrl* c : cards) delete c;
  g_made = 0;
}
}  // namespace CardPool

// ---- HandCtrl ---------------------------------------------------------------------------------
bool HandCtrl::OnCreate(int, int) {
  int w = CardWidth(), h = CardHeight();
  if (w <= 0 || h <= 0) return false;
  SetSize(w, h);
  return true;
}

int HandCtrl::GetCards(CardFace* out) const {
  int n = 0;
  for (uint32_t i = 0; i < ChildCount() && n < kMaxHand; ++i) out[n++] = CardAt(int(i))->Face();
  return n;
}

int HandCtrl::GetSelectedCards(CardFace* out, uint8_t* ids) const {
  int n = 0;
  for (uint32_t i = 0; i < ChildCount() && n < kMaxHand; ++i) {
    const CardCtrl* c = CardAt(int(i));
    if (!c->IsRaised()) continue;
    // Either output may be null; the count is the same. An output that is given needs room for up
    // to kMaxHand entries.
    if (out) out[n] = c->Face();
    if (ids) ids[n] = c->Face().id;
    ++n;
  }
  return n;
}

int HandCtrl::GetUnselectedCards(CardFace* out, uint8_t* ids) const {
  int n = 0;
  for (uint32_t i = 0; i < ChildCount() && n < kMaxHand; ++i) {
    const CardCtrl* c = CardAt(int(i));
    if (c->IsRaised()) continue;
    if (out) out[n] = c->Face();
    if (ids) ids[n] = c->Face().id;
    ++n;
  }
  return n;
}

int HandCtrl::AddCards(const CardFace* faces, int n, bool relayout) {
  int added = 0;
  for (int i = 0; i < n && GetCount() < kMaxHand; ++i) {
    CardCtrl* c = CardPool::Acquire(this, faces[i]);
    // The first failure ends the loop, so the result can be less than n and the cards already
    // added stay.
    if (!c) break;
    if (!AddChild(c, 0, 0)) {
      CardPool::GiveBack(c);
      break;
    }
    ++added;
  }
  if (relayout) Layout();
  return added;
}

int HandCtrl::SetCards(const CardFace* faces, int n, bool relayout) {
  // The faces may be this hand's own (a rebuild): copy them before the cards go.
  CardFace copy[kMaxHand];
  if (n > kMaxHand) n = kMaxHand;
  for (int i = 0; i < n; ++i) copy[i] = faces[i];
  Clear(true);
  return AddCards(copy, n, relayout);
}

void HandCtrl::Release(CardCtrl* card) {
  // A later double-click must not act on a card that has gone back to the pool. The card is then
  // detached without being destroyed, because the pool keeps it.
  if (card == pressed_) pressed_ = nullptr;
  RemoveChild(card, false);
  CardPool::GiveBack(card);
}

int HandCtrl::Clear(bool relayout) {
  int n = GetCount();
  for (int i = 0; i < n; ++i) CardPool::GiveBack(CardAt(i));
  pressed_ = nullptr;
  RemoveAllChildren(false);
  if (relayout) Layout();
  return n;
}

int HandCtrl::RemoveCards(const CardFace* list, int n, bool relayout) {
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < GetCount(); ++i) {
      CardCtrl* c = CardAt(i);
      // Each list entry removes at most one card, so a face held twice must be listed twice to
      // lose both. The result is n, even when some entries matched nothing.
      if (c->Face().suit == list[k].suit && c->Face().point == list[k].point) {
        Release(c);
        break;
      }
    }
  }
  if (relayout) Layout();
  return n;
}

void HandCtrl::RemovePlay(const CardFace* play, int n, bool relayout) {
  if (n > kMaxHand) n = kMaxHand;
  CardFace raised[kMaxHand];
  int nr = GetSelectedCards(raised, nullptr);
  // Each raised card can answer for one card of the play only. A play of two equal ids with just
  // one of them raised is not covered, and the removal then goes by suit and point over the whole
  // hand.
  bool used[kMaxHand] = {};
  bool all = true;
  for (int i = 0; i < n && all; ++i) {
    bool found = false;
    for (int r = 0; r < nr && !found; ++r)
      if (!used[r] && raised[r].id == play[i].id) used[r] = found = true;
    all = found;
  }
  if (all) {
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < GetCount(); ++k) {
        CardCtrl* c = CardAt(k);
        // Testing the flag again takes the copy the player raised and leaves an equal card that is
        // not raised.
        if (c->IsRaised() && c->Face().id == play[i].id) {
          Release(c);
          break;
        }
      }
  } else {
    int removed = 0;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < GetCount(); ++k) {
        CardCtrl* c = CardAt(k);
        if (c->Face().suit == play[i].suit && c->Face().point == play[i].point) {
          Release(c);
          ++removed;
          break;
        }
      }
    // The other seats hold backs, which match no card: their play takes n from the front.
    while (removed < n && GetCount() > 0) {
      Release(CardAt(0));
      ++removed;
    }
  }
  if (relayout) Layout();
}

bool HandCtrl::SelectCards(const CardFace* list, int n) {
  if (n <= 0) return false;
  for (int i = 0; i < GetCount(); ++i) CardAt(i)->Face().raised = 0;
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < GetCount(); ++i) {
      CardCtrl* c = CardAt(i);
      // Skipping cards already raised lets a repeated entry pick the next equal card. Entries with
      // no match are passed over.
      if (!c->IsRaised() && c->Face().point == list[k].point && c->Face().suit == list[k].suit) {
        c->Face().raised = 1;
        break;
      }
    }
  Layout();
  return true;
}

int HandCtrl::DeselectAll(bool relayout) {
  if (GetCount() == 0) return 0;
  for (int i = 0; i < GetCount(); ++i) CardAt(i)->Face().raised = 0;
  if (relayout) Layout();
  return 0;
}

void HandCtrl::SetRaised(CardCtrl* card, bool raised) {
  if (!card) return;
  if (card->IsRaised() != raised) {
    card->MoveTo(card->X(), card->IsRaised() ? card->Y() + 20 : card->Y() - 20);
    card->Face().raised = raised ? 1 : 0;
    card->Invalidate(nullptr, nullptr, false);
  }
  // Notified even when the state did not change, and last, because a handler may remove the card.
  OnCardSelected(&card->Face(), IndexOfChild(card));
}

void HandCtrl::SetSpacing(int dx, int dy) {
  dx_ = dx == 0 ? 1 : dx;
  dy_ = dy == 0 ? 1 : dy;
  Layout();
}

void HandCtrl::SetCardsPerRow(int n) {
  // Layout divides by this value, so zero becomes 1.
  perRow_ = n == 0 ? 1 : n;
  Layout();
}

void HandCtrl::SetAlignment(int a) {
  align_ = a;
  Layout();
}

void HandCtrl::Layout() {
  Invalidate(nullptr, nullptr, true);
  int n = GetCount();
  int cw = CardWidth(), ch = CardHeight();
  if (n == 0) {
    SetSize(cw, ch);
    Invalidate(nullptr, nullptr, true);
    return;
  }
  int rows = 1, cols = n;
  if (n >= perRow_) {
    // A part-filled row counts as a whole one: 25 cards at 10 per row make 3 rows. The extra 20
    // pixels of height are room for raised cards in the top row, which is why y starts at 20.
    rows = n / perRow_ + (n % perRow_ ? 1 : 0);
    cols = perRow_;
  }
  SetSize((cols - 1) * dx_ + cw, (rows - 1) * dy_ + ch + 20);
  if (arrange_) {
    int x = 0, y = 20;
    for (int i = 0; i < n; ++i) {
      CardCtrl* c = CardAt(i);
      c->MoveTo(x, c->IsRaised() ? y - 20 : y);
      x += dx_;
      if ((i + 1) % perRow_ == 0) {
        y += dy_;
        int remaining = n - i - 1;
        if (remaining >= perRow_) {
          x = 0;
        } else {
          int w = (remaining - 1) * dx_ + cw;
          // A short last row is placed left for 0, centred for 1, else right. With dx_ 15, cards
          // 71 wide, 10 per row and 5 left over, the hand is 206 wide and the row 131, so x is 0,
          // 37 or 75.
          x = align_ == 0 ? 0 : align_ == 1 ? (Width() - w) / 2 : Width() - w;
        }
      }
    }
  }
  Invalidate(nullptr, nullptr, true);
}

void HandCtrl::OnCardSelected(CardFace* face, int index) {
  Notify(kNotifyCardSelection, WPARAM(reinterpret_cast<uintptr_t>(face)), LPARAM(index));
}

void HandCtrl::OnCardRightClick() { Notify(kNotifyCardRightClick, 0, 0); }

bool HandCtrl::SelectRun(const CardFace& clicked, int index) {
  CardFace faces[kMaxHand];
  int n = GetCards(faces);
  if (n == 0) return true;
  int marked = 0;
  // The run spreads from the clicked card to both sides and stops at another point or a raised
  // card. In 7 7 7 9, a click on index 1 marks 0 and 2.
  for (int i = index - 1; i >= 0 && i < n; --i) {
    if (faces[i].point != clicked.point || faces[i].raised) break;
    faces[i].raised = 1;
    ++marked;
  }
  for (int i = index + 1; i >= 1 && i < n; ++i) {
    if (faces[i].point != clicked.point || faces[i].raised) break;
    faces[i].raised = 1;
    ++marked;
  }
  if (marked == 0) return true;
  CardFace copy = clicked;
  // The rebuild sends every control through the pool, so card pointers taken earlier may now stand
  // for other cards. False tells the caller of this; true means the hand was left as it was.
  SetCards(faces, n, true);
  Layout();
  CardCtrl* c = index >= 0 && index < GetCount() ? CardAt(index) : nullptr;
  Notify(kNotifyCardSelection, WPARAM(reinterpret_cast<uintptr_t>(c ? &c->Face() : &copy)), LPARAM(index));
  return false;
}

LRESULT HandCtrl::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) {
  if (!sender || !HasChild(sender, false)) return 0;
  auto* card = static_cast<CardCtrl*>(sender);
  switch (code) {
    case kNotifyLButton:
      if (int(wp) == kMouseDown) {
        SetRaised(card, !card->IsRaised());
        // SetRaised has just notified, and the handler may have removed the card, so it is
        // remembered only if it is still a child.
        pressed_ = HasChild(card, false) ? card : nullptr;
      } else if (int(wp) == kMouseDoubleClick && pressed_) {
        CardCtrl* p = pressed_;
        pressed_ = nullptr;
        // Copied because SelectRun may reuse the control while it still needs the clicked face. If
        // no neighbour was marked and the card is still in the hand, the double-click toggles it
        // like a single press.
        CardFace face = p->Face();
        if (SelectRun(face, IndexOfChild(p)) && HasChild(p, false)) SetRaised(p, !p->IsRaised());
      }
      break;
    case kNotifyCardWheel:
      if (wheel_) SetRaised(card, wp != 0);
      break;
    case kNotifyRButton:
      if (int(wp) == kMouseDown) OnCardRightClick();
      break;
    default:
      break;
  }
  return 0;
}
