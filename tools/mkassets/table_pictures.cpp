// The card table's pictures and sounds: card faces and the back, small cards,
// digits, the table's buttons in their four looks, signs, markers, panels, the
// seat pictures and the effect pictures, drawn into a few sheets;
// the animations that cut them into frames; the table's plain sounds.
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/image_io.h"
#include "engine/resources/animation.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace mkassets {

namespace {

// The face drawing also uses sizes worked out from these by hand, such as the back's 70 x 94 (12
// less each way), so a change here must be carried through there.
constexpr int kCardW = 82, kCardH = 106;
constexpr int kSmallW = 23, kSmallH = 31;
constexpr uint32_t kRed = 0xFFC81E1E, kBlack = 0xFF161616;

// Blends colour into (x, y) with coverage 0..1.
void Plot(Texture* t, int x, int y, uint32_t colour, double cover) {
  // Pixels outside the texture are dropped, so shapes may run over its edge.
  if (x < 0 || y < 0 || x >= int(t->Width()) || y >= int(t->Height()) || cover <= 0) return;
  // Coverage scales the colour's own alpha: an opaque colour at half coverage is blended with
  // alpha 127.
  uint32_t a = uint32_t(((colour >> 24) & 0xFF) * std::min(cover, 1.0));
  BlendPixel(t->Row(uint32_t(y)) + x, (a << 24) | (colour & 0xFFFFFF));
}

// Fills the shape inside(u, v) (coordinates relative to the box, 0..1) over a
// w x h box at (x, y), four by four samples per pixel.
void FillShape(Texture* t, int x, int y, int w, int h, uint32_t colour, const std::function<bool(double, double)>& inside) {
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      // The samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel each way. An edge pixel with 8 of 16
      // inside is blended at half strength, which smooths the outline.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside((px + (sx + 0.5) / 4) / w, (py + (sy + 0.5) / 4) / h)) ++hits;
      if (hits) Plot(t, x + px, y + py, colour, hits / 16.0);
    }
}

// Works in fractions of the box, so in a box that is not square the circle comes out as an
// ellipse. Centre 0.5 with radius 0.5 touches all four sides.
bool InCircle(double u, double v, double cx, double cy, double r) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; }

// The four suits: 1 diamonds, 2 clubs, 3 hearts, 4 spades.
bool InSuit(int suit, double u, double v) {
  switch (suit) {
    // The two distances from the centre, each divided by its half-width, may add up to 1: the tips
    // lie 0.42 to the sides and 0.5 up and down.
    case 1: return std::fabs(u - 0.5) / 0.42 + std::fabs(v - 0.5) / 0.5 <= 1.0;
    // The triangle's half-width is 0.48 at v 0.36 and shrinks to 0 at 0.98, a height of 0.62.
    case 3: {
      if (InCircle(u, v, 0.28, 0.32, 0.24) || InCircle(u, v, 0.72, 0.32, 0.24)) return true;
      // The lower point: a triangle from the circles' outer sides to the bottom.
      return v >= 0.36 && v <= 0.98 && std::fabs(u - 0.5) <= 0.48 * (0.98 - v) / 0.62;
    }
    case 4: {
      if (InCircle(u, v, 0.28, 0.60, 0.22) || InCircle(u, v, 0.72, 0.60, 0.22)) return true;
      // The heart's triangle turned over: a tip at v 0.02 that widens to 0.48 at 0.64, where it
      // meets the two circles.
      if (v <= 0.64 && v >= 0.02 && std::fabs(u - 0.5) <= 0.48 * (v - 0.02) / 0.62) return true;
      // The last test makes the stem start at v 0.75, with a half-width of about 0.12 that grows
      // to 0.23 at the foot.
      return v >= 0.6 && v <= 1.0 && std::fabs(u - 0.5) <= 0.05 + 0.18 * (v - 0.6) / 0.4 && v >= 0.75;
    }
    case 2: {
      if (InCircle(u, v, 0.5, 0.26, 0.21) || InCircle(u, v, 0.25, 0.55, 0.21) || InCircle(u, v, 0.75, 0.55, 0.21))
        return true;
      // A small circle closes the gap between the three leaves.
      if (InCircle(u, v, 0.5, 0.5, 0.12)) return true;
      // The stem starts at v 0.6 and widens from about 0.08 to 0.21 on each side of the middle.
      return v >= 0.5 && v <= 1.0 && std::fabs(u - 0.5) <= 0.05 + 0.16 * (v - 0.5) / 0.5 && v >= 0.6;
    }
  }
  // Any other suit has no points inside, so nothing is drawn for it.
  return false;
}

void DrawSuit(Texture* t, int x, int y, int w, int h, int suit) {
  FillShape(t, x, y, w, h, suit == 1 || suit == 3 ? kRed : kBlack, [suit](double u, double v) { return InSuit(suit, u, v); });
}

// Moves the point to the nearest place in the box shrunk by r and tests the distance to it. With r
// 6, (1, 50) is 5 away and inside, while (1, 1) is about 7.1 away and outside, which rounds the
// corner. r must not pass half of either side, since clamp needs its low bound first.
bool InRoundRect(double px, double py, double w, double h, double r) {
  double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// A white card with a rounded dark edge at (x, y).
void CardBlank(Texture* t, int x, int y, int w, int h, uint32_t fill, uint32_t edge) {
  // The whole card goes down in the edge colour, then the fill covers all but one pixel around it.
  // The radius drops from 6 to 5 to keep the two corners parallel.
  FillShape(t, x, y, w, h, edge, [w, h](double u, double v) { return InRoundRect(u * w, v * h, w, h, 6); });
  FillShape(t, x + 1, y + 1, w - 2, h - 2, fill,
            [w, h](double u, double v) { return InRoundRect(u * (w - 2), v * (h - 2), w - 2, h - 2, 5); });
}

// Indexed by rank from 1 to 13, so place 0 is filler.
const char* const kRanks[14] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// Ids 1 to 52 are the plain cards, 13 to a suit, then come the two jokers and the back. The box at
// (x, y) must already be reserved. A false result means that some text could not be drawn.
bool DrawCardFace(Texture* t, int x, int y, int id) {
  if (id == 55) {   // the back: a blue lattice inside a white border
    CardBlank(t, x, y, kCardW, kCardH, 0xFFF8F8F8, 0xFF303030);
    FillShape(t, x + 6, y + 6, kCardW - 12, kCardH - 12, 0xFF1F4FA0,
              [](double u, double v) { return InRoundRect(u * 70, v * 94, 70, 94, 4); });
    // Diagonal lines eight pixels apart in both directions. Adding 800, a multiple of 8, keeps the
    // difference positive without moving the lines. Starting at 10 leaves a plain blue rim of four
    // pixels.
    for (int py = 10; py < kCardH - 10; ++py)
      for (int px = 10; px < kCardW - 10; ++px)
        if ((px + py) % 8 == 0 || (px - py + 800) % 8 == 0) Plot(t, x + px, y + py, 0xFF8FB4F0, 0.8);
    return DrawCentredText(t, x, y + kCardH / 2 - 12, kCardW, 24, "◆", 20, 0xFFF0D060);
  }
  CardBlank(t, x, y, kCardW, kCardH, 0xFFFFFFFF, 0xFF404040);
  if (id == 53 || id == 54) {   // jokers: upright letters and a star, grey for the small one, red for the big
    uint32_t c = id == 53 ? 0xFF2A2A2A : kRed;
    const char* letters[5] = {"J", "O", "K", "E", "R"};
    for (int i = 0; i < 5; ++i)
      if (!DrawCentredText(t, x + 3, y + 6 + i * 14, 14, 14, letters[i], 12, c)) return false;
    FillShape(t, x + 22, y + 28, 52, 52, id == 53 ? 0xFF707070 : 0xFFE0A000, [](double u, double v) {
      // A five-pointed star: ten corners alternating between the outer and inner radius.
      double px[10], py[10];
      // The first corner is at -90 degrees, straight up, and the others follow every 36 degrees.
      for (int k = 0; k < 10; ++k) {
        double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 0.2 : 0.5;
        px[k] = 0.5 + r * std::cos(a);
        py[k] = 0.52 + r * std::sin(a);
      }
      // Each edge that crosses the sample's row to its right flips the answer, so an odd number of
      // crossings means inside. An edge counts when just one of its ends is below the row, which
      // also leaves out level edges and so avoids dividing by zero.
      bool in = false;
      for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > v) != (py[j] > v) && u < (px[j] - px[i]) * (v - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
      return in;
    });
    return DrawCentredText(t, x + 20, y + 82, 56, 18, id == 53 ? "小王" : "大王", 14, c);
  }
  // A remainder of 0 is the king. Id 13 gives rank 13 of suit 1, id 14 rank 1 of suit 2, and id 52
  // rank 13 of suit 4; subtracting 1 keeps each king in its own suit.
  int point = id % 13 == 0 ? 13 : id % 13, suit = (id - 1) / 13 + 1;
  uint32_t c = suit == 1 || suit == 3 ? kRed : kBlack;
  if (!DrawCentredText(t, x + 2, y + 3, 20, 18, kRanks[point], 16, c)) return false;
  DrawSuit(t, x + 6, y + 22, 12, 13, suit);
  // In the lower right corner the suit stands above the rank, a mirror of the upper left, but both
  // stay upright.
  if (!DrawCentredText(t, x + kCardW - 22, y + kCardH - 21, 20, 18, kRanks[point], 16, c)) return false;
  DrawSuit(t, x + kCardW - 18, y + kCardH - 37, 12, 13, suit);
  // J, Q and K return from here, so the large suit below goes to ranks 1 to 10.
  if (point >= 11) {   // court cards: a framed panel with the letter
    FillShape(t, x + 24, y + 22, 36, 62, suit == 1 || suit == 3 ? 0xFFFBE3E3 : 0xFFE6E6F2,
              [](double u, double v) { return InRoundRect(u * 36, v * 62, 36, 62, 4); });
    DrawSuit(t, x + 30, y + 28, 24, 26, suit);
    return DrawCentredText(t, x + 24, y + 58, 36, 24, kRanks[point], 20, c);
  }
  // One large suit whatever the rank; the corners alone tell the number.
  DrawSuit(t, x + 24, y + 33, 34, 38, suit);
  return true;
}

// Takes ids 1 to 54 with the same meaning as DrawCardFace. There is no case for the back, and the
// caller stops before it.
bool DrawSmallCard(Texture* t, int x, int y, int id) {
  CardBlank(t, x, y, kSmallW, kSmallH, 0xFFFFFFFF, 0xFF404040);
  if (id == 53 || id == 54) {
    FillShape(t, x + 4, y + 8, 15, 15, id == 53 ? 0xFF606060 : kRed, [](double u, double v) {
      return InCircle(u, v, 0.5, 0.5, 0.45);
    });
    return DrawCentredText(t, x, y + 1, kSmallW, 10, "王", 10, 0xFF000000);
  }
  // Must split the id as DrawCardFace does, or the small card would show another card than the
  // large one.
  int point = id % 13 == 0 ? 13 : id % 13, suit = (id - 1) / 13 + 1;
  uint32_t c = suit == 1 || suit == 3 ? kRed : kBlack;
  if (!DrawCentredText(t, x, y + 1, kSmallW, 13, kRanks[point], 12, c)) return false;
  DrawSuit(t, x + 6, y + 15, 11, 12, suit);
  return true;
}

// A sheet that places pictures left to right in rows.
struct Sheet {
  // The frames cut from the sheet carry res, while Save writes the picture to file.
  std::string res, file;
  std::unique_ptr<Texture> tex;
  // The next free place and the height of the tallest picture in the current row.
  int x = 0, y = 0, rowH = 0;
  Sheet(const char* r, const char* f, int w, int h) : res(r), file(f), tex(Texture::Create(uint32_t(w), uint32_t(h), 0)) {}
  // Hands out a box and moves on, leaving one free pixel between neighbours. On the 913-wide card
  // sheet the eleventh card starts at 830 and ends at 912; the twelfth no longer fits and opens a
  // row at y 107. ox and oy are set on success alone, so callers must test the result before
  // drawing.
  bool Place(int w, int h, int& ox, int& oy) {
    if (x + w > int(tex->Width())) {
      x = 0;
      y += rowH + 1;
      rowH = 0;
    }
    // Checked after the row break, since that is what moves y down.
    if (y + h > int(tex->Height())) return Fail("sheet %s is full", res.c_str());
    ox = x;
    oy = y;
    x += w + 1;
    rowH = std::max(rowH, h);
    return true;
  }
  // Writes the texture as it stands, so it must come after the last drawing on the sheet.
  bool Save(Output& out) {
    return SavePngFile(tex.get(), out.StagePath(file).c_str()) || Fail("cannot write %s", file.c_str());
  }
};

// w and h are the size of the whole animation, and the callers here cut every frame to that size.
bool WriteAnim(Output& out, const char* file, int w, int h, const std::vector<AnimFrame>& frames) {
  return out.Write(file, PackAnimation(uint32_t(w), uint32_t(h), false, frames));
}

// A panel: a vertical gradient with a double bevel and rounded look.
void Panel(Texture* t, int x, int y, int w, int h, uint32_t top, uint32_t bottom, uint32_t light, uint32_t dark) {
  // The gradient comes first because the two bevels are drawn over its outermost two rings of
  // pixels.
  FillGradient(t, x, y, w, h, top, bottom);
  Bevel(t, x, y, w, h, light, dark);
  Bevel(t, x + 1, y + 1, w - 2, h - 2, light, dark);
}

// A sign: a coloured plate with a caption.
bool Sign(Texture* t, int x, int y, int w, int h, uint32_t fill, const char* text, int size, uint32_t ink) {
  // The dark plate shows as a two-pixel border around the fill. The caption is centred on the
  // whole plate.
  FillShape(t, x, y, w, h, 0xFF3A2208, [w, h](double u, double v) { return InRoundRect(u * w, v * h, w, h, 5); });
  FillShape(t, x + 2, y + 2, w - 4, h - 4, fill,
            [w, h](double u, double v) { return InRoundRect(u * (w - 4), v * (h - 4), w - 4, h - 4, 4); });
  return DrawCentredText(t, x, y, w, h, text, size, ink);
}

// ---- the "game.buttons" atlas: every picture at the place the table cuts it from --------------
bool DrawAtlas(Texture* t) {
  // Places here are written out by hand instead of coming from a Sheet, and no animation records
  // them. Moving a picture therefore also means changing whatever cuts it out.
  t->Fill(0);
  Panel(t, 267, 375, 75, 21, 0xFF8A5A1A, 0xFF4A2A08, 0xFFE0B060, 0xFF2A1404);   // logo
  if (!DrawCentredText(t, 267, 375, 75, 21, "吼牌游戏", 12, 0xFFFFF0C0)) return false;
  Panel(t, 267, 397, 259, 150, 0xFF2E5E8E, 0xFF173452, 0xFF9CC4EA, 0xFF0A1A2A);   // dialog back
  // Two pixels in from the panel's sides and top, so the double bevel stays visible.
  t->FillRect(269, 399, 255, 22, 0xFF1E4870);
  if (!Sign(t, 1, 550, 65, 25, 0xFFE8E0C8, "不出", 16, 0xFF303030)) return false;   // pass sign
  if (!Sign(t, 304, 91, 85, 26, 0xFFFFD24A, "托管中", 16, 0xFF402000)) return false;   // trustee sign
  // Number panel: "分" and the score's three digits (x 44..86), "张" and the card count's two (x 147..175).
  Panel(t, 255, 326, 176, 24, 0xFF3A2A1A, 0xFF1E140A, 0xFF806040, 0xFF0A0604);
  // Three digits of 14 pixels fill x 44 to 86; the dark well runs from 42 to 88, two pixels more
  // on each side. Its height of 19 is that of the digits in gamenumber.ani.
  t->FillRect(255 + 42, 326 + 3, 46, 19, 0xFF140C04);
  t->FillRect(255 + 145, 326 + 3, 29, 19, 0xFF140C04);
  if (!DrawCentredText(t, 255 + 4, 326, 36, 24, "分", 12, 0xFFC0A070)) return false;
  if (!DrawCentredText(t, 255 + 112, 326, 32, 24, "张", 12, 0xFFC0A070)) return false;
  FillShape(t, 395, 58, 28, 29, 0xFFD02020, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });   // banker
  if (!DrawCentredText(t, 395, 58, 28, 29, "庄", 16, 0xFFFFF0A0)) return false;
  if (!Sign(t, 429, 32, 41, 53, 0xFFFFE070, "朋友", 12, 0xFF8A2000)) return false;   // partner
  // Drawn after the plate so that it lies on top of it.
  FillShape(t, 439, 36, 20, 18, 0xFFE07020, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
  // The two marks are 60 pixels apart, at x 313 and 373, the first in gold and the second in
  // silver.
  for (int i = 0; i < 2; ++i) {   // first and second out
    int x = 313 + 60 * i;
    FillShape(t, x, 626, 49, 42, i ? 0xFFB0B0C0 : 0xFFE8B828, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
    if (!DrawCentredText(t, x, 626, 49, 42, i ? "2游" : "1游", 16, 0xFF402000)) return false;
  }
  Panel(t, 296, 129, 242, 108, 0xFFF4E8C8, 0xFFD8C8A0, 0xFFFFFFFF, 0xFF806040);   // history back
  // The line stops four pixels short of the panel on both sides: 300 to 534 inside 296 to 538.
  t->FillRect(300, 150, 234, 1, 0xFF806040);
  return true;
}

// ---- the buttons' four looks --------------------------------------------------------------------
struct ButtonSpec {
  // Also the animation's file name: "buttonok" is written to ani/game/buttonok.ani.
  const char* name;
  const char* caption;
  // The size of one look; the strip on the sheet is four times as wide.
  int w, h;
  uint32_t colour;
};

// The order decides where the strips land on the sheet. Each animation records its own position,
// so entries can change places. Heights from 30 up get the larger caption.
const ButtonSpec kButtons[] = {
    {"buttonstart", "开始", 90, 34, 0xFF2E8B3A},  {"buttonout", "出牌", 80, 32, 0xFFD0762A},
    {"buttonhint", "提示", 80, 32, 0xFF2A78C0},   {"buttonpass", "不出", 80, 32, 0xFF8A8A8A},
    {"buttonhou", "吼牌", 80, 32, 0xFFC8302A},    {"buttonhou2", "不吼", 80, 32, 0xFF7A7A7A},
    {"buttontrim", "理牌", 64, 24, 0xFF6A5AA0},   {"buttonsort", "排序", 64, 24, 0xFF6A5AA0},
    {"buttonsee", "看牌", 64, 24, 0xFF6A5AA0},    {"buttontg", "托管", 64, 24, 0xFF6A5AA0},
    {"buttontg2", "取消托管", 84, 24, 0xFFB05A20}, {"buttonlast", "上一手", 64, 24, 0xFF6A5AA0},
    {"buttonvideo", "视频", 40, 20, 0xFF3A6A9A},  {"buttonvideo2", "关闭", 40, 20, 0xFF6A6A6A},
    {"buttonhistoryopen", "战绩", 50, 22, 0xFF8A6A2A}, {"buttonhistoryclose", "收起", 50, 22, 0xFF8A6A2A},
    {"buttonok", "确定", 70, 26, 0xFF2E7AB0},     {"buttoncancel", "取消", 70, 26, 0xFF8A8A8A},
};

// Adds delta to each colour channel, held to 0..255, and keeps alpha. Shade(0xFF8A8A8A, 50) gives
// 0xFFBCBCBC. A clamped channel cannot spill into its neighbour.
uint32_t Shade(uint32_t c, int delta) {
  uint32_t out = c & 0xFF000000;
  for (int s = 0; s < 24; s += 8) out |= uint32_t(std::clamp(int((c >> s) & 0xFF) + delta, 0, 255)) << s;
  return out;
}

// Draws the plain, lighter, darker and grey looks side by side without a gap. MakeTablePictures
// cuts the frames at the same step of b.w, so the order here is the order of the frames.
bool DrawButtonLooks(Texture* t, int x, int y, const ButtonSpec& b) {
  for (int look = 0; look < 4; ++look) {
    int bx = x + look * b.w;
    uint32_t base = look == 3 ? 0xFF8C8C8C : b.colour;
    // The lift moves both halves together: the upper one is 50 above the base colour, 90 in look 1
    // and 20 in look 2; the lower one is at -30, 10 and -60.
    int lift = look == 1 ? 40 : look == 2 ? -30 : 0;
    uint32_t top = Shade(base, 50 + lift), bottom = Shade(base, -30 + lift);
    FillShape(t, bx, y, b.w, b.h, 0xFF201008, [&b](double u, double v) { return InRoundRect(u * b.w, v * b.h, b.w, b.h, 6); });
    // Goes row by row because the colour changes at half height. Each row is its own box one pixel
    // high, so v says nothing about the place in the button; the test uses the middle of the row
    // instead, 0.5 for row 1. The corners are therefore smoothed along x alone.
    for (int row = 1; row < b.h - 1; ++row) {
      uint32_t c = row < b.h / 2 ? top : bottom;
      FillShape(t, bx + 1, y + row, b.w - 2, 1, c, [&b, row](double u, double) {
        return InRoundRect(u * (b.w - 2), row - 1 + 0.5, b.w - 2, b.h - 2, 5);
      });
    }
    // In look 2 the caption moves one pixel right and down while the plate stays in place.
    int shift = look == 2 ? 1 : 0;
    if (!DrawCentredText(t, bx + shift, y + shift, b.w, b.h, b.caption, b.h >= 30 ? 16 : 12,
                         look == 3 ? 0xFFC8C8C8 : 0xFFFFFFFF))
      return false;
  }
  return true;
}

// ---- the seats' pictures: eight avatars, 0..3 men, 4..7 women --------------------------------------
void DrawAvatar(Texture* t, int x, int y, int i) {
  bool female = i >= 4;
  uint32_t back = female ? 0xFFF2C8D8 : 0xFFC8D8F2;
  // The upper shade goes from 20 down to -4 over the four pictures of each kind, so they differ in
  // background as well as in clothes.
  FillGradient(t, x, y, 114, 104, Shade(back, 20 - 8 * (i % 4)), Shade(back, -40));
  uint32_t cloth = female ? 0xFFC04070 : 0xFF3050A0;
  uint32_t cloths[4] = {cloth, Shade(cloth, 30), Shade(cloth, -30), 0xFF408050};
  // The circle's centre is on the lower side of the box, which ends at the picture's bottom (62 +
  // 42 = 104), so its upper half shows as shoulders. The head, hair and features follow in that
  // order, each over the last.
  FillShape(t, x + 17, y + 62, 80, 42, cloths[i % 4], [](double u, double v) { return InCircle(u, v, 0.5, 1.0, 0.95); });
  FillShape(t, x + 35, y + 14, 44, 50, 0xFFF4D0A8, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
  uint32_t hair = female ? 0xFF502010 : 0xFF201810;
  // The long hair is an ellipse with a window cut out below v 0.3, which leaves the face free
  // between two strands. The short hair uses a box half as high and shows the top of a circle
  // centred near its lower side.
  FillShape(t, x + 33, y + 10, 48, female ? 44 : 22, hair, [female](double u, double v) {
    return female ? (InCircle(u, v, 0.5, 0.4, 0.5) && !(v > 0.3 && u > 0.18 && u < 0.82)) : InCircle(u, v, 0.5, 0.9, 0.8);
  });
  // The eyes' centres are at x 50 and 64, evenly on both sides of the picture's middle at 57.
  FillShape(t, x + 47, y + 34, 6, 6, 0xFF202020, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
  FillShape(t, x + 61, y + 34, 6, 6, 0xFF202020, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
  FillShape(t, x + 50, y + 48, 14, 5, 0xFFB04040, [](double u, double v) { return InCircle(u, v, 0.5, 0.0, 1.0); });
}

// ---- sounds -------------------------------------------------------------------------------------------
std::vector<uint8_t> WavTone(const std::vector<std::pair<double, int>>& notes, double decay) {
  constexpr uint32_t kRate = 22050;
  std::vector<int16_t> s;
  for (auto [freq, ms] : notes) {
    // Whole samples, cut down: 90 ms gives 1984.
    size_t n = size_t(kRate) * size_t(ms) / 1000;
    for (size_t i = 0; i < n; ++i) {
      double tt = double(i) / kRate;
      // The rise to full strength takes 1/1500 s, about 15 samples, so a note does not start with
      // a crack. With decay 8 it is down to about 28% after 160 ms.
      double env = std::min(1.0, tt * 1500.0) * std::exp(-tt * decay);
      s.push_back(int16_t(11000.0 * env * std::sin(2.0 * M_PI * freq * tt)));
    }
  }
  std::vector<uint8_t> b;
  // Writes the lowest byte first, as WAV files need, whatever the machine's own order.
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&b](const char* x) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(x[i]));
  };
  // Two bytes a sample. The 36 added below is what follows the RIFF size besides the samples: 4
  // for WAVE, 24 for the format chunk and 8 for the data chunk's head.
  uint32_t data = uint32_t(s.size() * 2);
  tag("RIFF"); put(36 + data, 4); tag("WAVE"); tag("fmt "); put(16, 4); put(1, 2); put(1, 2);
  put(kRate, 4); put(kRate * 2, 4); put(2, 2); put(16, 2); tag("data"); put(data, 4);
  for (int16_t v : s) put(uint16_t(v), 2);
  return b;
}

}  // namespace

// Declared early because the registration below names the function before its body. Nothing here
// calls it directly.
bool MakeTablePictures(Output& out);
static Generator registered("table", 20, MakeTablePictures);

// Stops at the first failure and answers false; files written before that stay. Each sheet is
// drawn in full before it is saved, while animations can be written earlier because they hold just
// positions.
bool MakeTablePictures(Output& out) {
  // Cards: 55 faces (frame id-1, the back last) in rows of 11.
  Sheet cards("game.cards", "img/game/cards.png", 11 * (kCardW + 1), 5 * (kCardH + 1));
  std::vector<AnimFrame> faces;
  for (int id = 1; id <= 55; ++id) {
    int x = 0, y = 0;
    // Place must run first, since it sets the x and y that the drawing takes; || keeps that order
    // and skips the drawing when the sheet is full.
    if (!cards.Place(kCardW, kCardH, x, y) || !DrawCardFace(cards.tex.get(), x, y, id)) return false;
    faces.push_back(MakeAnimFrame("game.cards", x, y, kCardW, kCardH));
  }
  // Three rows of 18 hold exactly the 54 cards. The +1 in each direction is the free pixel that
  // Place adds.
  Sheet small("game.smallcards", "img/game/smallcards.png", 18 * (kSmallW + 1), 3 * (kSmallH + 1));
  std::vector<AnimFrame> smalls;
  for (int id = 1; id <= 54; ++id) {
    int x = 0, y = 0;
    if (!small.Place(kSmallW, kSmallH, x, y) || !DrawSmallCard(small.tex.get(), x, y, id)) return false;
    smalls.push_back(MakeAnimFrame("game.smallcards", x, y, kSmallW, kSmallH));
  }
  if (!cards.Save(out) || !small.Save(out)) return false;
  if (!WriteAnim(out, "ani/game/cardface.ani", kCardW, kCardH, faces) ||
      !WriteAnim(out, "ani/game/s_card.ani", kSmallW, kSmallH, smalls))
    return false;

  // Must cover the places fixed in DrawAtlas, which reach 538 to the right and 668 down.
  std::unique_ptr<Texture> atlas(Texture::Create(640, 680, 0));
  if (!DrawAtlas(atlas.get())) return false;
  if (!SavePngFile(atlas.get(), out.StagePath("img/game/buttons.png").c_str())) return Fail("cannot write buttons.png");

  // Buttons, digits, signs, panels and the seats' pictures on two sheets of
  // the same size (the buttons, digits and seats on the first), so that
  // neither takes much longer to decode than the others at the start.
  Sheet ui("game.ui", "img/game/ui.png", 1024, 512), ui2("game.ui2", "img/game/ui2.png", 1024, 512);
  // cur and t must always name the same sheet. The lambdas below hold them by reference, so they
  // draw on whichever is current.
  Sheet* cur = &ui;
  Texture* t = ui.tex.get();
  // Answers true so that it can stand in the && chain below. Pictures before it go to the first
  // sheet, those after it to the second.
  auto nextSheet = [&] {
    cur = &ui2;
    t = ui2.tex.get();
    return true;
  };
  for (const ButtonSpec& b : kButtons) {
    int x = 0, y = 0;
    // The four looks are placed as one wide picture, which keeps them in one row and lets the
    // frames step by b.w.
    if (!cur->Place(b.w * 4, b.h, x, y) || !DrawButtonLooks(t, x, y, b)) return false;
    std::vector<AnimFrame> looks;
    for (int i = 0; i < 4; ++i) looks.push_back(MakeAnimFrame(cur->res.c_str(), x + i * b.w, y, b.w, b.h));
    if (!WriteAnim(out, ("ani/game/" + std::string(b.name) + ".ani").c_str(), b.w, b.h, looks)) return false;
  }
  // Digits: the clock's (18 x 26) and the number panel's (14 x 19).
  struct DigitSet { const char* file; int w, h, size; uint32_t ink; } digitSets[2] = {
      {"ani/game/clocknumber.ani", 18, 26, 24, 0xFFFF3020}, {"ani/game/gamenumber.ani", 14, 19, 16, 0xFFFFE080}};
  for (const DigitSet& d : digitSets) {
    // The frame number is the digit.
    std::vector<AnimFrame> frames;
    for (int i = 0; i < 10; ++i) {
      int x = 0, y = 0;
      char text[2] = {char('0' + i), 0};
      if (!cur->Place(d.w, d.h, x, y) || !DrawCentredText(t, x, y, d.w, d.h, text, d.size, d.ink)) return false;
      frames.push_back(MakeAnimFrame(cur->res.c_str(), x, y, d.w, d.h));
    }
    if (!WriteAnim(out, d.file, d.w, d.h, frames)) return false;
  }
  // Places one picture, draws it and writes an animation with a single frame. draw gets the corner
  // of the reserved box and must stay inside it, since the neighbours are one pixel away.
  auto single = [&](const char* file, int w, int h, const std::function<bool(int, int)>& draw) {
    int x = 0, y = 0;
    if (!cur->Place(w, h, x, y) || !draw(x, y)) return false;
    return WriteAnim(out, file, w, h, {MakeAnimFrame(cur->res.c_str(), x, y, w, h)});
  };
  // Like single, but for n pictures, with the frame number handed to draw. They may break over two
  // rows, so each frame keeps its own position. sleep goes to every frame: 6 for the alarm, 0 for
  // the other strips.
  auto frames = [&](const char* file, int w, int h, int n, int sleep, const std::function<bool(int, int, int)>& draw) {
    std::vector<AnimFrame> fs;
    for (int i = 0; i < n; ++i) {
      int x = 0, y = 0;
      if (!cur->Place(w, h, x, y) || !draw(x, y, i)) return false;
      fs.push_back(MakeAnimFrame(cur->res.c_str(), x, y, w, h));
      fs.back().sleep = sleep;
    }
    return WriteAnim(out, file, w, h, fs);
  };
  // The game information's three backgrounds (the points stake, the silver stake, the partner card),
  // each as large as the animation says, since the panel's pictures all take that one size and are
  // stacked one pixel apart. The panel's layouts put the numbers at x 120 and the small card (23 x 31)
  // at y 52 under two stacked backgrounds: 2 h + 1 >= 52 + 31 gives a height of 41.
  auto GameInfoBacks = [&]() {
    static const char* const kLabels[3] = {"积分底注", "银两底注", "朋友牌"};
    constexpr int kW = 200, kH = 41;
    std::vector<AnimFrame> fs;
    for (int i = 0; i < 3; ++i) {
      int x = 0, y = 0;
      if (!cur->Place(kW, kH, x, y)) return false;
      Panel(t, x, y, kW, kH, 0xFF5A3A1A, 0xFF2A1A08, 0xFFC09060, 0xFF100800);
      // The dark field runs from x 112 to 192: clear of the label, which ends at 106, and under
      // the numbers at 120.
      t->FillRect(x + 112, y + 3, 80, kH - 6, 0xFF1E1206);
      if (!DrawCentredText(t, x + 6, y, 100, kH, kLabels[i], 12, 0xFFFFE0A0)) return false;
      fs.push_back(MakeAnimFrame(cur->res.c_str(), x, y, kW, kH));
    }
    return WriteAnim(out, "ani/game/gameinfo.ani", kW, kH, fs);
  };
  // The && chain fixes both the order on the sheets and the sheet each picture lands on, and the
  // first failure ends it. Moving a line across nextSheet changes which sheet must have room for
  // it.
  bool ok =
      frames("ani/game/sex.ani", 114, 104, 8, 0, [&](int x, int y, int i) { DrawAvatar(t, x, y, i); return true; }) &&
      single("ani/game/clockbox.ani", 59, 60, [&](int x, int y) {
        FillShape(t, x, y, 59, 60, 0xFF402010, [](double u, double v) { return InCircle(u, v, 0.5, 0.53, 0.47); });
        FillShape(t, x + 3, y + 4, 53, 53, 0xFFFFF4D8, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
        // The test accepts every point, so this fills a plain rectangle, centred on the box: 22 to
        // 37 of 59.
        FillShape(t, x + 22, y, 15, 8, 0xFF402010, [](double u, double v) { return true; });
        return true;
      }) &&
      frames("ani/game/alarmAni.ani", 78, 55, 2, 6, [&](int x, int y, int i) {
        // The two frames differ in the lamp's colour, red then yellow, so playing them makes it
        // flash.
        FillShape(t, x + 19, y + 4, 40, 40, i ? 0xFFFFD020 : 0xFFFF2020, [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
        t->FillRect(x + 24, y + 44, 30, 8, 0xFF404040);
        return DrawCentredText(t, x, y + 4, 78, 40, "!", 24, 0xFFFFFFFF);
      }) &&
      single("ani/game/startsign.ani", 60, 30, [&](int x, int y) { return Sign(t, x, y, 60, 30, 0xFF80E080, "准备", 16, 0xFF104010); }) &&
      frames("ani/game/houpaisign.ani", 56, 30, 2, 0, [&](int x, int y, int i) {
        // Frame 0 is the call and frame 1 the refusal.
        return Sign(t, x, y, 56, 30, i ? 0xFFC8C8C8 : 0xFFFF6040, i ? "不吼" : "吼!", 16, 0xFF301000);
      }) &&
      nextSheet() && GameInfoBacks() &&
      single("ani/game/hintback.ani", 320, 60, [&](int x, int y) { Panel(t, x, y, 320, 60, 0xFF202020, 0xFF101010, 0xFFEE9B0F, 0xFF6A4000); return true; }) &&
      single("ani/game/hintback2.ani", 320, 60, [&](int x, int y) { Panel(t, x, y, 320, 60, 0xFF301010, 0xFF180808, 0xFFEE9B0F, 0xFF6A4000); return true; }) &&
      single("ani/game/giftback.ani", 360, 270, [&](int x, int y) {
        Panel(t, x, y, 360, 270, 0xFFFFF0D0, 0xFFF0D8A0, 0xFFFFFFFF, 0xFFA07030);
        return DrawCentredText(t, x, y + 10, 360, 30, "奖  状", 24, 0xFFC00000);
      }) &&
      frames("ani/game/checkbutton.ani", 16, 16, 2, 0, [&](int x, int y, int i) {
        t->FillRect(x, y, 16, 16, 0xFF303030);
        // Frame 0 is pale and frame 1 coloured; the next strip keeps the same order.
        t->FillRect(x + 2, y + 2, 12, 12, i ? 0xFF30C030 : 0xFFF0F0F0);
        return true;
      }) &&
      frames("ani/game/dlgpushbutton.ani", 16, 16, 2, 0, [&](int x, int y, int i) {
        t->FillRect(x, y, 16, 16, 0xFF303030);
        t->FillRect(x + 2, y + 2, 12, 12, i ? 0xFF2A78C0 : 0xFFF0F0F0);
        return true;
      }) &&
      frames("ani/game/endsign.ani", 120, 50, 2, 0, [&](int x, int y, int i) {
        // Frame 0 is the loss and frame 1 the win.
        return Sign(t, x, y, 120, 50, i ? 0xFFFFD040 : 0xFFB0B0B0, i ? "胜利" : "失败", 24, 0xFF401000);
      });
  // Both sheets are saved here, after the last picture, because either save writes the pixels as
  // they are at that moment.
  if (!ok || !ui.Save(out) || !ui2.Save(out)) return false;

  // The end panel: the panel picture at (0, 0), its two headings at the right.
  std::unique_ptr<Texture> end(Texture::Create(620, 250, 0));
  // The end sign stands half above the panel's top middle (x 205..325, y up to 25): the title goes to
  // the left, clear of it and of the bonus line at y 47; the factor at (400, 75) gets its label.
  Panel(end.get(), 0, 0, 530, 248, 0xFF3A2A18, 0xFF1A120A, 0xFFE0B060, 0xFF000000);
  if (!DrawCentredText(end.get(), 14, 8, 140, 30, "本局结算", 24, 0xFFFFE0A0) ||
      !DrawCentredText(end.get(), 330, 70, 66, 22, "倍数：", 12, 0xFFFFE0A0))
    return false;
  end->FillRect(10, 125, 510, 1, 0xFF806040);
  // The headings lie right of the 530-pixel panel, at 531 and 571, so the animation's frame below
  // leaves them out.
  end->FillRect(531, 221, 39, 22, 0xFF5A3A1A);
  end->FillRect(571, 221, 39, 22, 0xFF5A3A1A);
  if (!DrawCentredText(end.get(), 531, 221, 39, 22, "银两", 12, 0xFFFFFFFF) ||
      !DrawCentredText(end.get(), 571, 221, 39, 22, "得分", 12, 0xFFFFFFFF))
    return false;
  if (!SavePngFile(end.get(), out.StagePath("img/game/endpanel.png").c_str())) return Fail("cannot write endpanel.png");
  if (!WriteAnim(out, "ani/game/endpanel.ani", 530, 248, {MakeAnimFrame("game.endpanel", 0, 0, 530, 248)})) return false;

  // The video frame: a wooden frame around a dark inner picture.
  std::unique_ptr<Texture> video(Texture::Create(136, 160, 0));
  Panel(video.get(), 5, 1, 126, 156, 0xFF8A5A2A, 0xFF5A3414, 0xFFE0B070, 0xFF2A1404);
  // The inner field has the size of a seat picture, 114 x 104, and sits six pixels in from both
  // sides of the frame.
  video->FillRect(11, 8, 114, 104, 0xFF101418);
  if (!SavePngFile(video.get(), out.StagePath("img/game/video.png").c_str())) return Fail("cannot write video.png");

  // Effect pictures: plane, rocket, jiefeng banner, the bomb chain picture and the play-once effects.
  struct Effect { const char* file; int w, h; uint32_t fill; const char* text; } effects[] = {
      {"img/game/airplane.png", 491, 121, 0xFF6090D0, "飞机"},  {"img/game/rocket.png", 135, 550, 0xFFD04020, "火箭"},
      {"img/game/jiefeng.png", 486, 100, 0xFF40A060, "接风"},   {"img/game/bomb_0.png", 420, 294, 0xFF806040, "连炸"},
      {"img/game/effects.png", 600, 200, 0, ""},
  };
  for (const Effect& e : effects) {
    std::unique_ptr<Texture> p(Texture::Create(uint32_t(e.w), uint32_t(e.h), 0));
    // A fill of 0 marks the entry that holds several pictures instead of one captioned plate.
    if (e.fill) {
      FillShape(p.get(), 0, 0, e.w, e.h, e.fill, [&e](double u, double v) { return InRoundRect(u * e.w, v * e.h, e.w, e.h, 20); });
      if (!DrawCentredText(p.get(), 0, 0, e.w, e.h, e.text, 24, 0xFFFFFFFF)) return false;
    } else {   // five play-once pictures of 120 x 100 and a knife
      const char* names[5] = {"明鸡", "510K", "河马", "炸弹", "滚刀"};
      for (int i = 0; i < 5; ++i) {
        // Each step takes 0x20 from red and green: 0xE0A020 for the first down to 0x602020 for the
        // fifth, with no borrow between channels. The ellipse is 118 wide in a cell of 120, so
        // neighbours stay apart.
        FillShape(p.get(), i * 120, 0, 118, 100, 0xFFE0A020 - uint32_t(i) * 0x202000,
                  [](double u, double v) { return InCircle(u, v, 0.5, 0.5, 0.5); });
        if (!DrawCentredText(p.get(), i * 120, 0, 118, 100, names[i], 24, 0xFFFFFFFF)) return false;
      }
    }
    if (!SavePngFile(p.get(), out.StagePath(e.file).c_str())) return Fail("cannot write %s", e.file);
  }
  const char* once[7] = {"ani/game/chick.ani", "ani/game/510k.ani", "ani/game/hema.ani", "ani/game/bomb.ani",
                         "ani/game/bomb2.ani", "ani/game/dao.ani", "ani/game/yaobai_bomb.ani"};
  // The picture each animation uses, counted from the left of the effects sheet. Three animations
  // share cell 3, the bomb.
  const int cell[7] = {0, 1, 2, 3, 3, 4, 3};
  for (int i = 0; i < 7; ++i) {
    std::vector<AnimFrame> fs;
    // The same picture four times, fading: alpha 255, 215, 175 and 135.
    for (int k = 0; k < 4; ++k) {
      fs.push_back(MakeAnimFrame("game.effects", cell[i] * 120, 0, 120, 100));
      fs.back().alpha = uint8_t(255 - k * 40);
      fs.back().sleep = 6;
    }
    if (!WriteAnim(out, once[i], 120, 100, fs)) return false;
  }

  // Sounds: the round's start, a click for every choice, the clock's tick and the countdown.
  if (!out.Write("snd/game/start.wav", WavTone({{523, 90}, {659, 90}, {784, 160}}, 8.0)) ||
      !out.Write("snd/game/select.wav", WavTone({{1500, 30}}, 120.0)) ||
      !out.Write("snd/game/clock.wav", WavTone({{1000, 40}}, 90.0)) ||
      // The lost round: three falling notes.
      !out.Write("snd/game/lost.wav", WavTone({{392, 180}, {330, 180}, {262, 420}}, 3.0)))
    return false;
  // Six files, count0 to count5, with the pitch rising by 80 Hz from 440 to 840.
  for (int i = 0; i <= 5; ++i)
    if (!out.Write("snd/game/count" + std::to_string(i) + ".wav", WavTone({{440.0 + 80 * i, 120}}, 20.0))) return false;
  return true;
}

}  // namespace mkassets
