// The room's controls on the headless root with the generated pictures: the
// layout at several window sizes, the window modes a screen gives, every
// control's action, the emote panel's pages, the player list's rows, the
// title bar and the chat view's document.
#include "tests/frame/frame_fixture.h"

#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_style_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/txt_button.h"
#include "frame/ui_title_bar.h"
#include "net/room_records.h"
#include "platform/shell.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace frametest {
namespace {

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class RoomTest : public FrameTest {
 protected:
  uiButton* Button(int id) { return static_cast<uiButton*>(frame->GetFrameButton(id)); }
  void Press(GUI* sender) { frame->OnNotify(sender, kNotifyLButton, kMouseDown, 0); }
  bool Posted(uint32_t msg) {
    plat::MSG m;
    return plat::PeekMessage(&m, nullptr, msg, msg, plat::PM_REMOVE);
  }
  void Web(uint32_t kind, const char* url) {
    proto::WebPageRecord w;
    w.kind = kind;
    w.url = url;
    Room(18, proto::Encode(w));
  }
};

// A gate opens in the first second past its reopening second, and a send then
// goes, however long the frame has been idle: the root ticked at the frame
// rate, a chat press (the chat box not holding the keys) and a phrase tried
// every 150 ms, and in the first frame of the second its gate opens in
// (before any tick of that second), go exactly when the model of the gates
// says; every tick leaves each gate as open as that model says.
TEST_F(RoomTest, ASendGoesOnceItsGateSecondHasCome) {
  StartFrame();
  proto::FloodLimitsRecord limits;
  limits.chatSeconds = 1;
  limits.emoteSeconds = 2;
  Room(14, proto::Encode(limits));
  const char* kChatRefused = "你聊天的速度太快了。";
  const char* kPhraseRefused = "太快了,表情不是这么发滴..^_^，请歇下再发吧。";
  struct Gate {
    const char* what;
    const char* refusal;
    int interval;
    uint64_t reopen = 0;   // the reopening second of the last send; 0: none
    int sinceTry = 0, boundaries = 0;
    int sent = 0, wrong = 0, wrongAfterTick = 0, untickedTries = 0;
    bool Open(uint64_t second) const { return reopen == 0 || second > reopen; }
  } gates[] = {{"chat", kChatRefused, 1}, {"phrase", kPhraseRefused, 2}};
  auto gateOpen = [&](const Gate& g) { return &g == &gates[0] ? frame->ChatGateOpen() : frame->EmoteGateOpen(); };
  const int kStepMs = 33, kTryEveryMs = 150;
  for (int t = 0; t < 12000; t += kStepMs) {
    root->Tick(kStepMs / 1000.0f);
    const uint64_t ticked = plat::headless::Now() / 1000;
    for (Gate& g : gates)
      if (gateOpen(g) != g.Open(ticked)) ++g.wrongAfterTick;
    plat::headless::AdvanceTime(kStepMs);
    const uint64_t second = plat::headless::Now() / 1000;
    for (Gate& g : gates) {
      // Every other time the gate opens between two ticks it is tried at once;
      // the other times the ticks of the new second open it themselves.
      const bool unticked = !g.Open(ticked) && g.Open(second) && g.boundaries++ % 2 == 0;
      if ((g.sinceTry += kStepMs) < kTryEveryMs && !unticked) continue;
      g.sinceTry = 0;
      g.untickedTries += unticked ? 1 : 0;
      const size_t lines = Lines().size();
      if (&g == &gates[0]) {
        Press(Button(kChatButton));
      } else {
        frame->ShowEmotePanel();
        frame->OnPhrasePicked(frame->Emotes()->Style(), 0);
      }
      const bool refused = Lines().size() > lines && Lines().back() == g.refusal;
      if (refused == g.Open(second)) ++g.wrong;
      if (!refused) {
        g.reopen = second + uint64_t(g.interval);
        ++g.sent;
      }
    }
  }
  for (const Gate& g : gates) {
    EXPECT_EQ(g.wrong, 0) << g.what << ": tries against the gate's second, with " << g.sent << " sent";
    EXPECT_EQ(g.wrongAfterTick, 0) << g.what << ": ticks that left the gate otherwise than its second says";
    EXPECT_GE(g.sent, 12 / (g.interval + 1)) << g.what;
    EXPECT_GE(g.untickedTries, 2) << g.what;
  }
}

TEST_F(RoomTest, EveryPartIsPlacedForTheWindowsSize) {
  StartFrame();
  const int T = 25, P = 219, C = 250;
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    frame->SetSize(w, h);
    GUI* table = frame->Game();
    EXPECT_EQ(table->X(), 0);
    EXPECT_EQ(table->Y(), T);
    EXPECT_EQ(table->Width(), w - P);
    EXPECT_EQ(table->Height(), h - T);
    EXPECT_EQ(frame->TitleBar()->Width(), w);
    // The right column follows the right edge.
    uiStyleCtrl* ad = frame->AdBorder();
    EXPECT_EQ(ad->X(), w - P);
    EXPECT_EQ(ad->Y(), T);
    EXPECT_EQ(ad->Width(), P);
    EXPECT_EQ(ad->Height(), C);
    GUI* top = frame->Skin(7);
    GUI* mid = frame->Skin(8);
    GUI* bottom = frame->Skin(9);
    EXPECT_EQ(top->X(), w - top->Width());
    EXPECT_EQ(top->Y(), T + C);
    EXPECT_EQ(mid->Y(), top->Y() + top->Height());
    EXPECT_EQ(mid->Height(), 150 - top->Height() - bottom->Height());
    EXPECT_EQ(bottom->Y() + bottom->Height(), T + C + 150);
    uiUserList* list = frame->PlayerList();
    EXPECT_EQ(list->X(), top->X() + 5);
    EXPECT_EQ(list->Y(), top->Y() + 8);
    EXPECT_EQ(list->Width(), P - 15);
    EXPECT_EQ(list->Height(), 137);
    GUI* input = frame->Skin(3);
    EXPECT_EQ(input->X(), w - input->Width());
    EXPECT_EQ(input->Y(), h - input->Height());
    uiStyleCtrl* chatBack = frame->ChatViewBack();
    EXPECT_EQ(chatBack->X(), w - P);
    EXPECT_EQ(chatBack->Y(), T + C + 150);
    EXPECT_EQ(chatBack->Height(), h - T - C - 150 - input->Height());
    uiRichView* view = frame->ChatView();
    EXPECT_EQ(view->X(), w - P + 5);
    EXPECT_EQ(view->Y(), T + C + 155);
    EXPECT_EQ(view->Width(), P - 10);
    EXPECT_EQ(view->Height(), chatBack->Height() - 10);
    EXPECT_EQ(frame->ChatName()->X(), w - 199);
    EXPECT_EQ(frame->ChatName()->Y(), h - 43);
    EXPECT_EQ(frame->GetChatEdit()->X(), w - P + 15);
    EXPECT_EQ(frame->GetChatEdit()->Y(), input->Y() + 36);
    // The title strip and its buttons, right to left from 3 pixels inside.
    GUI* left = frame->Skin(4);
    GUI* centre = frame->Skin(5);
    GUI* right = frame->Skin(6);
    EXPECT_EQ(centre->X(), left->Width());
    EXPECT_EQ(centre->Width(), w - left->Width() - right->Width());
    EXPECT_EQ(right->X(), w - right->Width());
    int x = w - 3;
    for (int id : {kCloseButton, kRestoreButton, kMinButton, kSetUpButton, kPayButton, kShopButton, kHelpButton}) {
      x -= Button(id)->BoundWidth();
      EXPECT_EQ(Button(id)->X(), x) << id;
      EXPECT_EQ(Button(id)->Y(), 3) << id;
    }
    EXPECT_EQ(Button(kMaxButton)->X(), Button(kRestoreButton)->X());
    uiButton* chat = Button(kChatButton);
    uiButton* emote = Button(kEmoteButton);
    EXPECT_EQ(chat->X(), w - chat->BoundWidth() - 25);
    EXPECT_EQ(chat->Y(), h - chat->BoundHeight() - 8);
    EXPECT_EQ(emote->Y(), h - emote->BoundHeight() - chat->BoundHeight() - 8);
    EXPECT_EQ(frame->EmotePanel()->X(), w - P - frame->Emotes()->Width() - 20);
    EXPECT_EQ(frame->EmotePanel()->Y(), emote->Y() - frame->Emotes()->Height());
    EXPECT_EQ(frame->SayButton()->X(), w - P + 15);
    EXPECT_EQ(frame->SayButton()->Y(), emote->Y() + 1);
    // The fills cover the window; the centre logo sits on the table's area.
    EXPECT_EQ(frame->Skin(0)->Width(), w);
    EXPECT_EQ(frame->Skin(0)->Height(), h);
    GUI* logo = frame->Skin(1);
    EXPECT_EQ(logo->X(), (w - P - logo->Width()) / 2);
    EXPECT_EQ(logo->Y(), T + (h - T - logo->Height()) / 2);
  }
  // The exact places of the 1024 x 768 window.
  frame->SetSize(1024, 768);
  EXPECT_EQ(frame->AdBorder()->X(), 805);
  EXPECT_EQ(frame->ChatViewBack()->Y(), 425);
  EXPECT_EQ(frame->Skin(7)->Y(), 275);
  // The game's advertisement offset moves the web area down and makes it taller.
  RECT before, after;
  ASSERT_TRUE(plat::GetWindowRect(frame->AdHost()->GetHwnd(), &before));
  frame->SetAdAreaOffset(0, 10);
  frame->SetSize(1024, 768);
  ASSERT_TRUE(plat::GetWindowRect(frame->AdHost()->GetHwnd(), &after));
  EXPECT_EQ(after.top - before.top, 10);
  EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 10);
  EXPECT_EQ(after.right - after.left, P - 10);
  // A tiny window keeps the logo inside it.
  frame->SetSize(300, 200);
  EXPECT_GE(frame->Skin(1)->X(), 0);
  EXPECT_GE(frame->Skin(1)->Y(), T);
}

TEST_F(RoomTest, TheScreenChoosesTheWindowModeAndSmallScreensLockTheWindowButtons) {
  struct Case {
    int sw, sh;
    int mode;
    RECT window;
    bool buttons;
  } cases[] = {
      {1280, 1024, 1, {128, 128, 1152, 896}, true},
      {1024, 768, 1, {0, 0, 1024, 768}, true},
      {1280, 720, 0, {0, 0, 1280, 720}, false},
      {800, 600, 0, {0, 0, 800, 600}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
    plat::headless::SetScreenSize(c.sw, c.sh);
    if (frame) {
      root->RemoveChild(frame, true);
      frame = nullptr;
    }
    StartFrame();
    EXPECT_EQ(frame->TitleBar()->GetMode(), c.mode);
    EXPECT_EQ(frame->IsMaximized(), c.mode == 0);
    RECT r;
    ASSERT_TRUE(plat::GetClientRect(window, &r));
    EXPECT_EQ(r.right - r.left, c.window.right - c.window.left);
    EXPECT_EQ(r.bottom - r.top, c.window.bottom - c.window.top);
    ASSERT_TRUE(plat::GetWindowRect(window, &r));
    EXPECT_EQ(r.left, c.window.left);
    EXPECT_EQ(r.top, c.window.top);
    EXPECT_EQ(Button(kMaxButton)->IsVisible(), c.mode == 1);
    EXPECT_EQ(Button(kRestoreButton)->IsVisible(), c.mode == 0);
    for (int id : {kMinButton, kMaxButton, kRestoreButton}) EXPECT_EQ(Button(id)->IsButtonEnabled(), c.buttons) << id;
    EXPECT_EQ(frame->TitleBar()->DoubleClickToggles() != 0, c.buttons);
    // A press on a disabled window button does nothing.
    Press(Button(c.mode == 1 ? kMaxButton : kRestoreButton));
    EXPECT_EQ(frame->TitleBar()->GetMode(), c.buttons ? 1 - c.mode : c.mode);
  }
  // The game's maximised start on a large screen; a locked frame keeps its mode.
  plat::headless::SetScreenSize(1920, 1080);
  frame->SetStartMaximized(true);
  frame->ChooseWindowMode(1920, 1080);
  EXPECT_EQ(frame->TitleBar()->GetMode(), 0);
  frame->SetFrameLocked(true);
  frame->ToggleMaximize();
  EXPECT_EQ(frame->TitleBar()->GetMode(), 0);
  plat::ShowWindow(window, plat::SW_SHOW);
  frame->Minimize();
  EXPECT_TRUE(plat::IsWindowVisible(window));
}

TEST_F(RoomTest, TheTitleBarDragsInTheGameSizeAndToggles) {
  StartFrame();
  RECT work{0, 40, 1280, 1024};
  RECT r = uiTitleBar::Placement(1, 1024, 768, 800, 600, work);
  EXPECT_EQ(r.left, -112);
  EXPECT_EQ(r.top, -84);
  r = uiTitleBar::Placement(0, 1024, 768, 800, 600, work);
  EXPECT_EQ(r.top, 40);                    // below a panel at the top of the desktop
  EXPECT_EQ(r.bottom, 1024);

  uiTitleBar* bar = frame->TitleBar();
  ASSERT_EQ(bar->GetMode(), 1);
  Pump();
  bar->OnLButton(10, 10, kMouseDown);
  EXPECT_TRUE(Posted(plat::WM_NCLBUTTONDOWN));      // mode 1: the window follows the mouse
  bar->OnLButton(10, 10, kMouseDoubleClick);
  EXPECT_EQ(bar->GetMode(), 0);
  bar->OnLButton(10, 10, kMouseDown);
  EXPECT_FALSE(Posted(plat::WM_NCLBUTTONDOWN));     // mode 0: no drag
  bar->SetDoubleClickToggle(0);
  bar->OnLButton(10, 10, kMouseDoubleClick);
  EXPECT_EQ(bar->GetMode(), 0);
}

TEST_F(RoomTest, EachControlDoesItsAction) {
  StartFrame();
  plat::headless::ClearOpenedUrls();
  // Web buttons: disabled until their address comes, then open it; only web addresses open.
  for (int id : {kPayButton, kShopButton, kHelpButton}) EXPECT_FALSE(Button(id)->IsButtonEnabled());
  Press(Button(kPayButton));
  EXPECT_TRUE(plat::headless::OpenedUrls().empty());
  Web(2, "http://pay.example/");
  Web(1, "file:///etc/passwd");
  Web(3, "https://help.example/");
  EXPECT_TRUE(Button(kPayButton)->IsButtonEnabled());
  EXPECT_TRUE(Button(kShopButton)->IsButtonEnabled());
  EXPECT_TRUE(Button(kHelpButton)->IsButtonEnabled());
  GameCalls().clear();
  Press(Button(kPayButton));
  Press(Button(kShopButton));
  Press(Button(kHelpButton));
  Press(Button(kSetUpButton));
  EXPECT_EQ(plat::headless::OpenedUrls(), (std::vector<std::string>{"http://pay.example/"}));
  EXPECT_TRUE(Has(GameCalls(), "help https://help.example/"));
  EXPECT_TRUE(Has(GameCalls(), "settings"));
  Web(1, "");
  EXPECT_FALSE(Button(kShopButton)->IsButtonEnabled());
  // The action is on the button's down, not its release or click.
  plat::headless::ClearOpenedUrls();
  frame->OnNotify(Button(kPayButton), kNotifyLButton, kMouseUp, 0);
  frame->OnNotify(Button(kPayButton), kNotifyButtonClicked, 1, 0);
  EXPECT_TRUE(plat::headless::OpenedUrls().empty());

  // The window buttons.
  const int mode = frame->TitleBar()->GetMode();
  Press(Button(kMaxButton));
  EXPECT_EQ(frame->TitleBar()->GetMode(), 1 - mode);
  Press(Button(kRestoreButton));
  EXPECT_EQ(frame->TitleBar()->GetMode(), mode);
  Pump();
  Press(Button(kCloseButton));
  EXPECT_TRUE(Posted(plat::WM_CLOSE));
  Press(Button(kMinButton));
  EXPECT_FALSE(plat::IsWindowVisible(window));
  plat::ShowWindow(window, plat::SW_RESTORE);

  // Chat: the button and Enter in any edit send; the emote button does nothing here.
  EXPECT_TRUE(frame->ChatGateOpen());
  Press(Button(kChatButton));
  EXPECT_FALSE(frame->ChatGateOpen());          // an empty line closes the gate all the same
  proto::FloodLimitsRecord limits;
  limits.chatSeconds = 5;
  Room(14, proto::Encode(limits));
  size_t lines = Lines().size();
  frame->OnNotify(frame->GetChatEdit(), kNotifyEditEnter, 0, 0);
  ASSERT_EQ(Lines().size(), lines + 1);
  EXPECT_EQ(Lines().back(), "你聊天的速度太快了。");
  Press(Button(kEmoteButton));
  EXPECT_EQ(Lines().size(), lines + 1);

  // The chat target empties on a right press; the joke caption follows the mouse.
  frame->ChatName()->SetText("张三");
  frame->OnNotify(frame->ChatName(), kNotifyRButton, kMouseUp, 0);
  EXPECT_STREQ(frame->ChatName()->GetText(), "");
  txtButton* joke = frame->SayButton();
  frame->OnNotify(joke, kNotifyMouseEnter, 0, 0);
  EXPECT_EQ(joke->Caption()->GetColour(), 0xFFFF0000u);
  frame->OnNotify(frame->ChatName(), kNotifyMouseLeave, 0, 0);
  EXPECT_EQ(joke->Caption()->GetColour(), 0xFF000000u);

  // Without its picture the joke button is a hidden text button.
  EXPECT_FALSE(joke->IsVisible());
  EXPECT_EQ(joke->Width(), 150);
  EXPECT_EQ(joke->Height(), 18);
  EXPECT_STREQ(joke->Caption()->GetText(), "点击发送俏皮话            ");

  // The phrase buttons open the panel in the voice of the own sex.
  for (auto [sex, dialect, normal] : {std::tuple{0, 1, 3}, std::tuple{1, 0, 2}}) {
    game->SetOwnSex(uint8_t(sex));
    Press(frame->EmoteDialectButton());
    EXPECT_EQ(frame->Emotes()->Style(), dialect);
    EXPECT_TRUE(frame->EmotePanel()->IsVisible());
    EXPECT_EQ(frame->ChildAt(frame->ChildCount() - 1), frame->EmotePanel());   // on top
    Press(frame->EmoteNormalButton());
    EXPECT_EQ(frame->Emotes()->Style(), normal);
  }
  // The host's edit and image lookups.
  EXPECT_EQ(frame->GetFrameEdit(2), frame->GetChatEdit());
  EXPECT_EQ(frame->GetFrameEdit(1), nullptr);
  EXPECT_EQ(frame->GetFrameImage(14), frame->Skin(3));
  frame->SetChatEditSizeAdjust(6, 0);
  EXPECT_EQ(frame->GetChatEdit()->Width(), 150);
  EXPECT_EQ(frame->GetChatEdit()->Height(), 12);
}

// The advertisement area shows the address of code 18 kind 0; other kinds
// leave it as it is.
TEST_F(RoomTest, AnAdvertisementAddressReloadsTheAdArea) {
  StartFrame();
  auto shown = [&] {
    WebBrowser* b = BrowserRegistry::Find(frame->AdHost()->GetHwnd());
    return b && b->View() ? b->View()->Document().Source() : std::string();
  };
  ASSERT_EQ(frame->AdAddress(), "about:blank");
  Web(0, "http://ad.example/one");
  EXPECT_EQ(frame->AdAddress(), "http://ad.example/one");
  EXPECT_NE(shown().find("http://ad.example/one"), std::string::npos) << shown();
  Web(1, "http://shop.example/");
  EXPECT_EQ(frame->AdAddress(), "http://ad.example/one");
  EXPECT_EQ(shown().find("shop.example"), std::string::npos);
  Web(0, "http://ad.example/two");
  EXPECT_NE(shown().find("http://ad.example/two"), std::string::npos) << shown();
}

// The game's logo goes into the title strip, centred in its height, and
// takes no input; a picture that is not there makes no control.
TEST_F(RoomTest, TheGamesLogoSitsInTheTitleStrip) {
  StartFrame();
  const uint32_t before = frame->ChildCount();
  {
    FrameLog log;
    frame->CreateLogo("no.such.picture", 0, 0, 40, 20);
    EXPECT_EQ(frame->ChildCount(), before);
    EXPECT_TRUE(log.Has("创建logo失败"));
  }
  frame->CreateLogo("game.buttons", 267, 375, 75, 21);   // as the table asks
  ASSERT_EQ(frame->ChildCount(), before + 1);
  GUI* logo = frame->ChildAt(frame->ChildCount() - 1);
  frame->OnSize(1024, 768);
  EXPECT_EQ(logo->X(), 0);
  EXPECT_EQ(logo->Y(), (25 - logo->Height()) / 2);
  EXPECT_EQ(logo->Height(), 21);
  EXPECT_FALSE(logo->IsActive());
}

// The frame has a class record of its own; its chat view, player list and
// title bar answer the plain control's.
TEST_F(RoomTest, TheRoomsControlsAnswerTheirClassRecords) {
  StartFrame();
  EXPECT_STREQ(frame->GetClassInfo()->name, "GameFrame");
  EXPECT_EQ(frame->GetClassInfo()->base, &GUI::s_classInfo);
  for (const GUI* g : {static_cast<const GUI*>(frame->ChatView()), static_cast<const GUI*>(frame->PlayerList()),
                       static_cast<const GUI*>(frame->TitleBar())})
    EXPECT_EQ(g->GetClassInfo(), &GUI::s_classInfo) << g->GetClassInfo()->name;
}

TEST_F(RoomTest, TheRoomIsBuiltInItsDrawingOrder) {
  StartFrame();
  std::vector<const GUI*> want = {frame->Skin(0), frame->Skin(1), frame->Skin(2), frame->Skin(3), frame->Skin(4),
                                  frame->Skin(5), frame->Skin(6), frame->FrameBack(), frame->Skin(7), frame->Skin(8),
                                  frame->Skin(9), frame->AdBorder(), frame->ChatViewBack(), frame->ChatView(),
                                  frame->ChatName(), frame->GetChatEdit(), frame->TitleBar(), frame->RoomName()};
  for (int id : {kCloseButton, kRestoreButton, kMaxButton, kMinButton, kPayButton, kShopButton, kHelpButton,
                 kSetUpButton, kChatButton, kEmoteButton})
    want.push_back(frame->GetFrameButton(id));
  want.push_back(frame->SayButton());
  want.push_back(frame->PlayerList());
  want.push_back(frame->Game());
  want.push_back(frame->EmotePanel());
  ASSERT_EQ(frame->ChildCount(), want.size());
  for (uint32_t i = 0; i < frame->ChildCount(); ++i) EXPECT_EQ(frame->ChildAt(i), want[i]) << i;
  EXPECT_EQ(frame->JokeFlash()->GetParent(), frame->Game());
  EXPECT_EQ(frame->GetRole(kRolePopup), frame->EmotePanel());   // hidden on a press outside it
  // The phrases of Emote.xml: both phrase buttons shown, the Mandarin one beside the dialect one.
  EXPECT_TRUE(frame->EmoteDialectButton()->IsVisible());
  EXPECT_TRUE(frame->EmoteNormalButton()->IsVisible());
  EXPECT_EQ(frame->EmoteNormalButton()->X(), frame->EmoteDialectButton()->BoundWidth());
  EXPECT_EQ(frame->Emotes()->Y(), frame->EmoteNormalButton()->BoundHeight());
  EXPECT_EQ(frame->AdAddress(), "about:blank");
}

TEST_F(RoomTest, TheOwnEntryShowsTheJokeButtonAndChoosesTheVoice) {
  struct Case {
    const char* what;
    uint32_t kind, sex;
    bool joke, emote;
    int style;
  } cases[] = {
      {"seated man", 0, 1, true, true, 0},
      {"seated woman", 0, 0, true, true, 1},
      {"onlooker", proto::PlayerRecord::kOnlooker, 0, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (frame) {
      root->RemoveChild(frame, true);
      frame = nullptr;
    }
    StartFrame();
    EXPECT_FALSE(frame->SayButton()->IsVisible());
    proto::PlayerRecord p;
    p.kind = c.kind;
    p.sex = c.sex;
    p.isSelf = 1;
    p.idLow = 10001;
    p.name = "玩家";
    Room(4, proto::Encode(p));
    EXPECT_EQ(frame->SayButton()->IsVisible(), c.joke);
    EXPECT_EQ(Button(kEmoteButton)->IsButtonEnabled(), c.emote);
    EXPECT_EQ(frame->Emotes()->Style(), c.style);
    ASSERT_NE(frame->PlayerList()->Find(10001), nullptr);
  }
  // A phrase from a seat without a user, or without a seat, shows nothing.
  size_t lines = Lines().size();
  for (uint8_t seatPlus1 : {uint8_t(0), uint8_t(3), uint8_t(200)}) {
    proto::EmoteMessage e;
    e.seatPlus1 = seatPlus1;
    Room(13, proto::Encode(e));
  }
  EXPECT_EQ(Lines().size(), lines);
  EXPECT_FALSE(frame->JokeFlash()->IsVisible());
}

// Records the panel's notifications.
class PhraseListener : public GUI {
 public:
  LRESULT OnNotify(GUI*, uint32_t code, WPARAM wp, LPARAM lp) override {
    if (code == kNotifyPhrasePicked) picked.emplace_back(int(wp), int(lp));
    return 0;
  }
  std::vector<std::pair<int, int>> picked;
};

TEST_F(RoomTest, ThePhrasePanelPagesNineLinesAndReportsTheIndex) {
  StartFrame();
  EmoteUI* panel = frame->Emotes();
  PhraseListener listener;
  panel->SetListener(&listener);
  auto fill = [&](int style, int n) {
    for (int i = 0; i < n; ++i) std::snprintf(panel->Records(style)[i].say, 256, "phrase %d", i);
    *panel->Count(style) = n;
  };
  auto shown = [&] {
    int n = 0;
    for (int i = 0; i < EmoteUI::kLines; ++i) n += panel->Item(i)->IsVisible();
    return n;
  };
  struct Case {
    int count, page, lines;
    bool up, down;
  } cases[] = {{0, 0, 0, false, false}, {9, 0, 9, false, false}, {10, 0, 9, false, true}, {10, 1, 1, true, false},
               {30, 3, 3, true, false}, {30, 1, 9, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " phrases, page " + std::to_string(c.page));
    fill(0, c.count);
    panel->SetStyle(0);
    while (panel->Page() > 0) panel->PrevPage();
    panel->ShowPage();
    for (int p = 0; p < c.page; ++p) panel->NextPage();
    EXPECT_EQ(panel->Page(), c.page);
    EXPECT_EQ(shown(), c.lines);
    EXPECT_EQ(panel->UpButton()->IsButtonEnabled(), c.up);
    EXPECT_EQ(panel->DownButton()->IsButtonEnabled(), c.down);
  }
  // The third line of page 2 reports index 20.
  fill(0, 30);
  panel->ShowPage();
  while (panel->Page() < 2) panel->NextPage();
  panel->OnNotify(panel->Item(2), kNotifyLButton, kMouseDown, 0);
  ASSERT_EQ(listener.picked.size(), 1u);
  EXPECT_EQ(listener.picked[0], std::make_pair(0, 20));
  // A style with fewer pages brings a stale page back into its range.
  fill(1, 9);
  panel->SetStyle(1);
  panel->ShowPage();
  EXPECT_EQ(panel->Page(), 0);
  EXPECT_EQ(shown(), 9);
  EXPECT_STREQ(panel->Item(0)->ShownText(), "phrase 0");
  panel->OnNotify(panel->Item(8), kNotifyLButton, kMouseDown, 0);
  EXPECT_EQ(listener.picked.back(), std::make_pair(1, 8));
  // The highlight moves with the mouse over lines with text and stays over an empty one.
  panel->OnNotify(panel->Item(3), kNotifyMouseEnter, 0, 0);
  EXPECT_EQ(panel->Highlighted(), panel->Item(3));
  EXPECT_TRUE(panel->Item(3)->Background()->IsVisible());
  fill(1, 2);
  panel->ShowPage();
  panel->Item(5)->SetRecord(nullptr);
  panel->OnNotify(panel->Item(5), kNotifyMouseEnter, 0, 0);
  EXPECT_EQ(panel->Highlighted(), panel->Item(3));
  panel->ClearHighlight();
  EXPECT_EQ(panel->Highlighted(), nullptr);
  EXPECT_FALSE(panel->Item(3)->Background()->IsVisible());
  // Look-ups outside the tables are empty.
  EmoteRecord r;
  std::strcpy(r.say, "x");
  panel->GetRecord(&r, 4, 0);
  EXPECT_STREQ(r.say, "");
  EXPECT_EQ(panel->GetAniRes(-1, 0), nullptr);
  EXPECT_EQ(panel->GetAniRes(0, 100), nullptr);
  panel->SetListener(nullptr);
}

TEST_F(RoomTest, PlayerListRowsShowTheRecordNewestFirst) {
  StartFrame();
  uiUserList* list = frame->PlayerList();
  list->Clear();
  uiListCtrl* rows = list->List();
  auto add = [&](uint64_t id, const char* name, uint32_t w, uint32_t l, uint32_t d, int64_t score, int64_t wealth) {
    PlayerListEntry* e = list->AddRow(id, true);
    ASSERT_NE(e, nullptr);
    proto::PlayerRecord r;
    r.name = name;
    r.wins = w;
    r.losses = l;
    r.draws = d;
    r.escapes = 4;
    r.score = score;
    r.wealth = wealth;
    r.member = id == 2;
    e->SetRecord(r);
    EXPECT_TRUE(list->UpdateRow(id));
  };
  list->SetOwnId(0);
  add(1, "甲", 0, 0, 0, 0, 0);          // the own user, before the own id is known
  list->SetOwnId(2);
  add(2, "乙", 2, 1, 0, 600, 20000);
  add(3, "丙", 1, 1, 1, 999, -5);
  char cell[260];
  auto text = [&](ListRow* row, int col) {
    rows->GetCellText(row, col, cell);
    return std::string(cell);
  };
  ListRow* first = rows->NextRow(nullptr);
  EXPECT_EQ(text(first, 1), "丙");                      // newest first
  ListRow* second = rows->NextRow(first);
  ListRow* third = rows->NextRow(second);
  EXPECT_EQ(text(third, 1), "甲");
  EXPECT_EQ(rows->GetCellColour(third, 1), 0xFF000000u);  // not red: its row came before the own id
  EXPECT_EQ(rows->GetCellColour(second, 1), 0xFFFF0000u);
  EXPECT_EQ(rows->GetCellColour(first, 0), 0xFFFF0000u);  // the member column is red in every row
  EXPECT_EQ(text(third, 10), "0");
  EXPECT_EQ(text(third, 11), "0.0%");
  EXPECT_EQ(text(second, 0), "会员");
  EXPECT_EQ(text(second, 2), "20000");
  EXPECT_EQ(text(second, 3), "富翁");                   // GameLevel.xml: below 100000
  EXPECT_EQ(text(second, 4), "熟练");                   // 600: below 1000
  EXPECT_EQ(text(second, 11), "66.7%");
  EXPECT_EQ(text(first, 3), "平民");                    // a negative wealth: the first title
  EXPECT_EQ(text(first, 9), "4");
  EXPECT_EQ(text(first, 10), "3");                      // escapes are not games
  // Status, removal, unknown ids.
  EXPECT_TRUE(list->SetStatus(3, 2));
  EXPECT_EQ(list->Find(3)->record.status, 2);
  EXPECT_FALSE(list->SetStatus(9, 2));
  EXPECT_FALSE(list->UpdateRow(9));
  EXPECT_EQ(list->AddRow(9, false), nullptr);
  EXPECT_TRUE(list->RemoveRow(2));
  EXPECT_FALSE(list->RemoveRow(2));
  EXPECT_EQ(rows->GetRowCount(), 2);
  // The wheel at the top stays at 0; the bars follow the list's range.
  list->OnMouseWheel(0, 0, true);
  EXPECT_EQ(list->VertBar()->GetPos(), 0);
  for (uint64_t id = 10; id < 30; ++id) add(id, "x", 1, 0, 0, 1, 1);
  list->OnNotify(rows, kNotifyList, kListLayoutChanged, 0);
  list->OnMouseWheel(0, 0, false);
  EXPECT_EQ(list->VertBar()->GetPos(), std::min(10, list->VertBar()->GetRange()));
  EXPECT_EQ(rows->GetScrollOffset().y, -list->VertBar()->GetPos());
  // A notch over either bar is the list's: the vertical bar moves by the list's step.
  list->VertBar()->SetPos(0);
  list->VertBar()->OnMouseWheel(5, 5, false);
  EXPECT_EQ(list->VertBar()->GetPos(), std::min(10, list->VertBar()->GetRange()));
  list->HorzBar()->OnMouseWheel(5, 5, false);
  EXPECT_EQ(list->VertBar()->GetPos(), std::min(20, list->VertBar()->GetRange()));
  EXPECT_EQ(list->HorzBar()->GetPos(), 0);
  EXPECT_EQ(rows->GetScrollOffset().y, -list->VertBar()->GetPos());
  EXPECT_TRUE(list->Clear());
  EXPECT_EQ(rows->GetRowCount(), 0);
  EXPECT_EQ(list->VertBar()->GetPos(), 0);
}

TEST_F(RoomTest, TheChatViewDocumentAfterATableOfLines) {
  StartFrame();
  uiRichView* view = frame->ChatView();
  view->Reload();
  const std::string page = view->Page();
  EXPECT_EQ(page.rfind("<html>", 0), 0u);               // ChatView.html, written first
  struct Line {
    uint32_t argb;
    std::string text;
    std::string fragment;        // empty: nothing written
  } lines[] = {
      {0xFFFF0000u, "红色", "<FONT COLOR=\"#ff0000\">红色</FONT><BR>"},
      {0x00123456u, "a<BR>b", "<FONT COLOR=\"#123456\">a&lt;BR&gt;b</FONT><BR>"},
      {0xFF000000u, "", ""},
      {0xFF000000u, "<script>alert(\"x\")</script>",
       "<FONT COLOR=\"#000000\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</FONT><BR>"},
  };
  std::string want = page;
  for (const Line& l : lines) {
    EXPECT_TRUE(frame->AddChatLine(l.argb, l.text.c_str()));
    want += l.fragment;
  }
  EXPECT_FALSE(frame->AddChatLine(0xFF000000u, nullptr));
  HtmlDocument& doc = view->Browser()->View()->Document();
  EXPECT_EQ(doc.Source(), want);
  EXPECT_NE(doc.Text().find("a<BR>b"), std::string::npos);   // shown as the four characters
  // A long line of quotes keeps its closing tag.
  frame->AddChatLine(0xFF000000u, std::string(1000, '"').c_str());
  std::string src = doc.Source();
  EXPECT_EQ(src.substr(src.size() - 11), "</FONT><BR>");
  // Navigation away from the page is refused with a box.
  plat::headless::ClearMessageBoxes();
  plat::BOOL cancel = 7;
  view->OnBeforeNavigate("about:blank", 0, nullptr, nullptr, 0, nullptr, &cancel);
  EXPECT_EQ(cancel, 0);
  view->OnBeforeNavigate("javascript:alert(1) x", 0, nullptr, nullptr, 0, nullptr, &cancel);
  EXPECT_EQ(cancel, 1);
  ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::headless::MessageBoxes()[0].caption, "javascript");
  EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "alert(1)");
  // The view follows the control with a one-pixel margin.
  frame->SetSize(1024, 768);
  RECT r;
  ASSERT_TRUE(plat::GetClientRect(view->Browser()->View()->Window(), &r));
  EXPECT_EQ(r.right - r.left, view->Width() - 2);
  EXPECT_EQ(r.bottom - r.top, view->Height() - 2);
  // Reload shows the bare page again.
  view->Reload();
  EXPECT_EQ(doc.Source(), page);
}

}  // namespace
}  // namespace frametest
