/*
 * Records a built table as a list of its controls and a buffer of its plain fields, and later
 * writes both back into the same objects, so that one table can serve many inputs. Take walks the
 * tree and fills the list; Restore first checks that the tree still matches, then sends newer
 * cards back to their pools and writes the rest. The visitor functions name the fields once, and
 * the same code copies them out, puts them back or prints them, depending on the object passed in.
 * Describe turns a table into text without addresses, so that two tables can be compared. The card
 * templates must be taken while the pools are empty, and Take must come before Park, Unpark and
 * Restore.
 */
#include "fuzz/table/table_snapshot.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/clock_ctrl.h"
#include "game/table/media_strip.h"
#include "game/table/panels.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

namespace {

// The table's own plain fields; the pointers to its controls never change.
#define TABLE_FIELDS(F)                                                                                       \
  F(m_nHintCursor) F(m_bSound) F(m_bTopmost) F(m_bFlashWindow) F(m_bMaximized) F(m_nStoredSettings)          \
  F(m_bConfigUsable) F(m_nPhase) F(m_bSeeAnswered) F(m_nStakeMode) F(m_bNamesHidden) F(m_szPrizeUrl)          \
  F(m_szPrizePhone) F(m_szPrizeDate) F(m_bPrizeOn) F(m_nStartSeconds) F(m_nTurnSeat) F(m_nLastPlayView)       \
  F(m_nBankerSeat) F(m_nPartnerSeat) F(m_nShowCardsView) F(m_bOwnTrustee) F(m_nSeeRequesterLow)               \
  F(m_nSeeRequesterHigh) F(m_szSeatNames) F(m_szRoundNames) F(m_nLastResult) F(m_nTotalResult)                \
  F(m_CurrentTrick) F(m_PreviousTrick) F(m_ShownCards) F(m_bMaleVoice) F(m_nFirstOut) F(m_nSecondOut)         \
  F(m_nVideoUserId) F(m_nOwnVideoUserId) F(m_bVideoLinking) F(m_bVideoConnectWanted) F(m_nVideoConnectAsked) \
  F(m_nLastPlayType) F(m_nPartnerCard) F(m_nSortMode) F(m_nStartCountdownView) F(m_nReadyCount)

// Copies plain fields to or from a byte buffer, in one order for both ways.
struct FieldIo {
  // Just one of the two pointers is set: with in set the call reads, otherwise it appends to out.
  // The buffer holds no names or sizes, so reading must visit the same fields in the same order as
  // taking did.
  std::vector<uint8_t>* out = nullptr;   // taking: appended here
  const uint8_t* in = nullptr;           // putting back: read from here
  template <class T> void operator()(T& v) {
    // Bytes are copied over the object directly, which is allowed only for trivially copyable
    // types; strings that own memory and vectors are kept apart for this reason.
    static_assert(std::is_trivially_copyable_v<T>);
    if (in) {
      // Fields lie in the buffer without padding between them, so a value may be unaligned there
      // and is copied rather than read through a cast pointer.
      std::memcpy(&v, in, sizeof v);
      in += sizeof v;
    } else {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      out->insert(out->end(), p, p + sizeof v);
    }
  }
};

// Two names alike (a plain loop: the library's compare is slow under the sanitizers).
bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  // Equal here means that both strings ended together: for "ab" and "abc" the loop stops at the
  // end of the first, and the zero differs from 'c'.
  return *a == *b;
}

}  // namespace

// The table's own control classes whose fields go back with the snapshot, in
// the order KindOf lists them.
enum Kind : int {
  // The values are places in the class list of KindOf, so kHand is 1 and kMedia, the thirteenth,
  // is 13. A class added to one list must go in the same place in the other.
  kOther = 0, kHand, kCard, kHintPanel, kAwardPanel, kAnimatedPanel, kRequest, kHistory, kInfo, kNumbers,
  kClock, kSmallRow, kVideoFrame, kMedia,
};

// The kind of a control: the place (from 1) of the first class of the list it is one of.
template <class... Classes> int FirstKindOf(GUI* c) {
  // The fold goes through the classes from left to right with k counting along, and the first
  // match stays, since later casts are skipped once kind is set. A ClockCtrl fails nine casts and
  // gets 10, which is kClock.
  int kind = kOther, k = 0;
  ((++k, kind == kOther && dynamic_cast<Classes*>(c) ? (kind = k) : 0), ...);
  return kind;
}

int TableSnapshot::KindOf(GUI* c) {
  // HintPanel and AwardPanel must stand before AnimatedPanel, which is their base: behind it they
  // would be taken for plain panels and their timer_ would be lost.
  return FirstKindOf<HandCtrl, CardCtrl, HintPanel, AwardPanel, AnimatedPanel, RequestDialog, HistoryBox, GameInfoPanel,
                     GameNumberPanel, ClockCtrl, SmallCardRow, VideoFrameCtrl, MediaStrip>(c);
}

// The part shared by the three panel kinds. Their step lists alpha_, positions_ and sizes_ are
// vectors and cannot go through a byte copy, so TakeControl and PutControl handle them separately.
template <class Io> void TableSnapshot::VisitPanel(AnimatedPanel* p, Io& io) {
  io(p->moveMode_), io(p->alphaMode_), io(p->sizeMode_), io(p->running_), io(p->startX_), io(p->startY_);
  io(p->frames_), io(p->endFlag_), io(p->baseW_), io(p->baseH_);
}

template <class Io> void TableSnapshot::VisitTable(GameTable* t, Io& io) {
// The field list expands to one io call per field, which gives taking, putting back and describing
// the same order.
#define TABLE_FIELD(f) io(t->f);
  TABLE_FIELDS(TABLE_FIELD)
#undef TABLE_FIELD
}

// A field reached through a getter and a setter: read into a local, passed to
// the visitor and set again (a no-op when taking).
template <class Io, class T, class Set> void Accessed(Io& io, T value, Set set) {
  // The setter also runs when taking and describing, with the value just read, so it must be one
  // that can be given its present value without effect.
  io(value);
  set(value);
}

template <class Io> void TableSnapshot::VisitOwn(GUI* c, int kind, Io& io) {
  switch (kind) {
    case kHand: {
      auto* h = static_cast<HandCtrl*>(c);
      // pressed_ is saved as a bare address. It can be written back because Restore has by then
      // found the snapshot's cards again.
      io(h->dx_), io(h->dy_), io(h->perRow_), io(h->arrange_), io(h->wheel_), io(h->align_), io(h->pressed_);
      break;
    }
    case kCard: {
      auto* k = static_cast<CardCtrl*>(c);
      Accessed(io, k->GetView(), [k](uint8_t v) { k->SetView(v); });
      // Face() gives a reference into the card, so putting back writes straight through it and
      // needs no setter.
      io(k->Face());
      break;
    }
    case kHintPanel: {
      auto* h = static_cast<HintPanel*>(c);
      VisitPanel(h, io);
      io(h->timer_);
      break;
    }
    case kAwardPanel: {
      auto* a = static_cast<AwardPanel*>(c);
      VisitPanel(a, io);
      io(a->timer_);
      break;
    }
    case kAnimatedPanel: VisitPanel(static_cast<AnimatedPanel*>(c), io); break;
    case kRequest: io(static_cast<RequestDialog*>(c)->values_); break;
    case kHistory: {
      auto* h = static_cast<HistoryBox*>(c);
      io(h->moving_), io(h->open_);
      break;
    }
    case kInfo: {
      auto* i = static_cast<GameInfoPanel*>(c);
      io(i->values_), io(i->card_), io(i->layout_);
      break;
    }
    case kNumbers: {
      auto* n = static_cast<GameNumberPanel*>(c);
      io(n->w_), io(n->count_), io(n->score_);
      break;
    }
    case kClock: {
      auto* k = static_cast<ClockCtrl*>(c);
      Accessed(io, k->GetView(), [k](uint8_t v) { k->SetView(v); });
      break;
    }
    case kSmallRow: {
      auto* r = static_cast<SmallCardRow*>(c);
      Accessed(io, r->PerRow(), [r](uint32_t n) { r->SetPerRow(n); });
      break;
    }
    case kVideoFrame: {
      auto* f = static_cast<VideoFrameCtrl*>(c);
      Accessed(io, f->Inner(), [f](const RECT& r) { f->SetInner(r.left, r.top, r.right, r.bottom); });
      break;
    }
    default: break;
  }
}

// ---- taking ------------------------------------------------------------------------------------
void TableSnapshot::TakeAnim(const AnimInstance* a, Anim* out, bool views) {
  // A control without a picture is noted as such and nothing else is filled in. The number of
  // views is noted even when their alphas are not, because PutControl compares it to detect
  // another picture.
  out->present = a != nullptr;
  if (!a) return;
  out->width = a->width, out->height = a->height, out->clip = a->clip, out->soundOn = a->soundOn;
  out->stopped = a->stopped, out->changed = a->changed, out->current = a->current, out->step = a->step;
  out->stepsLeft = a->stepsLeft, out->ticksLeft = a->ticksLeft;
  out->viewCount = a->views.size();
  out->alphas.clear();
  if (views)
    for (const FrameView* v : a->views) out->alphas.push_back(v->sprite.alpha);
}

// Adds the last control taken to the look-up table, doubling it when half full.
void TableSnapshot::Index() {
  // The slot count starts at 1024 and doubles, so it stays a power of two and size minus one works
  // as a mask. With 512 controls the table is exactly half full; the 513th makes 1026 exceed 1024,
  // so 2048 empty slots are made and the first 512 controls entered again. The loop leaves out the
  // last control, which is entered below.
  if (slots_.size() < 2 * controls_.size()) {
    slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), Slot{});
    for (size_t k = 0; k + 1 < controls_.size(); ++k) {
      const size_t mask = slots_.size() - 1;
      // The low four address bits are dropped as they hardly vary between heap objects; the
      // multiplication spreads the rest, and the slot is taken from the product's bits 20 and up.
      // A taken slot leads to the next one, wrapping at the end, and the search ends because at
      // least half of the slots are empty. The same formula must be used for the single insertion
      // below.
      size_t i = (reinterpret_cast<uintptr_t>(controls_[k].gui) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
      while (slots_[i].gui) i = (i + 1) & mask;
      slots_[i] = Slot{controls_[k].gui, k};
    }
  }
  const size_t mask = slots_.size() - 1;
  size_t i = (reinterpret_cast<uintptr_t>(controls_.back().gui) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
  while (slots_[i].gui) i = (i + 1) & mask;
  slots_[i] = Slot{controls_.back().gui, controls_.size() - 1};
}

// Records a control before its children, so the table itself is the first record and a child can
// find its parent's record. The whole subtree is taken by recursion.
void TableSnapshot::TakeControl(GUI* c) {
  Control r;
  r.gui = c;
  r.props = c->Props();
  r.kind = KindOf(c);
  // A control directly under a hand or a small card row is marked as pooled: it may lie in a pool
  // rather than in the tree when the table is put back, and is counted separately for that.
  if (long parent = Find(c->GetParent()); c->GetParent() && parent >= 0) {
    const int kind = controls_[size_t(parent)].kind;
    r.pooled = kind == kHand || kind == kSmallRow;
  }
  pooledCount_ += r.pooled;
  r.isText = c->IsKindOf(&uiTextCtrl::s_classInfo);
  r.isButton = c->IsKindOf(&uiButton::s_classInfo);
  r.isPush = c->IsKindOf(&uiPushButton::s_classInfo);
  if (r.isText) {
    auto* t = static_cast<uiTextCtrl*>(c);
    r.text = t->GetText();
    r.colour = t->GetColour();
    r.font = t->GetFont();
  }
  if (r.isButton) r.buttonEnabled = static_cast<uiButton*>(c)->IsButtonEnabled();
  if (r.isPush) r.checked = static_cast<uiPushButton*>(c)->IsChecked();
  // For a kind without plain fields of its own, such as kOther or kMedia, the buffer stays empty,
  // and PutControl then skips the visit.
  FieldIo io{&r.own};
  VisitOwn(c, r.kind, io);
  if (r.kind == kHintPanel || r.kind == kAwardPanel || r.kind == kAnimatedPanel) {
    auto* p = static_cast<AnimatedPanel*>(c);
    r.alphaSteps = p->alpha_, r.positionSteps = p->positions_, r.sizeSteps = p->sizes_;
  }
  if (r.kind == kMedia) r.url = static_cast<MediaStrip*>(c)->Url();
  TakeAnim(c->Anim(), &r.anim, r.kind != kCard);   // a card's frames never change their records
  // The record must be entered in the look-up table before the children are visited, since Index
  // takes the last record and each child looks for its parent.
  controls_.push_back(std::move(r));
  Index();
  for (uint32_t i = 0; i < c->ChildCount(); ++i) TakeControl(c->ChildAt(i));
}

// The old records are cleared first, so a snapshot can be taken again. Controls are held by
// address, not copied, so the table has to outlive the snapshot's use.
void TableSnapshot::Take(GameTable* table, uiRoot* root) {
  table_ = table;
  root_ = root;
  controls_.clear();
  slots_.clear();
  pooledCount_ = 0;
  TakeControl(table);
  fields_.clear();
  FieldIo io{&fields_};
  VisitTable(table, io);
  // These members are copied whole, outside the byte buffer.
  rules_ = table->m_Rules;
  hints_ = table->m_Hints;
  pendingVideo_ = table->m_PendingVideoReady;
  ownSeat_ = table->GetOwnSeat();
  ownStatus_ = table->GetOwnStatus();
  // The roles belong to the root, which several tables share, so each snapshot keeps who held them
  // when its table was taken.
  for (int k = 0; k < kRoleCount; ++k) roles_[k] = root->RoleHolder(k);
}

// Static, so one pair of templates serves the snapshots of all tables.
GuiProps TableSnapshot::cardProps_;
TableSnapshot::Anim TableSnapshot::cardAnim_;
GuiProps TableSnapshot::smallCardProps_;
TableSnapshot::Anim TableSnapshot::smallCardAnim_;

bool TableSnapshot::TakeCardTemplates() {
  // With an empty pool the cards acquired below are newly made; a card used before would carry its
  // old state into the template, and from there into the pooled cards at each Restore.
  if (CardPool::FreeCount() != 0 || SmallCardPool::Size() != 0) {
    std::fprintf(stderr, "table snapshot: the card pools must be empty for the templates\n");
    return false;
  }
  CardCtrl* card = CardPool::Acquire(nullptr, MakeCardFace(55));
  SmallCard* small = SmallCardPool::Acquire();
  if (!card || !small) return false;
  cardProps_ = card->Props();
  TakeAnim(card->Anim(), &cardAnim_, false);
  smallCardProps_ = small->Props();
  TakeAnim(small->Anim(), &smallCardAnim_, false);
  CardPool::GiveBack(card);
  SmallCardPool::Release(small);
  return true;
}

// Hides the table by clearing two flag bits and leaves the others alone. Unpark undoes it by
// writing the whole recorded flags.
void TableSnapshot::Park() { table_->Props().flags &= uint8_t(~(kFlagVisible | kFlagActive)); }

void TableSnapshot::Unpark() {
  // The first record is the table's own. The roles are set again as well, because an input run on
  // another table under the same root may have moved them.
  table_->Props().flags = controls_.front().props.flags;
  for (int k = 0; k < kRoleCount; ++k)
    if (root_->RoleHolder(k) != roles_[k]) root_->SetRoleHolder(k, roles_[k]);
}

// ---- putting back ------------------------------------------------------------------------------------
void TableSnapshot::PutAnim(AnimInstance* a, const Anim& in) {
  a->width = in.width, a->height = in.height, a->clip = in.clip, a->soundOn = in.soundOn;
  a->stopped = in.stopped, a->changed = in.changed, a->current = in.current, a->step = in.step;
  a->stepsLeft = in.stepsLeft, a->ticksLeft = in.ticksLeft;
  if (in.alphas.size() == a->views.size())
    for (size_t i = 0; i < in.alphas.size(); ++i)
      if (a->views[i]->sprite.alpha != in.alphas[i]) a->views[i]->sprite.alpha = in.alphas[i];
}

// Writes the properties that a pooled card and a control in the tree have in common. Parent, root,
// children and the bound picture are left out: PutControl sets the first three itself and refuses
// a changed picture.
void TableSnapshot::PutProps(GUI* c, const GuiProps& p) {
  GuiProps& q = c->Props();
  q.flags = p.flags;
  q.dragFlags = p.dragFlags;
  q.pos = p.pos;
  q.absPos = p.absPos;
  q.width = p.width;
  q.height = p.height;
  q.paintRect = p.paintRect;
  q.grabOffset = p.grabOffset;
  q.listener = p.listener;
  q.hoverCursor = p.hoverCursor;
  q.creationParam = p.creationParam;
  if (!SameName(q.name, p.name)) std::strcpy(q.name, p.name);
  if (q.moveQueue != p.moveQueue) q.moveQueue = p.moveQueue;
}

// Puts one control back, or answers false before writing anything to it if its picture changed or
// deleted children are pending. The setters are called only where a value differs, and the raw
// properties and animation come last, so that whatever a setter changed in them ends as recorded.
bool TableSnapshot::PutControl(const Control& r) {
  GUI* c = r.gui;
  // A picture bound anew shows as another instance or frame count (the
  // comparison with a new table also sees its name).
  if (c->Anim() != r.props.anim || c->BoundType() != r.props.boundType ||
      (c->Anim() && c->Anim()->views.size() != r.anim.viewCount)) {
    std::fprintf(stderr, "table snapshot: control %s was bound to another picture\n", r.props.name);
    return false;
  }
  if (!c->Props().pendingDeletes.empty()) {
    std::fprintf(stderr, "table snapshot: control %s still holds deleted children\n", r.props.name);
    return false;
  }
  if (r.isText) {
    auto* t = static_cast<uiTextCtrl*>(c);
    if (t->GetFont() != r.font) t->SetFont(r.font);
    if (!SameName(t->GetText(), r.text.c_str())) t->SetText(r.text.c_str());
    if (t->GetColour() != r.colour) t->SetColour(r.colour);
  }
  if (r.isButton) {
    auto* b = static_cast<uiButton*>(c);
    if (b->IsButtonEnabled() != (r.buttonEnabled != 0)) b->Enable(int(r.buttonEnabled));
  }
  if (r.isPush) {
    auto* b = static_cast<uiPushButton*>(c);
    if (b->IsChecked() != r.checked) b->SetCheck(int(r.checked));
  }
  if (r.kind == kMedia) {
    auto* m = static_cast<MediaStrip*>(c);
    if (m->Url() != r.url) m->Load(r.url);
  }
  if (r.kind == kHintPanel || r.kind == kAwardPanel || r.kind == kAnimatedPanel) {
    auto* p = static_cast<AnimatedPanel*>(c);
    if (p->alpha_ != r.alphaSteps) p->alpha_ = r.alphaSteps;
    // The two lists are copied unless both are empty, in which case there is nothing to do.
    if (!p->positions_.empty() || !r.positionSteps.empty()) p->positions_ = r.positionSteps;
    if (!p->sizes_.empty() || !r.sizeSteps.empty()) p->sizes_ = r.sizeSteps;
  }
  if (!r.own.empty()) {
    // The recorded kind is used, not a new look-up, so the visit reads exactly the bytes that were
    // stored for it.
    FieldIo io{nullptr, r.own.data()};
    VisitOwn(c, r.kind, io);
  }
  PutProps(c, r.props);
  GuiProps& q = c->Props();
  // A card that went through a pool has lost its parent and root, and its hand has lost it from
  // its children; these lines join the two again from both sides.
  q.parent = r.props.parent;
  q.root = r.props.root;
  if (q.children != r.props.children) q.children = r.props.children;
  if (c->Anim()) PutAnim(c->Anim(), r.anim);
  return true;
}

// The cards that came into the hands and rows after the snapshot go back to
// their pools, taken out of the tree as a hand's clearing does; the cards of
// the snapshot get their places back below.
void TableSnapshot::ReturnCards() {
  for (const Control& r : controls_) {
    if (r.kind != kHand && r.kind != kSmallRow) continue;
    GuiChildren& now = r.gui->Props().children;
    // A hand or row whose children are the same as recorded has nothing to return.
    if (now == r.props.children) continue;
    for (GUI* c : now) {
      // A card of the snapshot is neither released nor unlinked here; it drops out of the list
      // when that is cleared, and PutControl puts it back.
      if (Taken(c)) continue;
      root_->ForgetControl(c);
      GuiProps& p = c->Props();
      p.parent = nullptr;
      p.listener = nullptr;
      p.root = nullptr;
      if (r.kind == kHand) CardPool::GiveBack(static_cast<CardCtrl*>(c));
      else SmallCardPool::Release(static_cast<SmallCard*>(c));
    }
    // The pressed card may be one of those just given back. The recorded value is written later
    // with the hand's own fields.
    if (r.kind == kHand) static_cast<HandCtrl*>(r.gui)->pressed_ = nullptr;
    now.clear();
  }
}

// The tree holds every control taken but the cards of hands and rows, and
// no others but such cards: then each of them still exists and can be written.
bool TableSnapshot::SameTree(size_t* pooledSeen) {
  // Nothing is written here, and recorded controls are only looked up by address, not followed,
  // since one that left the tree may no longer exist. Cards of the snapshot are counted apart: if
  // 27 were taken and 2 have since gone to a pool, the walk reports 25 and Restore looks for the
  // other 2.
  size_t seen = 0;
  *pooledSeen = 0;
  bool ok = true;
  auto walk = [&](auto&& self, GUI* c) -> void {
    const long at = Find(c);
    if (at < 0) {
      GUI* parent = c->GetParent();
      const long up = parent ? Find(parent) : -1;
      const int kind = up >= 0 ? controls_[size_t(up)].kind : kOther;
      // The class is checked as well as the place, because ReturnCards casts such children to the
      // card class without asking again.
      if ((kind == kHand && dynamic_cast<CardCtrl*>(c)) || (kind == kSmallRow && dynamic_cast<SmallCard*>(c)))
        return;   // a card dealt or shown after the snapshot
      std::fprintf(stderr, "table snapshot: control %s was added under %s\n", c->GetName(),
                   parent ? parent->GetName() : "?");
      // The walk goes on past an added control, so that others are reported too; its own children
      // are not looked at.
      ok = false;
      return;
    }
    if (controls_[size_t(at)].pooled) ++*pooledSeen;
    else ++seen;
    for (uint32_t i = 0; i < c->ChildCount(); ++i) self(self, c->ChildAt(i));
  };
  walk(walk, table_);
  if (ok && seen != controls_.size() - pooledCount_) {
    std::fprintf(stderr, "table snapshot: %zu of %zu controls are left in the table\n", seen,
                 controls_.size() - pooledCount_);
    ok = false;
  }
  return ok;
}

// Every card of a pool as if made anew, but for the cards of this snapshot:
// they leave the pool (their places are given back below). The pool keeps
// its order. Answers how many of this snapshot's cards it held.
template <class Card>
size_t TableSnapshot::ReturnPool(std::list<Card*>& pool, const GuiProps& props, const Anim& anim) {
  size_t found = 0;
  for (auto it = pool.begin(); it != pool.end();) {
    if (Taken(*it)) {
      ++found;
      // Taking the card off the free list keeps it from being dealt again while the hand holds it.
      // erase gives the next position, so the loop must not advance here.
      it = pool.erase(it);
      continue;
    }
    PutProps(*it, props);
    if ((*it)->Anim()) PutAnim((*it)->Anim(), anim);
    ++it;
  }
  return found;
}

// The order matters: the tree is checked before anything is written, newer cards are returned
// before the pools are reset so that they are reset too, and the snapshot's cards are counted
// before PutControl follows their addresses. On false the table may be partly written and should
// not be used further.
bool TableSnapshot::Restore() {
  size_t found = 0;
  if (!SameTree(&found)) return false;
  ReturnCards();
  found += ReturnPool(CardPool::FreeList(), cardProps_, cardAnim_);
  found += ReturnPool(SmallCardPool::List(), smallCardProps_, smallCardAnim_);
  // Cards found in the tree and in both pools must add up to the number taken; otherwise a
  // recorded address might lead to a card that is gone.
  if (found != pooledCount_) {
    std::fprintf(stderr, "table snapshot: %zu of %zu cards of the hands are left\n", found, pooledCount_);
    return false;
  }
  for (const Control& r : controls_)
    if (!PutControl(r)) return false;
  FieldIo io{nullptr, fields_.data()};
  VisitTable(table_, io);
  table_->m_Rules = rules_;
  // Equal hints are left alone. The test for empty keeps memcmp from being called with the data
  // pointer of an empty vector.
  if (table_->m_Hints.size() != hints_.size() ||
      (!hints_.empty() && std::memcmp(table_->m_Hints.data(), hints_.data(), hints_.size() * sizeof(HintRecord)) != 0))
    table_->m_Hints = hints_;
  if (table_->m_PendingVideoReady != pendingVideo_) table_->m_PendingVideoReady = pendingVideo_;
  // Video views are not part of the snapshot, so a table that holds some cannot be brought back.
  if (!table_->m_VideoViews.empty()) {
    std::fprintf(stderr, "table snapshot: the table holds video views\n");
    return false;
  }
  table_->SetOwnSeat(ownSeat_);
  table_->SetOwnStatus(ownStatus_);
  for (int k = 0; k < kRoleCount; ++k)
    if (root_->RoleHolder(k) != roles_[k]) root_->SetRoleHolder(k, roles_[k]);
  // The fields were put back behind the tree's back: what the frame loop
  // knows to be quiet must be found out again.
  NoteSceneChange();
  return true;
}

// ---- describing ------------------------------------------------------------------------------------
namespace {
// The printing counterpart of FieldIo: it only reads and writes each byte as two digits in memory
// order, so a four-byte 1 on a little-endian machine gives 01000000.
struct HexIo {
  std::string* out;
  template <class T> void operator()(T& v) {
    // Addresses differ between two tables that are otherwise alike, and would make each comparison
    // fail.
    if constexpr (std::is_pointer_v<T>) return;   // controls are described by their place instead
    static const char* const d = "0123456789abcdef";
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    for (size_t i = 0; i < sizeof v; ++i) {
      *out += d[p[i] >> 4];
      *out += d[p[i] & 15];
    }
  }
};
}  // namespace

// Controls are numbered in the order of the walk, parents before children, and wherever one points
// to another the number is written. Two tables built alike thus give the same text, though their
// objects lie at different addresses.
std::string TableSnapshot::Describe(GameTable* table, uiRoot* root) {
  std::unordered_map<const GUI*, int> order;
  std::vector<std::pair<GUI*, int>> all;
  auto walk = [&](auto&& self, GUI* c, int depth) -> void {
    order[c] = int(all.size());
    all.push_back({c, depth});
    for (uint32_t i = 0; i < c->ChildCount(); ++i) self(self, c->ChildAt(i), depth + 1);
  };
  walk(walk, table, 0);
  auto name = [&](const GUI* c) {
    // A null pointer gives "-", and a control that is not under this table gives "outside",
    // whichever it is.
    if (!c) return std::string("-");
    auto it = order.find(c);
    return it == order.end() ? std::string("outside") : std::to_string(it->second);
  };
  std::string s;
  char buf[512];
  for (auto [c, depth] : all) {
    const GuiProps& p = c->Props();
    std::snprintf(buf, sizeof buf, "%d %d %s \"%s\" f%02x d%02x at %d,%d abs %d,%d size %dx%d bound %u:%s listener %s cursor %lu",
                  order[c], depth, typeid(*c).name(), p.name, p.flags, p.dragFlags, p.pos.x, p.pos.y, p.absPos.x,
                  p.absPos.y, p.width, p.height, p.boundType, p.boundName, name(p.listener).c_str(),
                  static_cast<unsigned long>(p.hoverCursor));
    s += buf;
    if (const AnimInstance* a = c->Anim()) {
      const FrameView* v = a->CurrentView();
      // Without a current view the alpha is written as -1 and the offsets as 0.
      std::snprintf(buf, sizeof buf, " frame %d/%zu stopped %u step %d left %d ticks %d alpha %d offset %d,%d",
                    a->current, a->views.size(), a->stopped, a->step, a->stepsLeft, a->ticksLeft,
                    v ? v->sprite.alpha : -1, v ? v->offsetX : 0, v ? v->offsetY : 0);
      s += buf;
    }
    if (!p.moveQueue.empty()) {
      s += " queue";
      for (auto [dx, dy] : p.moveQueue) s += " " + std::to_string(dx) + "," + std::to_string(dy);
    }
    if (c->IsKindOf(&uiTextCtrl::s_classInfo)) {
      auto* t = static_cast<uiTextCtrl*>(c);
      std::snprintf(buf, sizeof buf, " colour %08x text \"", t->GetColour());
      s += buf;
      // The text is appended directly and not through buf, where a long one would be cut off at
      // 511 characters.
      s += t->GetText();
      s += "\"";
    }
    if (c->IsKindOf(&uiButton::s_classInfo)) s += static_cast<uiButton*>(c)->IsButtonEnabled() ? " on" : " off";
    if (c->IsKindOf(&uiPushButton::s_classInfo)) s += static_cast<uiPushButton*>(c)->IsChecked() ? " checked" : "";
    if (c->IsKindOf(&uiFlashCtrl::s_classInfo)) {
      auto* f = static_cast<uiFlashCtrl*>(c);
      s += f->IsPlayingMovie() ? " playing" : "";
      s += f->ShowHandle() ? " show" : "";
    }
    const int kind = KindOf(c);
    if (kind != kOther) {
      s += " own ";
      HexIo io{&s};
      VisitOwn(c, kind, io);
      // HexIo leaves out the pressed card's pointer, so it is added here by number.
      if (kind == kHand) s += " pressed " + name(static_cast<HandCtrl*>(c)->PressedCard());
    }
    if (kind == kHintPanel || kind == kAwardPanel || kind == kAnimatedPanel) {
      auto* a = static_cast<AnimatedPanel*>(c);
      s += " steps";
      // The letters a, p and s keep the three lists apart, so steps of one kind cannot read like
      // steps of another.
      for (uint32_t v : a->alpha_) s += " a" + std::to_string(v);
      for (POINT v : a->positions_) s += " p" + std::to_string(v.x) + "," + std::to_string(v.y);
      for (SIZE v : a->sizes_) s += " s" + std::to_string(v.cx) + "," + std::to_string(v.cy);
    }
    if (kind == kMedia) s += " url " + static_cast<MediaStrip*>(c)->Url();
    s += "\n";
  }
  s += "table ";
  HexIo io{&s};
  VisitTable(table, io);
  s += "\nhints";
  for (const HintRecord& h : table->m_Hints) {
    s += " ";
    // The loop is bounded by kMaxHand as well as by the record's count. A raised face with id 12
    // gives "12r.", one that is not raised "12.".
    for (int i = 0; i < h.count && i < kMaxHand; ++i) s += std::to_string(h.faces[i].id) + (h.faces[i].raised ? "r." : ".");
  }
  s += "\npending video";
  for (uint32_t u : table->m_PendingVideoReady) s += " " + std::to_string(u);
  std::snprintf(buf, sizeof buf, "\nvideo views %zu own seat %u status %u\nroles", table->m_VideoViews.size(),
                table->GetOwnSeat(), table->GetOwnStatus());
  s += buf;
  for (int k = 0; k < kRoleCount; ++k) s += " " + name(root->RoleHolder(k));
  s += "\n";
  return s;
}
