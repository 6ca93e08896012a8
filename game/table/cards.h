// The card controls of the table: one CardCtrl per card on the screen, the
// HandCtrl that lays a seat's cards out in rows and lets the player raise them,
// and the CardPool through which card controls move between hands instead of
// being made and destroyed for every deal and play. UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>
#include <list>
#include <string>

// The card record the table's controls exchange.
struct CardFace {
  uint8_t id = 0;      // CardId 1..54, 55 the back, 0 none
  uint8_t point = 0;   // 1..13, 14 small joker, 15 big joker, 0 the back
  uint8_t suit = 0;    // 1..4, 0 for jokers and the back
  uint8_t raised = 0;  // inside a card: selected
  bool operator==(const CardFace&) const = default;
};
static_assert(sizeof(CardFace) == 4);

inline constexpr int kMaxHand = 27;
inline constexpr const char* kCardFaceRes = "game.cardface";

// Notifications of the card controls.
enum : uint32_t {
  kNotifyCardSelection = 1524,   // wParam: the card's face (pointer), lParam: its index
  kNotifyCardRightClick = 1525,
  kNotifyCardMovesDone = 1530,
  kNotifyCardWheel = 1034,       // wParam 1 for a notch forward
};

// A card of the two packs (1..54); 0 is an empty slot and 55 a card's back.
inline constexpr bool IsCardId(uint8_t id) { return id >= 1 && id <= 54; }
// The face of a card id: points and suits decoded, raised 0; anything but 1..54 has point and suit 0.
CardFace MakeCardFace(uint8_t id);
// n ids as faces in reverse order (the first id becomes the last face); n is clamped to 0..27.
int FacesFromIds(const uint8_t* ids, int n, CardFace* out);

// The card's name, e.g. "方块A", "QUEEN", "牌背".
std::string CardName(const CardFace& face);

// The frame a control's picture shows, -1 without a picture.
int CurrentFrame(const GUI* c);
// The sprite of the control's current frame and where it is drawn; false without one.
struct SpriteDesc;
bool CurrentSprite(const GUI* c, SpriteDesc* sprite, int* x, int* y);

// The width and height of one card picture, 0 when "game.cardface" is missing.
int CardWidth();
int CardHeight();

class CardCtrl : public GUI {
 public:
  CardCtrl() = default;
  ~CardCtrl() override = default;

  void SetView(uint8_t view) { view_ = view; }
  uint8_t GetView() const { return view_; }
  bool SetCard(const CardFace& face);   // false unless 1 <= id <= 55
  const CardFace& Face() const { return face_; }
  CardFace& Face() { return face_; }
  bool IsRaised() const { return face_.raised != 0; }

  void OnMoveQueueEmpty() override;                 // 1530
  void OnMouseWheel(int x, int y, bool up) override;  // 1034

 private:
  uint8_t view_ = 4;
  CardFace face_;
};

// The process-wide free list of card controls, first in, first out.
namespace CardPool {
CardCtrl* Acquire(GUI* owner, const CardFace& face);   // null for a bad id or when no card can be made
void GiveBack(CardCtrl* card);                         // appended; the card must be nobody's child
size_t FreeCount();
size_t MadeCount();                                    // cards made since the last DestroyAll
void DestroyAll();                                     // deletes every card in the list
std::list<CardCtrl*>& FreeList();                      // the list itself, oldest first (a reset walks it)
}  // namespace CardPool

class HandCtrl : public GUI {
 public:
  HandCtrl() = default;
  ~HandCtrl() override = default;

  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

  int GetCount() const { return int(ChildCount()); }
  int GetCards(CardFace* out) const;
  int GetSelectedCards(CardFace* out, uint8_t* ids) const;
  int GetUnselectedCards(CardFace* out, uint8_t* ids) const;
  CardCtrl* CardAt(int i) const { return static_cast<CardCtrl*>(ChildAt(uint32_t(i))); }
  int AddCards(const CardFace* faces, int n, bool relayout);
  int SetCards(const CardFace* faces, int n, bool relayout);
  int Clear(bool relayout);
  int RemoveCards(const CardFace* list, int n, bool relayout);
  void RemovePlay(const CardFace* play, int n, bool relayout);
  bool SelectCards(const CardFace* list, int n);
  int DeselectAll(bool relayout);
  void SetRaised(CardCtrl* card, bool raised);
  void SetSpacing(int dx, int dy);
  void SetCardsPerRow(int n);
  void SetAlignment(int a);
  void SetArrange(bool on) { arrange_ = on; }
  void SetWheelSelection(bool on) { wheel_ = on; }
  void Layout();

  int Dx() const { return dx_; }
  int Dy() const { return dy_; }
  int CardsPerRow() const { return perRow_; }
  int Alignment() const { return align_; }
  const CardCtrl* PressedCard() const { return pressed_; }

  // Appended operations.
  virtual void OnCardSelected(CardFace* face, int index);
  virtual bool SelectRun(const CardFace& clicked, int index);   // true: nothing selected
  virtual void OnCardRightClick();

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  void Release(CardCtrl* card);      // out of the hand, into the pool

  int dx_ = 18, dy_ = 20, perRow_ = 14;
  bool arrange_ = true, wheel_ = false;
  int align_ = 0;
  CardCtrl* pressed_ = nullptr;
};
