// The state of one built table, taken once, and put back after every input
// of fuzz_table_messages, so that the table is built once per process and not
// once per input. What it takes: every control under the table (its place in
// the tree, flags, geometry, picture and frame, move queue, texts and the
// fields of the table's own control classes), the table's own fields, the
// root's role holders, and the card controls waiting in the two card pools
// (put back as if made anew). Describe writes all of it, and what the table
// sent, as text: the target compares it between the reused table and one
// built anew (CARD_FUZZ_CHECK_RESET).
#pragma once

#include "engine/resources/animation.h"
#include "engine/ui/gui.h"
#include "game/table/game_table.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class AnimatedPanel;

class TableSnapshot {
 public:
  // A card control of each pool as the pools make them, before any table
  // takes cards: a card given back to a pool is returned to it. False when no
  // card control can be made.
  static bool TakeCardTemplates();
  // Takes the table's state; call it once, on a table in the state every
  // input on it starts from.
  void Take(GameTable* table, uiRoot* root);
  // Puts the taken state back. False, with a line on stderr, when the tree
  // changed in a way this reset does not return (a control deleted, or one
  // added that is not a card in a hand or row): the target must stop then.
  bool Restore();
  // Hides the table and keeps the root's updates from it while other tables
  // run; Unpark (or Restore) shows it again and gives it back the root's roles.
  void Park();
  void Unpark();

  // Everything an input can change on the table, as lines of text: each
  // control's class, name, flags, rectangle, picture, frame and alpha, queue,
  // text and own fields (controls named by their order in the tree), the
  // table's own fields and the root's role holders.
  static std::string Describe(GameTable* table, uiRoot* root);

 private:
  struct Anim {
    bool present = false;
    int32_t width = 0, height = 0;
    uint32_t clip = 0, soundOn = 1, stopped = 1, changed = 0;
    int32_t current = 0, step = 1, stepsLeft = 0, ticksLeft = 0;
    std::vector<uint8_t> alphas;    // each frame's alpha (the one field of a frame that changes), tree controls only
    size_t viewCount = 0;
  };
  struct Control {
    GUI* gui = nullptr;
    GuiProps props;                 // with its children and move queue
    Anim anim;
    std::string text;               // uiTextCtrl
    uint32_t colour = 0;
    HXFONT font = 0;
    uint32_t buttonEnabled = 1;     // uiButton
    uint32_t checked = 0;           // uiPushButton
    int kind = 0;                   // which of the table's own control classes (Kind)
    bool pooled = false;            // a card in a hand or row: it may sit in its pool meanwhile
    bool isText = false, isButton = false, isPush = false;
    std::vector<uint8_t> own;       // that class's plain fields
    std::list<uint32_t> alphaSteps; // an animated panel's step lists
    std::list<POINT> positionSteps;
    std::list<SIZE> sizeSteps;
    std::string url;                // the media strip's page
  };

  static int KindOf(GUI* c);
  template <class Io> static void VisitOwn(GUI* c, int kind, Io& io);
  template <class Io> static void VisitPanel(AnimatedPanel* p, Io& io);
  template <class Io> static void VisitTable(GameTable* t, Io& io);
  static void TakeAnim(const AnimInstance* a, Anim* out, bool views);
  static void PutAnim(AnimInstance* a, const Anim& in);
  static void PutProps(GUI* c, const GuiProps& p);
  void TakeControl(GUI* c);
  bool PutControl(const Control& c);
  void ReturnCards();
  template <class Card> size_t ReturnPool(std::list<Card*>& pool, const GuiProps& props, const Anim& anim);
  bool SameTree(size_t* pooledSeen);
  // A control's place in controls_, or -1: an open-addressed table, since a
  // look-up runs for every control and card on every input.
  long Find(const GUI* c) const {
    if (slots_.empty() || !c) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = (reinterpret_cast<uintptr_t>(c) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;; i = (i + 1) & mask) {
      if (slots_[i].gui == c) return long(slots_[i].index);
      if (!slots_[i].gui) return -1;
    }
  }
  bool Taken(const GUI* c) const { return Find(c) >= 0; }
  void Index();

  GameTable* table_ = nullptr;
  uiRoot* root_ = nullptr;
  std::vector<Control> controls_;   // the table first, then its subtree in drawing order
  struct Slot {
    const GUI* gui = nullptr;
    size_t index = 0;
  };
  std::vector<Slot> slots_;
  size_t pooledCount_ = 0;
  std::vector<uint8_t> fields_;     // the table's plain fields
  CardRules rules_;
  std::vector<HintRecord> hints_;
  std::vector<uint32_t> pendingVideo_;
  GUI* roles_[kRoleCount] = {};
  uint8_t ownSeat_ = 0, ownStatus_ = 0;

  static GuiProps cardProps_;       // a card control as the pool makes it
  static Anim cardAnim_;
  static GuiProps smallCardProps_;
  static Anim smallCardAnim_;
};
