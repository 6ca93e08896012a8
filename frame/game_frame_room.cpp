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

template <class T>
T* Make(const char* member, const char* cls) {
  T* c = new (std::nothrow) T;
  if (!c) LogAllocFailure(member, cls);
  return c;
}

// The visible size of a control's picture, or its own size without one.
int PicW(const GUI* g) { return g ? (g->BoundType() ? g->BoundWidth() : g->Width()) : 0; }
int PicH(const GUI* g) { return g ? (g->BoundType() ? g->BoundHeight() : g->Height()) : 0; }

}  // namespace

bool GameFrame::CreateSkin(GUI** out, const char* name, const char* image, const char* failure, bool hitTestable) {
  GUI* g = new (std::nothrow) GUI;
  if (!g) {
    LogAllocFailure(name, "GUI");
    return false;
  }
  if (!g->CreateAnimated(name, image, 0, 0, this, 0) || !AddChild(g, 0, 0)) {
    delete g;
    EngineLog(0, "%s", failure);
    return false;
  }
  if (!hitTestable) g->SetEnabled(false);
  *out = g;
  return true;
}

bool GameFrame::CreateFrameButton(int id, const char* name, const char* image, const char* failure) {
  auto* b = new (std::nothrow) uiButton;
  if (!b) {
    LogAllocFailure("m_pFrameButton", "uiButton");
    return false;
  }
  if (!b->Create(name, image, this) || !AddChild(b, id == kMaxButton ? 100 : 0, id == kMaxButton ? 100 : 0)) {
    delete b;
    EngineLog(0, "%s", failure);
    return false;
  }
  buttons_[id] = b;
  return true;
}

bool GameFrame::OnCreate(int width, int height) { return CreateControls(width, height); }

bool GameFrame::CreateControls(int, int) {
  const GameDescriptor& d = LiveGameDescriptor();
  SetRole(kRoleWindowHandler);
  const std::deque<std::string>& tokens = ProcessCommandLine();
  if (tokens.size() >= 2) EngineLog(0, "CommandLine:%s", tokens[1].c_str());   // the block name only

  struct SkinStep {
    int slot;
    const char* name;
    const char* image;
    const char* failure;
  };
  static const SkinStep kFirst[] = {
      {0, "BackFill", "frame.backfill", "创建m_lpFrameBackFill失败!"},
      {1, "CenterLogo", "frame.centerlogo", "创建m_lpFrameCenterLogo失败!"},
      {2, "AlphaFill", "frame.alphafill", "创建m_lpFrameAlphaFill失败!"},
      {3, "ChatInput", "frame.chatinput", "创建m_lpFrameChatInput失败!"},
      {4, "TitleLeft", "frame.titleleft", "创建m_lpFrameTitleLeft失败!"},
      {5, "TitleCenter", "frame.titlecenter", "创建m_lpFrameTitleCenter失败!"},
      {6, "TitleRight", "frame.titleright", "创建m_lpFrameTitleRight失败!"},
  };
  for (const SkinStep& s : kFirst)
    if (!CreateSkin(&skin_[s.slot], s.name, s.image, s.failure, false)) return false;

  back9G_ = Make<uiStyleCtrl>("m_lpFrameBack9G", "uiStyleCtrl");
  if (!back9G_) return false;
  if (!back9G_->CreateAnimated("Frame9宫", "frame.frame9gong", 0, 0, this, 0) || !AddChild(back9G_, 0, 0)) {
    delete back9G_;
    back9G_ = nullptr;
    EngineLog(0, "创建frame边框失败!");
    return false;
  }
  back9G_->SetEnabled(false);

  // The advertisement address from Config.ini, shown in a browser host window.
  config_ = CreateIniFile();
  if (!config_) return false;
  config_->LoadFile(FullPath("Config.ini").c_str(), 0);
  adAddress_ = config_->GetValue("WEB", "ADURL", "");
  adHost_ = new (std::nothrow) AxHostWindow;
  if (adHost_) {
    RECT empty{0, 0, 0, 0};
    if (Hwnd()) adHost_->Create(0, "", plat::WS_CHILD | plat::WS_VISIBLE, &empty, Hwnd(), 0);
    if (adAddress_.empty()) adAddress_ = "about:blank";
    if (adHost_->GetHwnd()) adHost_->Load(adAddress_.c_str());
  }

  static const SkinStep kList[] = {
      {7, "playerlisttop", "frame.playerlisttop", "创建playerlisttop失败!"},
      {8, "playerlistcenter", "frame.playerlistcenter", "创建playerlistcenter失败!"},
      {9, "playerlistbottom", "frame.playerlistbottom", "创建playerlistbottom失败!"},
  };
  for (const SkinStep& s : kList)
    if (!CreateSkin(&skin_[s.slot], s.name, s.image, s.failure, true)) return false;

  adBorder_ = Make<uiStyleCtrl>("m_lpAD", "uiStyleCtrl");
  if (!adBorder_) return false;
  if (!adBorder_->CreateAnimated("广告边框", "frame.ad", 0, 0, this, 0) || !AddChild(adBorder_, 0, 0)) {
    delete adBorder_;
    adBorder_ = nullptr;
    EngineLog(0, "创建广告边框失败!");
    return false;
  }
  adBorder_->SetEnabled(false);

  chatViewBack_ = new (std::nothrow) uiStyleCtrl;
  if (!chatViewBack_) return false;
  if (!chatViewBack_->CreateAnimated("聊天框边框9宫", "frame.chatview", 0, 0, this, 0) ||
      !AddChild(chatViewBack_, 0, 0)) {
    delete chatViewBack_;
    chatViewBack_ = nullptr;
    return false;
  }
  chatViewBack_->SetEnabled(false);

  textView_ = Make<uiRichView>("m_lpTextView", "uiRichView");
  if (!textView_) return false;
  if (!textView_->Create("文本视图", d.columnWidth, 100, this, 0) || !AddChild(textView_, 0, 0)) {
    delete textView_;
    textView_ = nullptr;
    LogPlainFailure("m_lpTextView", "文本视图", d.columnWidth, 100);
    return false;
  }

  chatName_ = Make<uiTextCtrl>("m_lpChatName", "uiTextCtrl");
  if (!chatName_) return false;
  if (!chatName_->Create("聊天对象", 75, 12, this, 0) || !AddChild(chatName_, 0, 0)) {
    delete chatName_;
    chatName_ = nullptr;
    LogPlainFailure("m_lpChatName", "聊天对象", 75, 12);
    return false;
  }
  chatName_->SetColour(0xFFE7DFCBu);

  editCtrl_ = Make<uiEditCtrl>("m_lpEditCtrl", "uiEditCtrl");
  if (!editCtrl_) return false;
  if (!editCtrl_->Create("编辑输入框", 144, 12, this, 0) || !AddChild(editCtrl_, 0, 0)) {
    delete editCtrl_;
    editCtrl_ = nullptr;
    LogPlainFailure("m_lpEditCtrl", "编辑输入框", 144, 12);
    return false;
  }
  editCtrl_->SetTextColour(0xFF000000u);
  editCtrl_->SetCaretColour(0xFF000000u);

  titleBar_ = Make<uiTitleBar>("m_pTitleBar", "uiTitleBar");
  if (!titleBar_) return false;
  if (!titleBar_->Create("窗口标题栏", 1, d.titleHeight, this, 0) || !AddChild(titleBar_, 0, 0)) {
    delete titleBar_;
    titleBar_ = nullptr;
    LogPlainFailure("m_pTitleBar", "窗口标题栏", 1, d.titleHeight);
    return false;
  }

  roomName_ = Make<uiTextCtrl>("m_pRoomName", "uiText");
  if (!roomName_) return false;
  if (!roomName_->Create("房间名", 1, 1, this, 0) || !AddChild(roomName_, 0, 0)) {
    delete roomName_;
    roomName_ = nullptr;
    LogPlainFailure("m_pRoomName", "房间名", 1, 1);
    return false;
  }
  roomName_->SetEnabled(false);
  roomName_->SetColour(0xFFFFFFFFu);

  struct ButtonStep {
    int id;
    const char* name;
    const char* image;
    const char* failure;
    bool disabled;
  };
  static const ButtonStep kButtons[] = {
      {kCloseButton, "关闭按钮", "frame.buttonclose", "创建buttonclose失败!", false},
      {kRestoreButton, "最大化按钮", "frame.buttonrestore", "创建buttonrestore失败!", false},
      {kMaxButton, "最大化按钮", "frame.buttonmax", "创建buttonmax失败!", false},
      {kMinButton, "最小化按钮", "frame.buttonmin", "创建buttonmin失败!", false},
      {kPayButton, "充值按钮", "frame.buttonpay", "创建buttonpay失败!", true},
      {kShopButton, "商城按钮", "frame.buttonshop", "创建buttonshop失败!", true},
      {kHelpButton, "帮助按钮", "frame.buttonhelp", "创建buttonhelp失败!", true},
      {kSetUpButton, "设置按钮", "frame.buttonsetup", "创建buttonsetup失败!", false},
      {kChatButton, "发送聊天按钮", "frame.buttonsendchat", "创建buttonsendchat失败!", false},
      {kEmoteButton, "表情按钮", "frame.buttonemote", "创建buttonemote失败!", false},
  };
  for (const ButtonStep& b : kButtons) {
    if (!CreateFrameButton(b.id, b.name, b.image, b.failure)) return false;
    if (b.disabled) buttons_[b.id]->Enable(0);
  }

  // The joke button: its picture, else a text button of its own.
  sayButton_ = Make<txtButton>("m_lpSayButton", "txtButton");
  if (!sayButton_) return false;
  if (!sayButton_->Create("俏皮话按钮", "frame.buttonjoke", this) || !AddChild(sayButton_, 0, 0)) {
    delete sayButton_;
    sayButton_ = Make<txtButton>("m_lpSayButton", "txtButton");
    if (!sayButton_) return false;
    if (!sayButton_->GUI::Create("俏皮话", 150, 18, this, 0) || !AddChild(sayButton_, 0, 0)) {
      delete sayButton_;
      sayButton_ = nullptr;
      LogPlainFailure("m_lpSayButton", "俏皮话", 150, 18);
      return false;
    }
    sayButton_->Show(false);
    sayButton_->SetText("点击发送俏皮话            ");
    sayButton_->SetColour(0xFF000000u);
  }

  LoadLevelTables(FullPath("GameLevel.xml").c_str(), &levelTitles_, &positionTitles_);

  playerList_ = Make<uiUserList>("m_pPlayerList", "uiUserList");
  if (!playerList_) return false;
  if (!playerList_->Create("玩家列表", d.columnWidth, 150, this, 0) || !AddChild(playerList_, 0, 0)) {
    delete playerList_;
    playerList_ = nullptr;
    LogPlainFailure("m_pPlayerList", "玩家列表", d.columnWidth, 150);
    return false;
  }
  playerList_->SetLevelTitles(levelTitles_.entries.data(), levelTitles_.count);
  playerList_->SetPositionTitles(positionTitles_.entries.data(), positionTitles_.count);
  if (ownListId_) playerList_->SetOwnId(ownListId_);

  // The game's table; its own creation runs here.
  if (!game_) {
    const GameTableFactory* factories = GameFactoryTable();
    GameBase* game = factories && factories[0] ? factories[0]() : nullptr;
    if (!game || !game->Create("游戏UI", 1, 1) || !AddChild(game, 0, 0)) {
      delete game;
      EngineLog(0, "创建游戏UI失败!");
      return false;
    }
    game_ = game;
  }

  emoteBack_ = Make<GUI>("m_pEmoteBack", "GUI");
  if (!emoteBack_) return false;
  if (!emoteBack_->Create("表情背景框架", 180, 225, this, 0) || !AddChild(emoteBack_, 0, 0)) {
    delete emoteBack_;
    emoteBack_ = nullptr;
    EngineLog(0, "创建表情背景失败!");
    return false;
  }
  emoteBack_->Show(false);
  emoteBack_->SetRole(kRolePopup);

  auto* dialect = new (std::nothrow) uiButton;
  if (!dialect) return false;
  if (!dialect->Create("方言按钮", "frame.emotefybutton", this) || !emoteBack_->AddChild(dialect, 0, 0)) {
    delete dialect;
    return false;
  }
  dialect->Enable(0);
  dialect->Show(false);
  emoteDialect_ = dialect;

  auto* normal = new (std::nothrow) uiButton;
  if (!normal) return false;
  if (!normal->Create("普通话按钮", "frame.emotenormalbutton", this) ||
      !emoteBack_->AddChild(normal, PicW(dialect), 0)) {
    delete normal;
    return false;
  }
  normal->Enable(0);
  normal->Show(false);
  emoteNormal_ = normal;

  emoteUI_ = Make<EmoteUI>("m_lpEmoteUI", "EmoteUI");
  if (!emoteUI_) return false;
  if (!emoteUI_->CreateAnimated("表情背景", "frame.emoteback", 180, 200, this, 0) ||
      !emoteBack_->AddChild(emoteUI_, 0, PicH(normal))) {
    delete emoteUI_;
    emoteUI_ = nullptr;
    EngineLog(0, "创建表情背景失败!");
    return false;
  }
  const std::string emoteFile = FullPath("Emote.xml");
  for (int style = 0; style < kEmoteStyles; ++style)
    LoadEmotePhrases(emoteFile.c_str(), emoteUI_->Records(style), emoteUI_->Count(style), style);
  emoteUI_->Init();
  PlacePhraseButtons();

  auto* flash = new (std::nothrow) uiFlashCtrl;
  if (!flash) return false;
  if (!flash->Create("俏皮话动画flash", 200, 200, this, 0) || !game_->AddChild(flash, 0, 0)) {
    delete flash;
    return false;
  }
  flash->SetEnabled(false);
  flash->Show(false);
  jokeFlash_ = flash;

  if (!StartFromCommandLine()) return false;

  ChooseWindowMode(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));

  forbiddenWords_ = LoadForbiddenWords("Data\\minganci.txt");
  return true;
}

void GameFrame::PlacePhraseButtons() {
  if (!emoteUI_ || !emoteDialect_ || !emoteNormal_) return;
  bool dialect = emoteUI_->CountOf(0) > 0 || emoteUI_->CountOf(1) > 0;
  bool normal = emoteUI_->CountOf(2) > 0 || emoteUI_->CountOf(3) > 0;
  if (dialect) {
    emoteDialect_->Show(true);
    emoteDialect_->Enable(1);
  }
  if (normal) {
    emoteNormal_->Show(true);
    emoteNormal_->Enable(1);
  }
  if (!emoteDialect_->IsVisible() || !emoteDialect_->IsButtonEnabled()) emoteNormal_->MoveTo(0, 0);
}

void GameFrame::ChooseWindowMode(int screenW, int screenH) {
  if (!titleBar_) return;
  if (screenW < 1024 || screenH < 768) {
    startMaximized_ = true;
    titleBar_->SetModeField(1);
    ToggleMaximize();
    for (int id : {kMinButton, kMaxButton, kRestoreButton})
      if (buttons_[id]) buttons_[id]->Enable(0);
    titleBar_->SetDoubleClickToggle(0);
  } else if (startMaximized_) {
    titleBar_->SetModeField(1);
    ToggleMaximize();
  } else {
    titleBar_->SetModeField(0);
    ToggleMaximize();
  }
}

// ---- layout ---------------------------------------------------------------------------------

void GameFrame::OnSize(int w, int h) {
  const GameDescriptor& d = LiveGameDescriptor();
  const int T = d.titleHeight, P = d.columnWidth, C = d.adAreaHeight;
  const int ax = adOffset_[0], ay = adOffset_[1], a = adAdjust_[0];
  const int cx = chatEditOffset_[0], cy = chatEditOffset_[1];

  // 1. The advertisement's browser window, in the window's coordinates.
  if (adHost_) adHost_->Move(AbsX() + w - P + ax + 5, AbsY() + T + ay + 6, P + a - 10, C + ay - 12, 1);
  // 2. The title bar.
  if (titleBar_) {
    titleBar_->MoveTo(0, 0);
    titleBar_->SetSize(w, titleBar_->Height());
    titleBar_->SetStretch(false);
  }
  // 3. The advertisement's border.
  if (adBorder_) {
    adBorder_->MoveTo(w - P, T);
    adBorder_->SetSize(P, C);
  }
  // 4. The title strip.
  GUI* tl = skin_[4];
  GUI* tc = skin_[5];
  GUI* tr = skin_[6];
  if (tl) tl->MoveTo(0, 0);
  if (tc) {
    tc->MoveTo(tl ? tl->X() + tl->Width() : 0, 0);
    tc->SetSize(std::max(1, w - (tl ? tl->Width() : 0) - (tr ? tr->Width() : 0)), tc->Height());
    tc->SetStretch(true);
  }
  if (tr) tr->MoveTo(w - tr->Width(), 0);
  // 5. The table's frame.
  if (back9G_) {
    back9G_->MoveTo(0, T);
    back9G_->SetSize(w - P, h - T);
  }
  // 6. The fills.
  for (GUI* g : {skin_[0], skin_[2]}) {
    if (!g) continue;
    g->MoveTo(0, 0);
    g->SetSize(w, h);
    g->SetStretch(true);
  }
  // 7. The centre logo, centred on the table's area (never left of or above it).
  if (GUI* logo = skin_[1]) {
    int x = std::max(0, (w - P - logo->Width()) / 2);
    int y = T + std::max(0, (h - T - logo->Height()) / 2);
    logo->MoveTo(x, y);
  }
  // 8. The player list's frame.
  GUI* top = skin_[7];
  GUI* mid = skin_[8];
  GUI* bottom = skin_[9];
  if (top) {
    top->MoveTo(w - top->Width(), T + C);
    top->SetStretch(false);
  }
  if (mid) {
    mid->MoveTo(w - mid->Width(), top ? top->Y() + top->Height() : T + C);
    mid->SetSize(P, std::max(1, 150 - (top ? top->Height() : 0) - (bottom ? bottom->Height() : 0)));
    mid->SetStretch(true);
  }
  if (bottom) {
    bottom->MoveTo(w - bottom->Width(), T + C + 150 - bottom->Height());
    bottom->SetStretch(false);
  }
  // 9. The player list.
  if (playerList_) {
    playerList_->MoveTo((top ? top->X() : w - P) + 5, (top ? top->Y() : T + C) + 8);
    playerList_->SetSize(P - 15, 137);
  }
  // 10. The chat input's background.
  GUI* input = skin_[3];
  if (input) input->MoveTo(w - input->Width(), h - input->Height());
  // 11. The title buttons, right to left.
  int x = w - 3;
  auto place = [&](int id, bool advance) {
    uiButton* b = buttons_[id];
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
  if (chatViewBack_) {
    chatViewBack_->MoveTo(w - P, T + C + 150);
    chatViewBack_->SetSize(P, std::max(1, chatH));
  }
  if (textView_) {
    textView_->MoveTo(w - P + 5, T + C + 155);
    textView_->SetSize(P - 10, std::max(1, chatH - 10));
  }
  // 14. The chat target; 15. the chat input.
  if (chatName_) chatName_->MoveTo(w - 199, h - 43);
  if (editCtrl_) editCtrl_->MoveTo(w - P + cx + 15, (input ? input->Y() : h) + cy + 36);
  // 16. The chat button; 17. the emote button above it.
  uiButton* chat = buttons_[kChatButton];
  uiButton* emote = buttons_[kEmoteButton];
  if (chat) chat->MoveTo(w - PicW(chat) - 25, h - PicH(chat) - 8);
  if (emote) emote->MoveTo(w - PicW(emote) - 25, h - PicH(emote) - PicH(chat) - 8);
  const int emoteY = emote ? emote->Y() : h;
  // 18. The quick-phrase panel, left of the right column above the emote button.
  if (emoteBack_ && emoteUI_) emoteBack_->MoveTo(w - P - emoteUI_->Width() - 20, emoteY - emoteUI_->Height());
  // 19. The joke button.
  if (sayButton_) sayButton_->MoveTo(w - P + 15, emoteY + 1);
  // 20. The game's table.
  if (game_) {
    game_->MoveTo(0, T);
    game_->SetSize(w - P, h - T);
    game_->SetStretch(true);
  }
  // 21. The game's logo in the title strip.
  if (logo_) logo_->MoveTo(0, std::max(0, (T - logo_->Height()) / 2));
}

// ---- events -------------------------------------------------------------------------------------

LRESULT GameFrame::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) {
  switch (code) {
    case kNotifyLButton: {
      if (int(wp) != kMouseDown || !sender) return 0;
      // A button that shows its disabled look does nothing: on a small screen
      // the window buttons are disabled to keep the window in the work area.
      for (uiButton* b : buttons_)
        if (b == sender && !b->IsButtonEnabled()) return 0;
      if (sender == buttons_[kChatButton]) SendChat();
      else if (sender == buttons_[kPayButton]) OpenPayPage();
      else if (sender == buttons_[kShopButton]) OpenShopPage();
      else if (sender == buttons_[kSetUpButton]) ShowSettings();
      else if (sender == buttons_[kHelpButton]) OpenHelpPage();
      else if (sender == buttons_[kMinButton]) Minimize();
      else if (sender == buttons_[kMaxButton] || sender == buttons_[kRestoreButton]) ToggleMaximize();
      else if (sender == buttons_[kCloseButton]) CloseWindow();
      else if (sender == emoteNormal_) ShowNormalPhrases();
      else if (sender == emoteDialect_) ShowDialectPhrases();
      else if (sender == sayButton_) ShowEmotePanel();
      return 0;
    }
    case kNotifyEditEnter:
      SendChat();
      return 0;
    case kNotifyRButton:
      if (sender && sender == chatName_) chatName_->SetText("");
      return 0;
    case kNotifyPhrasePicked:
      if (sender && sender == emoteUI_) OnPhrasePicked(int(wp), int(lp));
      return 0;
    case kNotifyMouseEnter:
      if (sender && sender == sayButton_) sayButton_->SetColour(0xFFFF0000u);
      return 0;
    case kNotifyMouseLeave:
      if (sayButton_) sayButton_->SetColour(0xFF000000u);
      return 0;
    default:
      return 0;
  }
}

// ---- chat and quick phrases --------------------------------------------------------------------

uint64_t GameFrame::Reopen(uint64_t now, int32_t interval) const {
  // 64-bit seconds: no interval the server sends can wrap the sum.
  return now + uint64_t(std::max<int32_t>(interval, 0));
}

std::string GameFrame::GetChatText() const {
  if (!editCtrl_) return {};
  return std::string(editCtrl_->GetText(), strnlen(editCtrl_->GetText(), uiEditCtrl::kMaxLength));
}

void GameFrame::SendChat() {
  const uint64_t now = NowSeconds();
  if (chatInterval_ < 1) chatGate_ = true;
  if (!chatGate_) {
    AddSystemLine("你聊天的速度太快了。", 2);
    return;
  }
  chatGate_ = false;
  chatReopen_ = Reopen(now, chatInterval_);
  std::string text = CutChatText(GetChatText().c_str());
  if (text.empty()) return;
  if (ContainsForbiddenWord(forbiddenWords_, text)) {
    AddSystemLine("非法敏感词语，无法发送，请检查后再发！", 2);
    if (editCtrl_) editCtrl_->Clear();
    return;
  }
  proto::ChatRecord rec;
  rec.flags = 4;
  rec.colour = 0;
  if (const UserRecord* own = game_ ? GetUser(game_->GetOwnSeat()) : nullptr)
    rec.colour = own->member ? 0xFFFF0000u : 0xFF000000u;
  rec.text = text;
  uint8_t bytes[proto::ChatRecord::kSize] = {};
  rec.Write(bytes);
  SendChatRecord(bytes);
  if (editCtrl_) editCtrl_->Clear();
}

void GameFrame::OnPhrasePicked(int style, int index) {
  const uint64_t now = NowSeconds();
  if (emoteInterval_ < 1) emoteGate_ = true;
  if (!emoteGate_) {
    AddSystemLine("太快了,表情不是这么发滴..^_^，请歇下再发吧。", 2);
    if (emoteBack_) emoteBack_->Show(false);
    if (emoteUI_) emoteUI_->ClearHighlight();
    return;
  }
  SendEmote(uint8_t(style), uint8_t(index));
  emoteGate_ = false;
  emoteReopen_ = Reopen(now, emoteInterval_);
}

void GameFrame::SendEmote(uint8_t style, uint8_t index) {
  proto::EmoteMessage m;
  m.kind = 3;
  m.seatPlus1 = uint8_t((game_ ? game_->GetOwnSeat() : 0) + 1);
  m.zero = 0;
  m.style = style;
  m.index = index;
  uint8_t bytes[proto::EmoteMessage::kSize] = {};
  m.Write(bytes);
  SendEmoteRecord(bytes);
  if (emoteBack_) emoteBack_->Show(false);
  if (emoteUI_) emoteUI_->ClearHighlight();
}

void GameFrame::OnPhraseMessage(const proto::EmoteMessage& e) {
  if (e.seatPlus1 == 0) return;                       // no sender seat
  UserRecord* user = GetUser(uint8_t(e.seatPlus1 - 1));
  if (!user || !user->Occupied()) return;           // a seat without a user
  RECT rect{0, 0, 0, 0};
  if (game_) game_->GetSeatRect(*user, &rect);
  const char* ani = emoteUI_ ? emoteUI_->GetAniRes(e.style, e.index) : nullptr;
  if (ani && jokeFlash_) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    jokeFlash_->SetSize(w > 0 ? w : jokeFlash_->Width(), h > 0 ? h : jokeFlash_->Height());
    jokeFlash_->MoveTo(rect.left, rect.top);
    jokeFlash_->Show(true);
    jokeFlash_->Play(FullPath(ani).c_str(), 1, 1, 0);
  }
  if (e.kind != 3 || !emoteUI_) return;
  EmoteRecord phrase;
  emoteUI_->GetRecord(&phrase, e.style, e.index);
  if (!*phrase.say) return;
  AddSystemLine(Format("%s说道:%s", user->name, phrase.say), 5);
  lastPhraseSound_ = phrase.ogg_res;
  lastPhraseChannel_ = PlaySound(phrase.ogg_res, 100, 0, 1.0f, false);
}

void GameFrame::OnOwnEnterButtons(bool onlooker, uint32_t sex) {
  if (onlooker) {
    if (buttons_[kEmoteButton]) buttons_[kEmoteButton]->Enable(0);
    if (sayButton_) sayButton_->Show(false);
  } else if (sayButton_) {
    sayButton_->Show(true);
  }
  const bool dialect = emoteDialect_ && emoteDialect_->IsButtonEnabled();
  const bool normal = emoteNormal_ && emoteNormal_->IsButtonEnabled();
  if (!dialect && !normal && sayButton_) sayButton_->Show(false);
  if (!emoteUI_) return;
  if ((sex & 0xFF) == 0) {
    if (dialect) emoteUI_->SetStyle(1);
    else if (normal) emoteUI_->SetStyle(3);
  } else {
    if (dialect) emoteUI_->SetStyle(0);
    else if (normal) emoteUI_->SetStyle(2);
  }
}

void GameFrame::UpdateWebButtons() {
  if (!webUrls_[0].empty() && adHost_ && adHost_->GetHwnd()) {
    adAddress_ = webUrls_[0];
    adHost_->Load(adAddress_.c_str());
  }
  if (buttons_[kShopButton]) buttons_[kShopButton]->Enable(!webUrls_[1].empty());
  if (buttons_[kPayButton]) buttons_[kPayButton]->Enable(!webUrls_[2].empty());
  if (buttons_[kHelpButton]) buttons_[kHelpButton]->Enable(!webUrls_[3].empty());
}

// ---- buttons ----------------------------------------------------------------------------------------

namespace {
// A server's address opens only as an http or https page, through the
// opener started without a shell; anything else is refused and logged.
void OpenWebAddress(const std::string& url) {
  if (url.empty()) return;
  if (!plat::OpenUrlInBrowser(url.c_str())) EngineLog(0, "address refused: not an http or https page");
}
}  // namespace

void GameFrame::OpenPayPage() { OpenWebAddress(webUrls_[2]); }
void GameFrame::OpenShopPage() { OpenWebAddress(webUrls_[1]); }
void GameFrame::OpenHelpPage() {
  if (game_) game_->OpenUrl(webUrls_[3].c_str());
}
void GameFrame::ShowSettings() {
  if (game_) game_->ShowSettings();
}

void GameFrame::Minimize() {
  if (!frameLocked_) MinimizeWindow();
}

void GameFrame::ToggleMaximize() {
  if (frameLocked_ || !titleBar_) return;
  titleBar_->SetMode(titleBar_->GetMode() ? 0 : 1);
  const bool game = titleBar_->GetMode() != 0;
  if (buttons_[kMaxButton]) buttons_[kMaxButton]->Show(game);
  if (buttons_[kRestoreButton]) buttons_[kRestoreButton]->Show(!game);
}

void GameFrame::CloseWindow() { GUI::CloseWindow(); }

void GameFrame::ShowEmotePanel() {
  if (!emoteUI_ || !emoteBack_) return;
  emoteUI_->ShowPage();
  emoteBack_->Show(true);
  emoteBack_->BringToTop();
}

void GameFrame::ShowDialectPhrases() {
  if (!emoteUI_) return;
  emoteUI_->SetStyle(game_ && game_->GetOwnSex() ? 0 : 1);
  ShowEmotePanel();
}

void GameFrame::ShowNormalPhrases() {
  if (!emoteUI_) return;
  emoteUI_->SetStyle(game_ && game_->GetOwnSex() ? 2 : 3);
  ShowEmotePanel();
}

// ---- host operations of the room's controls ----------------------------------------------------------

bool GameFrame::IsMaximized() { return !titleBar_ || titleBar_->GetMode() == 0; }

GUI* GameFrame::GetFrameButton(int id) {
  if (id >= 1 && id <= 10) return buttons_[id];
  if (id == 11) return sayButton_;
  return nullptr;
}
uiEditCtrl* GameFrame::GetFrameEdit(int id) { return id == 2 ? editCtrl_ : nullptr; }
GUI* GameFrame::GetFrameImage(int id) { return id == 14 ? skin_[3] : nullptr; }

void GameFrame::SetChatEditSizeAdjust(int dw, int dh) {
  chatEditSize_[0] = dw;
  chatEditSize_[1] = dh;
  if (editCtrl_) editCtrl_->SetSize(144 + dw, 12 + dh);
}

void GameFrame::SetPlayerListPos(int x, int y) {
  if (playerList_) playerList_->SetListPos(x, y);
}
void GameFrame::SetPlayerListSizeAdjust(int dw, int dh) {
  if (playerList_) playerList_->SetListSizeAdjust(dw, dh);
}
void GameFrame::SetHScrollPosAdjust(int dx, int dy) {
  if (playerList_) playerList_->SetHScrollPosAdjust(dx, dy);
}
void GameFrame::SetHScrollSizeAdjust(int dw, int dh) {
  if (playerList_) playerList_->SetHScrollSizeAdjust(dw, dh);
}
void GameFrame::SetVScrollPosAdjust(int dx, int dy) {
  if (playerList_) playerList_->SetVScrollPosAdjust(dx, dy);
}
void GameFrame::SetVScrollSizeAdjust(int dw, int dh) {
  if (playerList_) playerList_->SetVScrollSizeAdjust(dw, dh);
}
