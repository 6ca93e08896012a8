// The room's controls: their creation in drawing order, their layout for a
// window size, and the actions of their events (chat, quick phrases, the
// web, settings and window buttons).
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/html/web_browser.h"
#include "engine/resources/ini_file.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_style_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/emote_ui.h"
#include "frame/game_frame.h"
#include "frame/txt_button.h"
#include "frame/ui_rich_view.h"
#include "frame/ui_title_bar.h"
#include "frame/ui_user_list.h"
#include "platform/encoding.h"
#include "platform/plat.h"
#include "platform/shell.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A plain creation that failed.
void LogPlainFailure(const char* member, const char* name, int w, int h) {
  EngineLog(1, "error: %s->Create(),uiname=%s,w=%d,h=%d", member, name, w, h);
}
void LogAllocFailure(const char* member, const char* cls) { EngineLog(1, "error: %s = new %s 时", member, cls); }

// The nothrow form of new gives null when memory runs out, so a failure is logged here and the
// caller returns false; no exception leaves the creation steps.
template <class T>
T* Make(const char* member, const char* cls) {
  T* c = new (std::nothrow) T;
  if (!c) LogAllocFailure(member, cls);
  return c;
}

// The visible size of a control's picture, or its own size without one.
int PicW(const GUI* g) { return g ? (g->BoundType() ? g->BoundWidth() : g->Width()) : 0; }
// A null control measures 0, so OnSize can place the emote button with PicH(chat) even when there
// is no chat button.
int PicH(const GUI* g) { return g ? (g->BoundType() ? g->BoundHeight() : g->Height()) : 0; }

}  // namespace

// Makes one picture control and hands it out through out only after it has become a child of the
// frame. On failure the control is deleted and *out keeps its old value, so a caller never
// receives a deleted pointer.
bool GameFrame::CreateSkin(GUI** out, const char* member, const char* name, const char* image, const char* failure,
                           bool hitTestable) {
  GUI* g = Make<GUI>(member, "GUI");
  if (!g) return false;
  // AddChild runs only when the picture creation worked. Either failure ends in the same branch,
  // where the frame has not taken the control and it must be deleted here.
  if (!g->CreateAnimated(name, image, 0, 0, this, 0) || !AddChild(g, 0, 0)) {
    delete g;
    EngineLog(0, "%s", failure);
    return false;
  }
  if (!hitTestable) g->SetEnabled(false);
  *out = g;
  return true;
}

// The same steps as CreateSkin for a border control, which is always disabled. A null member name
// leaves out the allocation log and a null failure text leaves out the creation log; the chat
// view's border passes both as null.
bool GameFrame::CreateBorder(uiStyleCtrl** out, const char* member, const char* name, const char* image,
                             const char* failure) {
  auto* c = member ? Make<uiStyleCtrl>(member, "uiStyleCtrl") : new (std::nothrow) uiStyleCtrl;
  if (!c) return false;
  if (!c->CreateAnimated(name, image, 0, 0, this, 0) || !AddChild(c, 0, 0)) {
    delete c;
    if (failure) EngineLog(0, "%s", failure);
    return false;
  }
  c->SetEnabled(false);
  *out = c;
  return true;
}

// The id is also the index in m_pFrameButton, and the slot is filled only on success. OnSize,
// OnNotify and UpdateWebButtons find the buttons by that index.
bool GameFrame::CreateFrameButton(int id, const char* member, const char* name, const char* image,
                                  const char* failure) {
  auto* b = Make<uiButton>(member, "uiButton");
  if (!b) return false;
  // The maximize button starts at 100,100 and the others at 0,0. These places are provisional:
  // OnSize puts each title button, the chat button and the emote button where they belong.
  if (!b->Create(name, image, this) || !AddChild(b, id == kMaxButton ? 100 : 0, id == kMaxButton ? 100 : 0)) {
    delete b;
    EngineLog(0, "%s", failure);
    return false;
  }
  m_pFrameButton[id] = b;
  return true;
}

bool GameFrame::OnCreate(int width, int height) { return CreateControls(width, height); }

// Builds the controls one after another and returns false at the first one that is required and
// fails; those already added stay with the frame. The order of the AddChild calls is the drawing
// order, so moving a block changes what covers what. Both size arguments are ignored: starting
// sizes come from the descriptor or from constants, and OnSize lays out the rest.
bool GameFrame::CreateControls(int, int) {
  const GameDescriptor& d = LiveGameDescriptor();
  SetRole(kRoleWindowHandler);
  const std::deque<std::string>& tokens = ProcessCommandLine();
  // The command line holds the program's path and the start block's name,
  // the system's text (UTF-8), logged in its GBK form; the block's contents
  // (with the login ticket) are never logged.
  if (!tokens.empty()) {
    std::string line;
    for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + t;
    EngineLog(0, "CommandLine:%s", plat::Utf8ToGbk(line).c_str());
  }

  // One row of a creation table. The pointer to member lets one loop fill different fields of the
  // frame, and the order of the rows is the order of creation.
  struct SkinStep {
    GUI* GameFrame::*member;
    const char* memberName;   // as the log names it
    const char* name;
    const char* image;
    const char* failure;
  };
  static const SkinStep kFirst[] = {
      {&GameFrame::m_lpFrameBackFill, "m_lpFrameBackFill", "BackFill", "frame.backfill",
       "创建m_lpFrameBackFill失败!"},
      {&GameFrame::m_lpFrameCenterLogo, "m_lpFrameCenterLogo", "CenterLogo", "frame.centerlogo",
       "创建m_lpFrameCenterLogo失败!"},
      {&GameFrame::m_lpFrameAlphaFill, "m_lpFrameAlphaFill", "AlphaFill", "frame.alphafill",
       "创建m_lpFrameAlphaFill失败!"},
      {&GameFrame::m_lpFrameChatInput, "m_lpFrameChatInput", "ChatInput", "frame.chatinput",
       "创建m_lpFrameChatInput失败!"},
      {&GameFrame::m_lpFrameTitleLeft, "m_lpFrameTitleLeft", "TitleLeft", "frame.titleleft",
       "创建m_lpFrameTitleLeft失败!"},
      {&GameFrame::m_lpFrameTitleCenter, "m_lpFrameTitleCenter", "TitleCenter", "frame.titlecenter",
       "创建m_lpFrameTitleCenter失败!"},
      {&GameFrame::m_lpFrameTitleRight, "m_lpFrameTitleRight", "TitleRight", "frame.titleright",
       "创建m_lpFrameTitleRight失败!"},
  };
  // These pictures are decoration, so they are made with hitTestable false and end up disabled.
  // The player list's three frame pictures further down pass true and stay enabled.
  for (const SkinStep& s : kFirst)
    if (!CreateSkin(&(this->*s.member), s.memberName, s.name, s.image, s.failure, false)) return false;

  if (!CreateBorder(&m_lpFrameBack9G, "m_lpFrameBack9G", "Frame9宫", "frame.frame9gong", "创建frame边框失败!"))
    return false;

  // The advertisement address from Config.ini, shown in a browser host window.
  m_pConfig = CreateIniFile();
  if (!m_pConfig) return false;
  // The result of the load is not tested, so a failed load does not stop the room from being
  // built; ConfiguredAdAddress turns an empty address into a blank page.
  m_pConfig->LoadFile(FullPath("Config.ini").c_str(), 0);
  m_AdAddress = ConfiguredAdAddress();
  {
    // The browser window starts with an empty rectangle, and OnSize gives it its place and size.
    // It is made only when the frame has a window to be its parent; later code checks
    // m_AdHost.GetHwnd() before loading a page.
    RECT empty{0, 0, 0, 0};
    if (Hwnd()) m_AdHost.Create(0, "", plat::WS_CHILD | plat::WS_VISIBLE, &empty, Hwnd(), 0);
    if (m_AdHost.GetHwnd()) m_AdHost.Load(m_AdAddress.c_str());
  }

  static const SkinStep kList[] = {
      {&GameFrame::m_lpUserListTop, "m_lpUserListTop", "playerlisttop", "frame.playerlisttop",
       "创建playerlisttop失败!"},
      {&GameFrame::m_lpUserListCenter, "m_lpUserListCenter", "playerlistcenter", "frame.playerlistcenter",
       "创建playerlistcenter失败!"},
      {&GameFrame::m_lpUserListBottom, "m_lpUserListBottom", "playerlistbottom", "frame.playerlistbottom",
       "创建playerlistbottom失败!"},
  };
  for (const SkinStep& s : kList)
    if (!CreateSkin(&(this->*s.member), s.memberName, s.name, s.image, s.failure, true)) return false;

  if (!CreateBorder(&m_lpAD, "m_lpAD", "广告边框", "frame.ad", "创建广告边框失败!")) return false;

  // The chat view's border fails silently, its allocation too.
  if (!CreateBorder(&m_lpChatViewBack, nullptr, "聊天框边框9宫", "frame.chatview", nullptr)) return false;

  m_lpTextView = Make<uiRichView>("m_lpTextView", "uiRichView");
  if (!m_lpTextView) return false;
  // The controls made in line from here on follow one pattern: on failure delete the control, set
  // the member back to null, log, and return false. The null matters because OnSize, ResetRoom and
  // the event code decide by the pointer whether the control exists.
  if (!m_lpTextView->Create("文本视图", d.columnWidth, 100, this, 0) || !AddChild(m_lpTextView, 0, 0)) {
    delete m_lpTextView;
    m_lpTextView = nullptr;
    LogPlainFailure("m_lpTextView", "文本视图", d.columnWidth, 100);
    return false;
  }

  m_lpChatName = Make<uiTextCtrl>("m_lpChatName", "uiTextCtrl");
  if (!m_lpChatName) return false;
  if (!m_lpChatName->Create("聊天对象", 75, 12, this, 0) || !AddChild(m_lpChatName, 0, 0)) {
    delete m_lpChatName;
    m_lpChatName = nullptr;
    LogPlainFailure("m_lpChatName", "聊天对象", 75, 12);
    return false;
  }
  m_lpChatName->SetColour(0xFFE7DFCBu);

  m_lpEditCtrl = Make<uiEditCtrl>("m_lpEditCtrl", "uiEditCtrl");
  if (!m_lpEditCtrl) return false;
  if (!m_lpEditCtrl->Create("编辑输入框", 144, 12, this, 0) || !AddChild(m_lpEditCtrl, 0, 0)) {
    delete m_lpEditCtrl;
    m_lpEditCtrl = nullptr;
    LogPlainFailure("m_lpEditCtrl", "编辑输入框", 144, 12);
    return false;
  }
  m_lpEditCtrl->SetTextColour(0xFF000000u);
  m_lpEditCtrl->SetCaretColour(0xFF000000u);

  m_pTitleBar = Make<uiTitleBar>("m_pTitleBar", "uiTitleBar");
  if (!m_pTitleBar) return false;
  if (!m_pTitleBar->Create("窗口标题栏", 1, d.titleHeight, this, 0) || !AddChild(m_pTitleBar, 0, 0)) {
    delete m_pTitleBar;
    m_pTitleBar = nullptr;
    LogPlainFailure("m_pTitleBar", "窗口标题栏", 1, d.titleHeight);
    return false;
  }

  m_pRoomName = Make<uiTextCtrl>("m_pRoomName", "uiText");
  if (!m_pRoomName) return false;
  if (!m_pRoomName->Create("房间名", 1, 1, this, 0) || !AddChild(m_pRoomName, 0, 0)) {
    delete m_pRoomName;
    m_pRoomName = nullptr;
    LogPlainFailure("m_pRoomName", "房间名", 1, 1);
    return false;
  }
  m_pRoomName->SetEnabled(false);
  m_pRoomName->SetColour(0xFFFFFFFFu);

  // One row of the button table. A row with disabled set is switched off right after creation:
  // pay, shop and help have no address yet, and UpdateWebButtons enables each one when its address
  // is not empty.
  struct ButtonStep {
    int id;
    const char* member;   // as the log names it
    const char* name;
    const char* image;
    const char* failure;
    bool disabled;
  };
  static const ButtonStep kButtons[] = {
      {kCloseButton, "m_pFrameButton[CloseButton]", "关闭按钮", "frame.buttonclose", "创建buttonclose失败!", false},
      {kRestoreButton, "m_pFrameButton[RestoreButton]", "最大化按钮", "frame.buttonrestore", "创建buttonrestore失败!", false},
      {kMaxButton, "m_pFrameButton[MaxButton]", "最大化按钮", "frame.buttonmax", "创建buttonmax失败!", false},
      {kMinButton, "m_pFrameButton[MinButton]", "最小化按钮", "frame.buttonmin", "创建buttonmin失败!", false},
      {kPayButton, "m_pFrameButton[PayButton]", "充值按钮", "frame.buttonpay", "创建buttonpay失败!", true},
      {kShopButton, "m_pFrameButton[ShopButton]", "商城按钮", "frame.buttonshop", "创建buttonshop失败!", true},
      {kHelpButton, "m_pFrameButton[HelpButton]", "帮助按钮", "frame.buttonhelp", "创建buttonhelp失败!", true},
      {kSetUpButton, "m_pFrameButton[SetUpButton]", "设置按钮", "frame.buttonsetup", "创建buttonsetup失败!", false},
      {kChatButton, "m_pFrameButton[ChatButton]", "发送聊天按钮", "frame.buttonsendchat", "创建buttonsendchat失败!", false},
      {kEmoteButton, "m_pFrameButton[EmoteButton]", "表情按钮", "frame.buttonemote", "创建buttonemote失败!", false},
  };
  for (const ButtonStep& b : kButtons) {
    if (!CreateFrameButton(b.id, b.member, b.name, b.image, b.failure)) return false;
    if (b.disabled) m_pFrameButton[b.id]->Enable(0);
  }

  // The joke button: its picture, else a text button of its own.
  m_lpSayButton = Make<txtButton>("m_lpSayButton", "txtButton");
  if (!m_lpSayButton) return false;
  if (!m_lpSayButton->Create("俏皮话按钮", "frame.buttonjoke", this) || !AddChild(m_lpSayButton, 0, 0)) {
    delete m_lpSayButton;
    // The first object is thrown away and a fresh one is made, so nothing of the failed picture
    // creation is carried into the text form.
    m_lpSayButton = Make<txtButton>("m_lpSayButton", "txtButton");
    if (!m_lpSayButton) return false;
    // The qualified call goes to the base class's creation, which takes a plain size of 150 by 18
    // and no picture name.
    if (!m_lpSayButton->GUI::Create("俏皮话", 150, 18, this, 0) || !AddChild(m_lpSayButton, 0, 0)) {
      delete m_lpSayButton;
      m_lpSayButton = nullptr;
      LogPlainFailure("m_lpSayButton", "俏皮话", 150, 18);
      return false;
    }
    // The text form stays hidden until OnOwnEnterButtons shows it for a user who is not an
    // onlooker.
    m_lpSayButton->Show(false);
    m_lpSayButton->SetText("点击发送俏皮话            ");
    m_lpSayButton->SetColour(0xFF000000u);
  }

  // The title tables are read before the player list is made, because the list is given their
  // entries and counts right after its creation.
  LoadLevelTables(FullPath("GameLevel.xml").c_str(), &m_LevelTitles, &m_PositionTitles);

  m_pPlayerList = Make<uiUserList>("m_pPlayerList", "uiUserList");
  if (!m_pPlayerList) return false;
  if (!m_pPlayerList->Create("玩家列表", d.columnWidth, 150, this, 0) || !AddChild(m_pPlayerList, 0, 0)) {
    delete m_pPlayerList;
    m_pPlayerList = nullptr;
    LogPlainFailure("m_pPlayerList", "玩家列表", d.columnWidth, 150);
    return false;
  }
  m_pPlayerList->SetLevelTitles(m_LevelTitles.entries.data(), m_LevelTitles.count);
  m_pPlayerList->SetPositionTitles(m_PositionTitles.entries.data(), m_PositionTitles.count);
  // An id that became known before the list existed is passed on now. Zero means that no id is
  // known, which is also the value ResetRoom puts back.
  if (m_nOwnListId) m_pPlayerList->SetOwnId(m_nOwnListId);

  // The game's table; its own creation runs here.
  if (!m_pGame) {
    // Only the first factory in the table is used. A missing table or an empty first entry gives a
    // null game, which takes the same failure path as a creation that fails; deleting null does
    // nothing. m_pGame is set only after the table has been added as a child.
    const GameTableFactory* factories = GameFactoryTable();
    GameBase* game = factories && factories[0] ? factories[0]() : nullptr;
    if (!game || !game->Create("游戏UI", 1, 1) || !AddChild(game, 0, 0)) {
      delete game;
      EngineLog(0, "创建游戏UI失败!");
      return false;
    }
    m_pGame = game;
  }

  m_pEmoteBack = Make<GUI>("m_pEmoteBack", "GUI");
  if (!m_pEmoteBack) return false;
  if (!m_pEmoteBack->Create("表情背景框架", 180, 225, this, 0) || !AddChild(m_pEmoteBack, 0, 0)) {
    delete m_pEmoteBack;
    m_pEmoteBack = nullptr;
    EngineLog(0, "创建表情背景失败!");
    return false;
  }
  // The panel stays hidden until ShowEmotePanel. It is the parent of the two phrase buttons and
  // the phrase view, so showing, hiding or moving it acts on the whole group.
  m_pEmoteBack->Show(false);
  m_pEmoteBack->SetRole(kRolePopup);

  auto* dialect = new (std::nothrow) uiButton;
  if (!dialect) return false;
  if (!dialect->Create("方言按钮", "frame.emotefybutton", this) || !m_pEmoteBack->AddChild(dialect, 0, 0)) {
    delete dialect;
    return false;
  }
  // Both phrase buttons start disabled and hidden. PlacePhraseButtons turns them on once the
  // loaded phrases show which groups have content.
  dialect->Enable(0);
  dialect->Show(false);
  m_pEmoteDialectButton = dialect;

  auto* normal = new (std::nothrow) uiButton;
  if (!normal) return false;
  // The second button stands directly right of the first, at the first one's picture width. If the
  // first stays unavailable, PlacePhraseButtons moves this one to 0,0.
  if (!normal->Create("普通话按钮", "frame.emotenormalbutton", this) ||
      !m_pEmoteBack->AddChild(normal, PicW(dialect), 0)) {
    delete normal;
    return false;
  }
  normal->Enable(0);
  normal->Show(false);
  m_pEmoteNormalButton = normal;

  m_lpEmoteUI = Make<EmoteUI>("m_lpEmoteUI", "EmoteUI");
  if (!m_lpEmoteUI) return false;
  if (!m_lpEmoteUI->CreateAnimated("表情背景", "frame.emoteback", 180, 200, this, 0) ||
      !m_pEmoteBack->AddChild(m_lpEmoteUI, 0, PicH(normal))) {
    delete m_lpEmoteUI;
    m_lpEmoteUI = nullptr;
    EngineLog(0, "创建表情背景失败!");
    return false;
  }
  const std::string emoteFile = FullPath("Emote.xml");
  // Each style has its own record array and count, filled from the same file. All styles must be
  // loaded before Init and PlacePhraseButtons, since the latter decides from the counts which
  // buttons to show.
  for (int style = 0; style < kEmoteStyles; ++style)
    LoadEmotePhrases(emoteFile.c_str(), m_lpEmoteUI->Records(style), m_lpEmoteUI->Count(style), style);
  m_lpEmoteUI->Init();
  PlacePhraseButtons();

  // The animation is a child of the game's table, so this step must come after m_pGame is set;
  // without it CreateJokeFlash returns false.
  if (!CreateJokeFlash()) return false;

  if (!StartFromCommandLine()) return false;

  // The window mode comes after the title bar and the window buttons exist, since it changes both.
  // Without a title bar ChooseWindowMode returns at once.
  ChooseWindowMode(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));

  m_ForbiddenWords = LoadForbiddenWords("Data\\minganci.txt");
  return true;
}

std::string GameFrame::ConfiguredAdAddress() const {
  // A missing configuration counts as an empty address, and an empty address becomes about:blank.
  // The caller therefore always has something to load, and ResetRoom can compare the result with
  // m_AdAddress to avoid a needless reload.
  std::string address = m_pConfig ? m_pConfig->GetValue("WEB", "ADURL", "") : "";
  return address.empty() ? "about:blank" : address;
}

// The joke animation's control, on the game's table.
bool GameFrame::CreateJokeFlash() {
  auto* flash = new (std::nothrow) uiFlashCtrl;
  if (!flash) return false;
  if (!m_pGame || !flash->Create("俏皮话动画flash", 200, 200, this, 0) || !m_pGame->AddChild(flash, 0, 0)) {
    delete flash;
    return false;
  }
  // The control stays disabled and hidden until OnPhraseMessage sizes it to a seat, shows it and
  // plays an animation. ResetRoom also calls this method, after removing a control that has been
  // played.
  flash->SetEnabled(false);
  flash->Show(false);
  m_pJokeFlash = flash;
  return true;
}

void GameFrame::PlacePhraseButtons() {
  if (!m_lpEmoteUI || !m_pEmoteDialectButton || !m_pEmoteNormalButton) return;
  // Styles 0 and 1 belong to the dialect button, 2 and 3 to the normal one. One phrase in either
  // style of a pair is enough: counts of 0, 4, 0, 0 show the dialect button and leave the normal
  // one hidden.
  bool dialect = m_lpEmoteUI->CountOf(0) > 0 || m_lpEmoteUI->CountOf(1) > 0;
  bool normal = m_lpEmoteUI->CountOf(2) > 0 || m_lpEmoteUI->CountOf(3) > 0;
  if (dialect) {
    m_pEmoteDialectButton->Show(true);
    m_pEmoteDialectButton->Enable(1);
  }
  if (normal) {
    m_pEmoteNormalButton->Show(true);
    m_pEmoteNormalButton->Enable(1);
  }
  // With no usable dialect button the normal one takes its place at the left edge, so the panel
  // has no gap there.
  if (!m_pEmoteDialectButton->IsVisible() || !m_pEmoteDialectButton->IsButtonEnabled()) m_pEmoteNormalButton->MoveTo(0, 0);
}

void GameFrame::ChooseWindowMode(int screenW, int screenH) {
  if (!m_pTitleBar) return;
  // Either side being too small is enough: 1024 by 768 passes, while 1280 by 720 counts as small
  // and forces the maximized state.
  if (screenW < 1024 || screenH < 768) {
    m_bStartMaximized = true;
    // The field gets the opposite of the wanted mode because ToggleMaximize flips it: 1 becomes 0,
    // which IsMaximized reads as maximized. The last branch sets 0 and so ends in mode 1, the
    // normal window.
    m_pTitleBar->SetModeField(1);
    ToggleMaximize();
    for (int id : {kMinButton, kMaxButton, kRestoreButton})
      if (m_pFrameButton[id]) m_pFrameButton[id]->Enable(0);
    // The disabled buttons stop clicks through the check in OnNotify; the title bar's double click
    // is another way to change the mode and has to be switched off separately.
    m_pTitleBar->SetDoubleClickToggle(0);
  } else if (m_bStartMaximized) {
    m_pTitleBar->SetModeField(1);
    ToggleMaximize();
  } else {
    m_pTitleBar->SetModeField(0);
    ToggleMaximize();
  }
}

// ---- layout ---------------------------------------------------------------------------------

void GameFrame::OnSize(int w, int h) {
  const GameDescriptor& d = LiveGameDescriptor();
  // T is the title's height, P the width of the right column and C the height of the advertisement
  // at its top. Below it come 150 pixels for the player list, then the chat view, then the input
  // picture at the bottom. The table gets the remaining w - P by h - T.
  const int T = d.titleHeight, P = d.columnWidth, C = d.adAreaHeight;
  // These offsets shift only the browser window and the chat input, not the frames around them.
  const int ax = m_nAdOffset[0], ay = m_nAdOffset[1], a = m_nAdAdjust[0];
  const int cx = m_nChatEditOffset[0], cy = m_nChatEditOffset[1];

  // 1. The advertisement's browser window, in the window's coordinates.
  m_AdHost.Move(AbsX() + w - P + ax + 5, AbsY() + T + ay + 6, P + a - 10, C + ay - 12, 1);
  // 2. The title bar.
  if (m_pTitleBar) {
    m_pTitleBar->MoveTo(0, 0);
    m_pTitleBar->SetSize(w, m_pTitleBar->Height());
    m_pTitleBar->SetStretch(false);
  }
  // 3. The advertisement's border.
  if (m_lpAD) {
    m_lpAD->MoveTo(w - P, T);
    m_lpAD->SetSize(P, C);
  }
  // 4. The title strip.
  GUI* tl = m_lpFrameTitleLeft;
  GUI* tc = m_lpFrameTitleCenter;
  GUI* tr = m_lpFrameTitleRight;
  if (tl) tl->MoveTo(0, 0);
  if (tc) {
    tc->MoveTo(tl ? tl->X() + tl->Width() : 0, 0);
    // The centre piece stretches over what the two ends leave free: with w 1000, a left end of 100
    // and a right end of 150 it is 750 wide, starting at 100. The lower bound of 1 keeps the size
    // positive in a very narrow window.
    tc->SetSize(std::max(1, w - (tl ? tl->Width() : 0) - (tr ? tr->Width() : 0)), tc->Height());
    tc->SetStretch(true);
  }
  if (tr) tr->MoveTo(w - tr->Width(), 0);
  // 5. The table's frame.
  if (m_lpFrameBack9G) {
    m_lpFrameBack9G->MoveTo(0, T);
    m_lpFrameBack9G->SetSize(w - P, h - T);
  }
  // 6. The fills.
  for (GUI* g : {m_lpFrameBackFill, m_lpFrameAlphaFill}) {
    if (!g) continue;
    g->MoveTo(0, 0);
    g->SetSize(w, h);
    g->SetStretch(true);
  }
  // 7. The centre logo, centred on the table's area (never left of or above it).
  if (GUI* logo = m_lpFrameCenterLogo) {
    // With w 1000, P 200 and a logo 300 wide, x is (800 - 300) / 2 = 250. A logo 900 wide would
    // give -50, and the bound makes it 0.
    int x = std::max(0, (w - P - logo->Width()) / 2);
    int y = T + std::max(0, (h - T - logo->Height()) / 2);
    logo->MoveTo(x, y);
  }
  // 8. The player list's frame.
  GUI* top = m_lpUserListTop;
  GUI* mid = m_lpUserListCenter;
  GUI* bottom = m_lpUserListBottom;
  if (top) {
    top->MoveTo(w - top->Width(), T + C);
    top->SetStretch(false);
  }
  if (mid) {
    mid->MoveTo(w - mid->Width(), top ? top->Y() + top->Height() : T + C);
    // The middle piece fills what top and bottom leave of the 150 pixels: 20 and 10 leave 120. The
    // bottom piece is placed up from T + C + 150, so the three join without a gap when the top
    // starts at T + C.
    mid->SetSize(P, std::max(1, 150 - (top ? top->Height() : 0) - (bottom ? bottom->Height() : 0)));
    mid->SetStretch(true);
  }
  if (bottom) {
    bottom->MoveTo(w - bottom->Width(), T + C + 150 - bottom->Height());
    bottom->SetStretch(false);
  }
  // 9. The player list.
  if (m_pPlayerList) {
    // The list sits 8 pixels below the top of its frame and is 137 high, ending at 145 and so
    // inside the 150 reserved for it.
    m_pPlayerList->MoveTo((top ? top->X() : w - P) + 5, (top ? top->Y() : T + C) + 8);
    m_pPlayerList->SetSize(P - 15, 137);
  }
  // 10. The chat input's background.
  GUI* input = m_lpFrameChatInput;
  if (input) input->MoveTo(w - input->Width(), h - input->Height());
  // 11. The title buttons, right to left.
  int x = w - 3;
  // Moves the running x left by the button's width and places the button there; a missing button
  // takes no room. With w 1000 and buttons 30 wide, close lands at 967 and restore at 937. The
  // maximize button does not advance x and shares 937, because ToggleMaximize shows only one of
  // the two; minimize follows at 907.
  auto place = [&](int id, bool advance) {
    uiButton* b = m_pFrameButton[id];
    if (!b) return;
    if (advance) x -= PicW(b);
    b->MoveTo(x, 3);
  };
  place(kCloseButton, true);
  place(kRestoreButton, true);
  place(kMaxButton, false);
  for (int id : {kMinButton, kSetUpButton, kPayButton, kShopButton, kHelpButton}) place(id, true);
  // 12. The chat view's border; 13. the chat view inside it.
  int chatH = h - T - C - 150 - (input ? input->Height() : 0);
  // The chat view gets the height that is left: with h 768, T 30, C 120 and an input picture 60
  // high, chatH is 768 - 30 - 120 - 150 - 60 = 408, and the view inside is 398. In a low window
  // chatH can be negative, hence the bounds of 1.
  if (m_lpChatViewBack) {
    m_lpChatViewBack->MoveTo(w - P, T + C + 150);
    m_lpChatViewBack->SetSize(P, std::max(1, chatH));
  }
  if (m_lpTextView) {
    m_lpTextView->MoveTo(w - P + 5, T + C + 155);
    m_lpTextView->SetSize(P - 10, std::max(1, chatH - 10));
  }
  // 14. The chat target; 15. the chat input.
  if (m_lpChatName) m_lpChatName->MoveTo(w - 199, h - 43);
  if (m_lpEditCtrl) m_lpEditCtrl->MoveTo(w - P + cx + 15, (input ? input->Y() : h) + cy + 36);
  // 16. The chat button; 17. the emote button above it.
  uiButton* chat = m_pFrameButton[kChatButton];
  uiButton* emote = m_pFrameButton[kEmoteButton];
  if (chat) chat->MoveTo(w - PicW(chat) - 25, h - PicH(chat) - 8);
  if (emote) emote->MoveTo(w - PicW(emote) - 25, h - PicH(emote) - PicH(chat) - 8);
  // The phrase panel and the joke button are placed from the emote button's top. Without that
  // button the window's bottom edge stands in for it.
  const int emoteY = emote ? emote->Y() : h;
  // 18. The quick-phrase panel, left of the right column above the emote button.
  if (m_pEmoteBack && m_lpEmoteUI) m_pEmoteBack->MoveTo(w - P - m_lpEmoteUI->Width() - 20, emoteY - m_lpEmoteUI->Height());
  // 19. The joke button.
  if (m_lpSayButton) m_lpSayButton->MoveTo(w - P + 15, emoteY + 1);
  // 20. The game's table.
  if (m_pGame) {
    // The table covers the same rectangle as its border m_lpFrameBack9G, so a change to one
    // belongs in the other too.
    m_pGame->MoveTo(0, T);
    m_pGame->SetSize(w - P, h - T);
    m_pGame->SetStretch(true);
  }
  // 21. The game's logo in the title strip.
  if (m_pLogo) m_pLogo->MoveTo(0, std::max(0, (T - m_pLogo->Height()) / 2));
}

// Keeps a child within the table, with 10 pixels free at the left and at the bottom. The
// coordinates are absolute, like the table's edges. For a table from 0 to 800 and a child 200
// wide, x 3 becomes 10 and x 700 becomes 600. The right and bottom limits are applied last, so
// they win when the child is too large for both. With a null argument or no table the values stay
// as they are.
void GameFrame::ClampChild(GUI* child, int* x, int* y) {
  if (!child || !x || !y || !m_pGame) return;
  const int left = m_pGame->AbsX(), top = m_pGame->AbsY();
  const int right = left + m_pGame->Width(), bottom = top + m_pGame->Height();
  *x = std::max(*x, left + 10);
  *y = std::max(*y, top);
  *x = std::min(*x, right - child->Width());
  *y = std::min(*y, bottom - child->Height() - 10);
}

// ---- events -------------------------------------------------------------------------------------

LRESULT GameFrame::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) {
  switch (code) {
    case kNotifyLButton: {
      // Only the press of the button acts; other mouse actions that arrive under this code are
      // ignored, so one click does not run its action twice.
      if (int(wp) != kMouseDown || !sender) return 0;
      // A button that shows its disabled look does nothing: on a small screen
      // the window buttons are disabled to keep the window in the work area.
      for (uiButton* b : m_pFrameButton)
        if (b == sender && !b->IsButtonEnabled()) return 0;
      if (sender == m_pFrameButton[kChatButton]) SendChat();
      else if (sender == m_pFrameButton[kPayButton]) OpenPayPage();
      else if (sender == m_pFrameButton[kShopButton]) OpenShopPage();
      else if (sender == m_pFrameButton[kSetUpButton]) ShowSettings();
      else if (sender == m_pFrameButton[kHelpButton]) OpenHelpPage();
      else if (sender == m_pFrameButton[kMinButton]) Minimize();
      else if (sender == m_pFrameButton[kMaxButton] || sender == m_pFrameButton[kRestoreButton]) ToggleMaximize();
      else if (sender == m_pFrameButton[kCloseButton]) CloseWindow();
      else if (sender == m_pEmoteNormalButton) ShowNormalPhrases();
      else if (sender == m_pEmoteDialectButton) ShowDialectPhrases();
      else if (sender == m_lpSayButton) ShowEmotePanel();
      return 0;
    }
    case kNotifyEditEnter:
      // Enter in the input field goes directly to SendChat, through the same gate and word checks
      // as the chat button.
      SendChat();
      return 0;
    case kNotifyRButton:
      // A right click on the chat target clears its text.
      if (sender && sender == m_lpChatName) m_lpChatName->SetText("");
      return 0;
    case kNotifyPhrasePicked:
      if (sender && sender == m_lpEmoteUI) OnPhrasePicked(int(wp), int(lp));
      return 0;
    case kNotifyMouseEnter:
      if (sender && sender == m_lpSayButton) m_lpSayButton->SetColour(0xFFFF0000u);
      return 0;
    case kNotifyMouseLeave:
      if (m_lpSayButton) m_lpSayButton->SetColour(0xFF000000u);
      return 0;
    default:
      return 0;
  }
}

// ---- chat and quick phrases --------------------------------------------------------------------

std::string GameFrame::GetChatText() const {
  if (!m_lpEditCtrl) return {};
  // The copy ends at the first zero byte or after kMaxLength bytes, whichever comes first.
  return std::string(m_lpEditCtrl->GetText(), strnlen(m_lpEditCtrl->GetText(), uiEditCtrl::kMaxLength));
}

// The gate closes before the text is looked at: an empty or refused text
// starts the interval too.
void GameFrame::SendChat() {
  if (!m_ChatGate.Pass(NowSeconds(), m_nChatInterval)) {
    AddSystemLine("你聊天的速度太快了。", 2);
    return;
  }
  std::string text = CutChatText(GetChatText().c_str());
  // An empty text ends here without a message, and the input field is left as it is. A refused
  // word, in contrast, clears the field below.
  if (text.empty()) return;
  if (ContainsForbiddenWord(m_ForbiddenWords, text)) {
    AddSystemLine("非法敏感词语，无法发送，请检查后再发！", 2);
    if (m_lpEditCtrl) m_lpEditCtrl->Clear();
    return;
  }
  proto::ChatRecord rec;
  rec.flags = 4;
  rec.colour = 0;
  // The colour follows the member field of the user's own record, and stays 0 when there is no
  // table or no record for the own seat.
  if (const UserRecord* own = m_pGame ? GetUser(m_pGame->GetOwnSeat()) : nullptr)
    rec.colour = own->member ? 0xFFFF0000u : 0xFF000000u;
  rec.text = text;
  uint8_t bytes[proto::ChatRecord::kSize] = {};
  rec.Write(bytes);
  SendChatRecord(bytes);
  if (m_lpEditCtrl) m_lpEditCtrl->Clear();
}

void GameFrame::OnPhrasePicked(int style, int index) {
  // Phrases have a gate and an interval of their own, so chatting does not delay them. A refused
  // pick closes the panel and drops the highlight, just as SendEmote does after sending.
  if (!m_EmoteGate.Pass(NowSeconds(), m_nEmoteInterval)) {
    AddSystemLine("太快了,表情不是这么发滴..^_^，请歇下再发吧。", 2);
    if (m_pEmoteBack) m_pEmoteBack->Show(false);
    if (m_lpEmoteUI) m_lpEmoteUI->ClearHighlight();
    return;
  }
  SendEmote(uint8_t(style), uint8_t(index));
}

void GameFrame::SendEmote(uint8_t style, uint8_t index) {
  proto::EmoteMessage m;
  m.kind = 3;
  // The seat travels one higher so that 0 can mean no sender: seat 2 is sent as 3, and
  // OnPhraseMessage takes the 1 off again. Without a table the seat counts as 0 and is sent as 1.
  m.seatPlus1 = uint8_t((m_pGame ? m_pGame->GetOwnSeat() : 0) + 1);
  m.zero = 0;
  m.style = style;
  m.index = index;
  uint8_t bytes[proto::EmoteMessage::kSize] = {};
  m.Write(bytes);
  SendEmoteRecord(bytes);
  if (m_pEmoteBack) m_pEmoteBack->Show(false);
  if (m_lpEmoteUI) m_lpEmoteUI->ClearHighlight();
}

// Shows another seat's or the own phrase as it arrives: first the animation over the sender's
// seat, then, for kind 3 only, the chat line and the sound. A message for an empty seat is dropped
// before either.
void GameFrame::OnPhraseMessage(const proto::EmoteMessage& e) {
  if (e.seatPlus1 == 0) return;                       // no sender seat
  UserRecord* user = GetUser(uint8_t(e.seatPlus1 - 1));
  if (!user || !user->Occupied()) return;           // a seat without a user
  RECT rect{0, 0, 0, 0};
  if (m_pGame) m_pGame->GetSeatRect(*user, &rect);
  const char* ani = m_lpEmoteUI ? m_lpEmoteUI->GetAniRes(e.style, e.index) : nullptr;
  if (ani && m_pJokeFlash) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A side of zero or less, as when no table filled the rectangle, keeps the control's present
    // size in that direction.
    m_pJokeFlash->SetSize(w > 0 ? w : m_pJokeFlash->Width(), h > 0 ? h : m_pJokeFlash->Height());
    m_pJokeFlash->MoveTo(rect.left, rect.top);
    m_pJokeFlash->Show(true);
    m_pJokeFlash->Play(FullPath(ani).c_str(), 1, 1, 0);
  }
  if (e.kind != 3 || !m_lpEmoteUI) return;
  EmoteRecord phrase;
  // A phrase without words ends the method here, so it has neither a chat line nor a sound, though
  // its animation may already be running.
  m_lpEmoteUI->GetRecord(&phrase, e.style, e.index);
  if (!*phrase.say) return;
  AddSystemLine(Format("%s说道:%s", user->name, phrase.say), 5);
  // The sound's name and channel are kept for RoomStateText, which reports the channel only as
  // zero or not.
  m_LastPhraseSound = phrase.ogg_res;
  m_nLastPhraseChannel = PlaySound(phrase.ogg_res, 100, 0, 1.0f, false);
}

void GameFrame::OnOwnEnterButtons(bool onlooker, uint32_t sex) {
  if (onlooker) {
    if (m_pFrameButton[kEmoteButton]) m_pFrameButton[kEmoteButton]->Enable(0);
    if (m_lpSayButton) m_lpSayButton->Show(false);
  } else if (m_lpSayButton) {
    m_lpSayButton->Show(true);
  }
  // The enabled state set by PlacePhraseButtons tells whether a group has phrases. When neither
  // has any, the joke button is hidden again even if it was just shown above, since its panel
  // would have nothing to offer.
  const bool dialect = m_pEmoteDialectButton && m_pEmoteDialectButton->IsButtonEnabled();
  const bool normal = m_pEmoteNormalButton && m_pEmoteNormalButton->IsButtonEnabled();
  if (!dialect && !normal && m_lpSayButton) m_lpSayButton->Show(false);
  if (!m_lpEmoteUI) return;
  // Only the low byte counts. Zero selects the odd styles, 1 for dialect or 3 for normal; any
  // other value selects 0 or 2. Dialect comes first when both groups have phrases.
  // ShowDialectPhrases and ShowNormalPhrases use the same mapping, so the three must change
  // together.
  if ((sex & 0xFF) == 0) {
    if (dialect) m_lpEmoteUI->SetStyle(1);
    else if (normal) m_lpEmoteUI->SetStyle(3);
  } else {
    if (dialect) m_lpEmoteUI->SetStyle(0);
    else if (normal) m_lpEmoteUI->SetStyle(2);
  }
}

void GameFrame::UpdateWebButtons() {
  // The addresses are used by position: 0 the advertisement, 1 the shop, 2 payment, 3 help. An
  // empty advertisement address leaves the present page showing, while an empty one of the others
  // disables its button.
  if (!m_WebUrls[0].empty() && m_AdHost.GetHwnd()) {
    m_AdAddress = m_WebUrls[0];
    m_AdHost.Load(m_AdAddress.c_str());
  }
  if (m_pFrameButton[kShopButton]) m_pFrameButton[kShopButton]->Enable(!m_WebUrls[1].empty());
  if (m_pFrameButton[kPayButton]) m_pFrameButton[kPayButton]->Enable(!m_WebUrls[2].empty());
  if (m_pFrameButton[kHelpButton]) m_pFrameButton[kHelpButton]->Enable(!m_WebUrls[3].empty());
}

// ---- buttons ----------------------------------------------------------------------------------------

namespace {
// A server's address opens only as an http or https page, through the
// opener started without a shell; anything else is refused and logged (an
// opener that fails logs its own reason).
void OpenWebAddress(const std::string& url) {
  if (url.empty()) return;
  if (!plat::OpenUrlInBrowser(url.c_str()) && !plat::IsWebAddress(url.c_str()))
    EngineLog(0, "address refused: not an http or https page");
}
}  // namespace

void GameFrame::OpenPayPage() { OpenWebAddress(m_WebUrls[2]); }
void GameFrame::OpenShopPage() { OpenWebAddress(m_WebUrls[1]); }
void GameFrame::OpenHelpPage() {
  if (m_pGame) m_pGame->OpenUrl(m_WebUrls[3].c_str());
}
void GameFrame::ShowSettings() {
  if (m_pGame) m_pGame->ShowSettings();
}

void GameFrame::Minimize() {
  // A locked frame ignores this request, as it does ToggleMaximize.
  if (!m_bFrameLocked) MinimizeWindow();
}

void GameFrame::ToggleMaximize() {
  if (m_bFrameLocked || !m_pTitleBar) return;
  // Mode 0 is the maximized window and any other mode the normal one. After the flip the maximize
  // button is shown in the normal window and the restore button in the maximized one. Nothing
  // changes while the frame is locked, which also applies to the call from ChooseWindowMode.
  m_pTitleBar->SetMode(m_pTitleBar->GetMode() ? 0 : 1);
  const bool game = m_pTitleBar->GetMode() != 0;
  if (m_pFrameButton[kMaxButton]) m_pFrameButton[kMaxButton]->Show(game);
  if (m_pFrameButton[kRestoreButton]) m_pFrameButton[kRestoreButton]->Show(!game);
}

// The qualified name calls the base class's method; without GUI:: the method would call itself
// without end.
void GameFrame::CloseWindow() { GUI::CloseWindow(); }

void GameFrame::ShowEmotePanel() {
  if (!m_lpEmoteUI || !m_pEmoteBack) return;
  // The page is prepared before the panel becomes visible. A caller that wants another style sets
  // it first, as the dialect and normal buttons do; the joke button keeps the style chosen last.
  m_lpEmoteUI->ShowPage();
  m_pEmoteBack->Show(true);
  m_pEmoteBack->BringToTop();
}

void GameFrame::ShowDialectPhrases() {
  if (!m_lpEmoteUI) return;
  m_lpEmoteUI->SetStyle(m_pGame && m_pGame->GetOwnSex() ? 0 : 1);
  ShowEmotePanel();
}

void GameFrame::ShowNormalPhrases() {
  if (!m_lpEmoteUI) return;
  m_lpEmoteUI->SetStyle(m_pGame && m_pGame->GetOwnSex() ? 2 : 3);
  ShowEmotePanel();
}

// Gives a skin picture by number in creation order: 0 to 6 are the pictures of kFirst, 7 to 9
// those of kList. Any other number gives null, and so does a picture that was not created.
GUI* GameFrame::Skin(int i) const {
  static GUI* GameFrame::* const kSkin[] = {
      &GameFrame::m_lpFrameBackFill,  &GameFrame::m_lpFrameCenterLogo,  &GameFrame::m_lpFrameAlphaFill,
      &GameFrame::m_lpFrameChatInput, &GameFrame::m_lpFrameTitleLeft,   &GameFrame::m_lpFrameTitleCenter,
      &GameFrame::m_lpFrameTitleRight, &GameFrame::m_lpUserListTop,     &GameFrame::m_lpUserListCenter,
      &GameFrame::m_lpUserListBottom};
  return i >= 0 && i < int(std::size(kSkin)) ? this->*kSkin[i] : nullptr;
}

// ---- host operations of the room's controls ----------------------------------------------------------

bool GameFrame::IsMaximized() { return !m_pTitleBar || m_pTitleBar->GetMode() == 0; }

GUI* GameFrame::GetFrameButton(int id) {
  // Ids 1 to 10 index the button array directly, so 0 and anything outside the range must not
  // reach it; 11 stands for the joke button, which is kept in a separate member.
  if (id >= 1 && id <= 10) return m_pFrameButton[id];
  if (id == 11) return m_lpSayButton;
  return nullptr;
}
// Id 2 is the only one answered here, as 14 is for the image below; any other id gives null, which
// the caller has to expect.
uiEditCtrl* GameFrame::GetFrameEdit(int id) { return id == 2 ? m_lpEditCtrl : nullptr; }
GUI* GameFrame::GetFrameImage(int id) { return id == 14 ? m_lpFrameChatInput : nullptr; }

// The adjustment counts from the base size of 144 by 12 and does not add up: 10 and 3 give 154 by
// 15, and a later 0 and 0 bring the base size back. OnSize only moves the field, so the size set
// here survives a layout.
void GameFrame::SetChatEditSizeAdjust(int dw, int dh) {
  m_nChatEditSize[0] = dw;
  m_nChatEditSize[1] = dh;
  if (m_lpEditCtrl) m_lpEditCtrl->SetSize(144 + dw, 12 + dh);
}

// This and the following setters pass their values straight to the player list. The frame keeps no
// copy, so a call made before the list exists has no effect.
void GameFrame::SetPlayerListPos(int x, int y) {
  if (m_pPlayerList) m_pPlayerList->SetListPos(x, y);
}
void GameFrame::SetPlayerListSizeAdjust(int dw, int dh) {
  if (m_pPlayerList) m_pPlayerList->SetListSizeAdjust(dw, dh);
}
void GameFrame::SetHScrollPosAdjust(int dx, int dy) {
  if (m_pPlayerList) m_pPlayerList->SetHScrollPosAdjust(dx, dy);
}
void GameFrame::SetHScrollSizeAdjust(int dw, int dh) {
  if (m_pPlayerList) m_pPlayerList->SetHScrollSizeAdjust(dw, dh);
}
void GameFrame::SetVScrollPosAdjust(int dx, int dy) {
  if (m_pPlayerList) m_pPlayerList->SetVScrollPosAdjust(dx, dy);
}
void GameFrame::SetVScrollSizeAdjust(int dw, int dh) {
  if (m_pPlayerList) m_pPlayerList->SetVScrollSizeAdjust(dw, dh);
}
