// A test screen with one of each standard control: a nine-grid panel behind
// everything, a picture, a list of 200 rows driven by a vertical and a
// horizontal scroll bar, an edit holding GBK text with a selection, a
// password edit and an edit with the input method composing at its caret. Its pictures are drawn in memory. Runs until the window is
// closed; with "--shot FILE" it draws a few frames, saves the back buffer and
// exits (for a look without a display, on the headless backend).
#include "engine/core/base_app.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/texture.h"
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_quad_ctrl.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_style_ctrl.h"
#include "platform/ime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
HTEXTURE g_picture = 0;   // the picture control's texture, which the control does not own

// Blends from one colour at the top to another at the bottom.
void Gradient(Texture* t, int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
  for (int r = 0; r < h; ++r) {
    uint32_t c = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
      c |= uint32_t(a + (b - a) * r / std::max(1, h - 1)) << shift;
    }
    t->FillRect(x, y + r, w, 1, c);
  }
}

// Registers a texture and an animation with one frame per rectangle of it.
bool AddFrames(const char* name, HTEXTURE tex, const std::vector<plat::RECT>& cells) {
  ResourceManager* m = GetResourceManager();
  std::string texName = std::string(name) + "_tex";
  auto* e = new ResourceEntry(texName.c_str());
  e->texture = tex;
  if (!m->AddResource(RES_TEXTURE, texName.c_str(), e, true)) return false;
  auto* anim = new AnimationResource;
  for (const plat::RECT& r : cells)
    anim->frames.push_back(new AnimFrame(MakeAnimFrame(texName.c_str(), r.left, r.top, r.right - r.left,
                                                       r.bottom - r.top)));
  anim->header.frameCount = uint32_t(cells.size());
  auto* a = new ResourceEntry(name);
  a->animation = anim;
  return m->AddResource(RES_ANIMATION, name, a, true);
}

// A nine-grid frame: 12-pixel corners and edges around a dark centre.
bool MakePanel() {
  HTEXTURE t = CreateTexture(36, 36, 0);
  Texture* p = GetTexture(t);
  Gradient(p, 0, 0, 36, 36, 0xFF6A4A20, 0xFF3A2A10);
  p->FillRect(12, 12, 12, 12, 0xFF1E3A2E);
  for (int i = 0; i < 36; ++i) {
    p->FillRect(i, 3, 1, 2, 0xFFE0C070);
    p->FillRect(3, i, 2, 1, 0xFFE0C070);
    p->FillRect(i, 31, 1, 2, 0xFF201808);
    p->FillRect(31, i, 2, 1, 0xFF201808);
  }
  std::vector<plat::RECT> cells;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) cells.push_back({c * 12, r * 12, c * 12 + 12, r * 12 + 12});
  return AddFrames("PUBLIC.panel9", t, cells);
}

// Scroll bar parts, 14 x 14 each: arrows and thumb in four looks, and a track.
bool MakeScrollSet(const char* name, bool vertical) {
  HTEXTURE t = CreateTexture(14 * 13, 14, 0);
  Texture* p = GetTexture(t);
  const uint32_t tone[4] = {0xFF8090A0, 0xFFA0B0C8, 0xFF607080, 0xFF606060};
  std::vector<plat::RECT> cells;
  for (int i = 0; i < 13; ++i) {
    int x = i * 14;
    cells.push_back({x, 0, x + 14, 14});
    if (i == 12) {
      p->FillRect(x, 0, 14, 14, 0xFF283038);
      continue;
    }
    Gradient(p, x, 0, 14, 14, tone[i % 4] | 0xFF202020, tone[i % 4]);
    p->DrawRect(x, 0, 14, 14, 0xFF202830);
    if (i < 4 || i >= 8) {
      // An arrow pointing back (frames 0-3) or forward (8-11).
      bool back = i < 4;
      for (int k = 0; k < 4; ++k) {
        int len = 1 + 2 * k, at = back ? 4 + k : 9 - k;
        if (vertical) p->FillRect(x + 7 - k, at, len, 1, 0xFF101418);
        else p->FillRect(x + at, 7 - k, 1, len, 0xFF101418);
      }
    }
  }
  return AddFrames(name, t, cells);
}

// Header strips: left, middle and right pieces in the normal, hover and pressed looks.
bool MakeHeaderSet() {
  HTEXTURE t = CreateTexture(3 * 3 * 4, 20, 0);
  Texture* p = GetTexture(t);
  const uint32_t tops[3] = {0xFFE8E8E0, 0xFFFFF8D0, 0xFFC8C0A0};
  std::vector<plat::RECT> cells;
  for (int look = 0; look < 3; ++look)
    for (int piece = 0; piece < 3; ++piece) {
      int x = (look * 3 + piece) * 4;
      Gradient(p, x, 0, 4, 20, tops[look], 0xFFA8A898);
      if (piece != 1) p->FillRect(piece == 0 ? x : x + 3, 0, 1, 20, 0xFF707060);
      cells.push_back({x, 0, x + 4, 20});
    }
  return AddFrames("PUBLIC.listheader", t, cells);
}

// Keeps the list and its two bars in step, as the player list does.
class ListPane : public GUI {
 public:
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) override {
    if (code == kNotifyVertScroll || code == kNotifyHorzScroll) {
      list->SetScrollOffset(-horz->GetPos(), -vert->GetPos());
    } else if (code == kNotifyList && wp == kListLayoutChanged && list && vert && horz) {
      SIZE r;
      list->GetScrollRange(&r);
      vert->SetRange(r.cy, 18 * 5, 18);
      horz->SetRange(r.cx, 60, 10);
    }
    return 0;
  }
  uiListCtrl* list = nullptr;
  uiScrollBar* vert = nullptr;
  uiScrollBar* horz = nullptr;
};

bool Build(uiRoot* root) {
  if (!MakePanel() || !MakeScrollSet("PUBLIC.vbar", true) || !MakeScrollSet("PUBLIC.hbar", false) || !MakeHeaderSet())
    return false;
  auto* panel = new uiStyleCtrl;
  if (!panel->CreateAnimated("panel", "panel9", kWidth, kHeight) || !root->AddChild(panel, 0, 0)) return false;

  // A picture: a gradient with a pattern, as a camera frame would fill it.
  HTEXTURE pic = g_picture = CreateTexture(160, 120, 0);
  Gradient(GetTexture(pic), 0, 0, 160, 120, 0xFF3070C0, 0xFFC07030);
  for (int i = 0; i < 120; i += 12) GetTexture(pic)->FillRect(0, i, 160, 2, 0xFFF0F0F0);
  auto* quad = new uiQuadCtrl;
  if (!quad->Create("quad", 1, 1) || !panel->AddChild(quad, 450, 40)) return false;
  quad->SetImage(pic, 0, 0, 160, 120, 255);

  auto* pane = new ListPane;
  if (!pane->Create("pane", 340, 240) || !panel->AddChild(pane, 24, 24)) return false;
  auto* list = new uiListCtrl;
  if (!list->Create("uiListCtrl", 320, 220, pane) || !pane->AddChild(list, 0, 0)) return false;
  const char* captions[] = {"玩家", "积分", "胜", "负", "级别"};
  for (const char* c : captions) {
    auto* h = new ListHeaderButton;
    if (!h->CreateAnimated(c, "listheader", 80, 0, nullptr)) return false;
    ListColumn col;
    col.header = h;
    if (list->AddColumn(&col) < 0) return false;
  }
  const char* names[] = {"东风", "南风", "西风", "北风", "红中", "发财", "白板"};
  for (int i = 0; i < 200; ++i) {
    ListRow* r = list->AddRow(nullptr, 0);
    list->SetCellTextF(r, 0, "%s%03d", names[i % 7], i);
    list->SetCellTextF(r, 1, "%d", 1000 + i * 37 % 900);
    list->SetCellTextF(r, 2, "%d", i * 7 % 50);
    list->SetCellTextF(r, 3, "%d", i * 3 % 40);
    list->SetCellText(r, 4, i % 3 ? "新手" : "高手");
    if (i % 2) list->SetRowColour(r, 0xFF2A4E40);
    if (i % 11 == 0) list->SetRowTextColour(r, 0xFFFFD040);
  }
  list->SetCellMargins(4, 3);
  ListRow* fifth = list->NextRow(nullptr);
  for (int i = 0; i < 4; ++i) fifth = list->NextRow(fifth);
  list->Select(fifth);  // the second row shown once the list is scrolled by three
  ScrollBarDesc vd;
  vd.orientation = 1;
  std::strcpy(vd.resource, "vbar");
  auto* vert = new uiScrollBar;
  if (!vert->Create("vert", &vd, 220, pane) || !pane->AddChild(vert, 320, 0)) return false;
  ScrollBarDesc hd;
  std::strcpy(hd.resource, "hbar");
  auto* horz = new uiScrollBar;
  if (!horz->Create("horz", &hd, 320, pane) || !pane->AddChild(horz, 0, 220)) return false;
  pane->list = list;
  pane->vert = vert;
  pane->horz = horz;
  pane->OnNotify(list, kNotifyList, kListLayoutChanged, 0);
  vert->SetPos(18 * 3);
  vert->SendPos();

  // The edits: GBK text with part of it selected, and a password.
  auto* edit = new uiEditCtrl;
  if (!edit->Create("edit", 300, 14) || !panel->AddChild(edit, 28, 300)) return false;
  edit->InsertText("中文输入 GBK text 123");
  edit->CaretLeft(8);
  edit->ClearSelection();
  edit->CaretLeft(3);
  auto* password = new uiEditCtrl;
  if (!password->Create("password", 300, 14) || !panel->AddChild(password, 28, 330)) return false;
  password->SetPassword(true);
  password->InsertText("secret密码");
  password->SetTextColour(0xFFC0FFC0);
  // The keyboard's edit, with the input method composing at its caret.
  auto* typing = new uiEditCtrl;
  if (!typing->Create("typing", 300, 14) || !panel->AddChild(typing, 28, 360)) return false;
  typing->SetCaretColour(0xFFFFFF00);
  typing->InsertText("输入");
  root->SetFocusControl(typing);
  plat::detail::ReportComposition(root->Window(), "pin yin", 3);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* shot = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
  if (!plat::Init(nullptr) || !InitHandlePools() || !GetResourceManager()) {
    std::fprintf(stderr, "controls screen: cannot start\n");
    return 2;
  }
  int rc = 0;
  {
    BaseApp app;
    auto* root = new uiRoot(&app);
    if (!root->Create("Controls", kWidth, kHeight, 0x161, nullptr) || !Build(root)) {
      std::fprintf(stderr, "controls screen: cannot build the screen\n");
      rc = 1;
    } else {
      plat::ShowWindow(root->Window(), plat::SW_SHOW);
      if (shot) {
        plat::PostQuitMessage(0);
        root->Run(0, 0, 30, 1);  // one pass, then a full frame by hand
        Painter* p = root->GetPainter();
        p->MarkAllDirty();
        p->BeginScene(0);
        root->Render();
        p->EndScene(true);
        rc = p->SaveScreenshot(shot, IMAGE_PNG) ? 0 : 1;
      } else {
        root->Run(0, 0, 30, 1);
      }
    }
    root->Destroy();
    FreeTexture(g_picture);
  }
  ReleaseResourceManager();
  plat::Shutdown();
  return rc;
}
