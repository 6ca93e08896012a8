// The room's pictures and data files: the frame's skin (fills, title strip,
// the player list's frame), the nine-part panels, the window and chat
// buttons, the scroll bars and list headers, the quick-phrase sounds, and
// the room's text files (titles, phrases, the chat page, the word list)
// copied from assets/ into the program folder.
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/image_io.h"
#include "engine/resources/animation.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace mkassets {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSheet = "frame.room";

// Packs pictures in rows, left to right, on one clear sheet: x and y are the next free corner,
// rowH the tallest picture in the current row. Gaps are never filled later, so the order of calls
// fixes each position.
struct Sheet {
  std::unique_ptr<Texture> tex{Texture::Create(1024, 512, 0)};
  int x = 0, y = 0, rowH = 0;
  bool Place(int w, int h, int& ox, int& oy) {
    // Starts a new row below the tallest picture. In the calls below, playerlistcenter arrives at
    // x = 840, and 840 + 219 passes 1024, so it goes to x = 0, y = 65, under the 64-high
    // chatinput.
    if (x + w > int(tex->Width())) {
      x = 0;
      y += rowH + 1;
      rowH = 0;
    }
    // Only the height is checked here: w must not exceed the sheet's width, since a new row can't
    // make room for it.
    if (y + h > int(tex->Height())) return Fail("the room sheet is full");
    ox = x;
    oy = y;
    x += w + 1;
    rowH = std::max(rowH, h);
    return true;
  }
};

using Draw = std::function<void(Texture*, int x, int y, int w, int h, int frame)>;

// An animation of `frames` pictures of w x h each, drawn side by side on the sheet.
bool Anim(Output& out, Sheet& s, const char* name, int w, int h, int frames, const Draw& draw) {
  std::vector<AnimFrame> list;
  for (int i = 0; i < frames; ++i) {
    int x = 0, y = 0;
    // Frames of one animation may fall on different rows, so each records its own rectangle.
    if (!s.Place(w, h, x, y)) return false;
    draw(s.tex.get(), x, y, w, h, i);
    list.push_back(MakeAnimFrame(kSheet, x, y, w, h));
  }
  return out.Write(std::string("ani/room/") + name + ".ani", PackAnimation(uint32_t(w), uint32_t(h), false, list));
}

// A nine-part panel: corners and edges of a bevelled border, a flat centre.
bool Panel9(Output& out, Sheet& s, const char* name, int side, uint32_t fill, uint32_t light, uint32_t dark) {
  return Anim(out, s, name, side, side, 9, [=](Texture* t, int x, int y, int w, int h, int i) {
    t->FillRect(x, y, w, h, fill);
    // Frames run row by row: 2 is the top right corner, 4 the plain centre, 5 the right edge.
    // Columns are painted after rows, so in frame 2 the dark strip covers the end of the light
    // one.
    int col = i % 3, row = i / 3;
    if (row == 0) t->FillRect(x, y, w, 2, light);
    if (row == 2) t->FillRect(x, y + h - 2, w, 2, dark);
    if (col == 0) t->FillRect(x, y, 2, h, light);
    if (col == 2) t->FillRect(x + w - 2, y, 2, h, dark);
  });
}

// A button's four looks: normal, hover, pressed, disabled.
bool Button(Output& out, Sheet& s, const char* name, int w, int h, const char* label, uint32_t base) {
  return Anim(out, s, name, w, h, 4, [=](Texture* t, int x, int y, int bw, int bh, int i) {
    static const int shade[4] = {0, 40, -40, 0};
    // Shifts each channel by d, clamped to 0..255, and makes the result opaque: 0xFFB03020 gives
    // 0xFFD85848 for hover (+40) and 0xFF880800 for pressed (-40), where blue stops at 0.
    auto tone = [&](uint32_t c, int d) {
      auto ch = [&](int v) { return uint32_t(std::clamp(v + d, 0, 255)); };
      return 0xFF000000u | ch(int(c >> 16 & 255)) << 16 | ch(int(c >> 8 & 255)) << 8 | ch(int(c & 255));
    };
    uint32_t c = i == 3 ? 0xFF8A8A8A : tone(base, shade[i]);
    FillGradient(t, x, y, bw, bh, tone(c, 30), tone(c, -30));
    // Pressed swaps the light and dark edges, and the label moves one pixel right and down with
    // it, so the button looks sunken.
    Bevel(t, x, y, bw, bh, i == 2 ? 0xFF303030 : 0xFFF0F0F0, i == 2 ? 0xFFF0F0F0 : 0xFF303030);
    // The text height leaves room for the border on low buttons: 12 on a 16-high one, 14 on a
    // 19-high one.
    DrawCentredText(t, x + (i == 2), y + (i == 2), bw, bh, label, std::min(14, bh - 4),
                    i == 3 ? 0xFFC8C8C8 : 0xFFFFFFFF);
  });
}

// A scroll bar's 13 frames: the back arrow's looks, the thumb's, the forward arrow's, the track.
bool ScrollBar(Output& out, Sheet& s, const char* name, bool vertical) {
  return Anim(out, s, name, 14, 14, 13, [=](Texture* t, int x, int y, int w, int h, int i) {
    if (i == 12) {
      t->FillRect(x, y, w, h, 0xFFE8DCC0);
      return;
    }
    // Frames 0 to 11 are three parts of four looks each: frame 6 is part 1, look 2, the pressed
    // thumb.
    int part = i / 4, look = i % 4;
    uint32_t face = look == 3 ? 0xFFB0B0B0 : look == 1 ? 0xFFE0A040 : look == 2 ? 0xFFA06010 : 0xFFC88428;
    FillGradient(t, x, y, w, h, face, 0xFF7A4A10);
    Bevel(t, x, y, w, h, 0xFFFFE8B0, 0xFF503008);
    if (part == 1) return;
    // An arrow: a small triangle pointing back (up/left) or forward (down/right).
    for (int k = 0; k < 4; ++k) {
      // Each step draws one line across the arrow's direction: lengths 1, 3, 5, 7 widen from the
      // tip of a back arrow, 7, 5, 3, 1 narrow to the tip of a forward one. Odd lengths keep both
      // centred on pixel 7.
      int len = part == 0 ? 1 + 2 * k : 7 - 2 * k;
      if (vertical) t->FillRect(x + 7 - len / 2, y + 5 + k, len, 1, 0xFF301800);
      else t->FillRect(x + 5 + k, y + 7 - len / 2, 1, len, 0xFF301800);
    }
  });
}

// Builds a whole WAV file in memory: a 44-byte header, then 16-bit mono samples of a sine gliding
// from freq towards freq + bend. 260 ms make 5733 samples, 11466 bytes of sound.
std::string Tone(double freq, int ms, double bend) {
  constexpr uint32_t rate = 22050;
  size_t n = size_t(rate) * size_t(ms) / 1000;
  std::string b;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char(v >> (8 * i)));
  };
  b += "RIFF";
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
  // data chunk's head, then the samples.
  put(uint32_t(36 + n * 2), 4);
  b += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  b += "data";
  put(uint32_t(n * 2), 4);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / double(n);
    // Adding up the phase sample by sample keeps the wave unbroken while its pitch moves;
    // multiplying the current pitch by the elapsed time would make the glide go twice as far.
    phase += 2 * M_PI * (freq + bend * t) / rate;
    // Rises over the first twentieth, 13 ms of 260, then falls in a straight line to nothing, so
    // the tone neither starts nor ends with a click.
    double env = std::min(1.0, t * 20) * (1 - t);
    // The peak of 9000 stays well inside the 16-bit range, and the casts keep a negative sample's
    // two's complement bits.
    put(uint32_t(uint16_t(int16_t(std::sin(phase) * 9000 * env))), 2);
  }
  return b;
}

// Bypasses StagePath, so the name isn't added to out.files and the file stays out of the pack.
bool WriteLoose(Output& out, const std::string& name, const std::string& bytes) {
  fs::path p = fs::path(out.program) / name;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return f.good() || Fail("cannot write %s", p.c_str());
}

// The same relative path serves under assets and under the program folder, and the bytes pass
// unchanged. An empty source gives an empty copy; a missing one fails the generator.
bool CopyDataFile(Output& out, const char* relative) {
  fs::path src = fs::path(out.assets) / relative;
  std::ifstream f(src, std::ios::binary);
  if (!f) return Fail("cannot read %s", src.c_str());
  std::stringstream ss;
  ss << f.rdbuf();
  return WriteLoose(out, relative, ss.str());
}

}  // namespace

bool MakeRoom(Output& out);
static Generator registered("room", 25, MakeRoom);

bool MakeRoom(Output& out) {
  Sheet s;
  if (!s.tex) return Fail("out of memory");
  auto flat = [](uint32_t c) { return [c](Texture* t, int x, int y, int w, int h, int) { t->FillRect(x, y, w, h, c); }; };
  // The order of these calls is also the order on the sheet, so adding or resizing one moves those
  // after it. The .ani files are written in the same run as the sheet, so their rectangles follow.
  bool ok =
      Anim(out, s, "backfill", 8, 8, 1, flat(0xFF2A2418)) &&
      Anim(out, s, "alphafill", 8, 8, 1, flat(0x00000000)) &&
      Anim(out, s, "centerlogo", 220, 60, 1,
           [](Texture* t, int x, int y, int w, int h, int) {
             t->FillRect(x, y, w, h, 0x00000000);
             DrawCentredText(t, x, y, w, h, "四人牌桌", 32, 0x60FFFFFF);
           }) &&
      Anim(out, s, "chatinput", 219, 64, 1,
           [](Texture* t, int x, int y, int w, int h, int) {
             FillGradient(t, x, y, w, h, 0xFF6A5434, 0xFF3A2C18);
             // The bevel's rectangle is this field grown by one pixel on each side: 152 x 18 at
             // (22, 32) becomes 154 x 20 at (21, 31).
             t->FillRect(x + 22, y + 32, 152, 18, 0xFFFFFFFF);
             Bevel(t, x + 21, y + 31, 154, 20, 0xFF2A2010, 0xFFE0D0B0);
           }) &&
      Anim(out, s, "titleleft", 110, 25, 1,
           [](Texture* t, int x, int y, int w, int h, int) { FillGradient(t, x, y, w, h, 0xFF8A6A3A, 0xFF4A3418); }) &&
      Anim(out, s, "titlecenter", 8, 25, 1,
           [](Texture* t, int x, int y, int w, int h, int) { FillGradient(t, x, y, w, h, 0xFF7A5C30, 0xFF40301A); }) &&
      Anim(out, s, "titleright", 40, 25, 1,
           [](Texture* t, int x, int y, int w, int h, int) { FillGradient(t, x, y, w, h, 0xFF8A6A3A, 0xFF4A3418); }) &&
      Anim(out, s, "playerlisttop", 219, 8, 1,
           [](Texture* t, int x, int y, int w, int h, int) { FillGradient(t, x, y, w, h, 0xFF9A7A48, 0xFF6A5030); }) &&
      Anim(out, s, "playerlistcenter", 219, 8, 1, flat(0xFFF4ECD8)) &&
      Anim(out, s, "playerlistbottom", 219, 6, 1,
           [](Texture* t, int x, int y, int w, int h, int) { FillGradient(t, x, y, w, h, 0xFF6A5030, 0xFF9A7A48); }) &&
      Anim(out, s, "emotemoveback", 8, 14, 1, flat(0xFFFFD070)) &&
      Panel9(out, s, "frame9gong", 8, 0x00000000, 0xFFB08848, 0xFF3A2810) &&
      Panel9(out, s, "ad", 8, 0xFFF8F0DC, 0xFFB08848, 0xFF3A2810) &&
      Panel9(out, s, "chatview", 8, 0xFFFFF8E6, 0xFFB08848, 0xFF3A2810) &&
      Panel9(out, s, "emoteback", 8, 0xFFFFF4D8, 0xFFE0A040, 0xFF7A4A10) &&
      Button(out, s, "buttonclose", 22, 19, "X", 0xFFB03020) &&
      Button(out, s, "buttonrestore", 22, 19, "=", 0xFF806040) &&
      Button(out, s, "buttonmax", 22, 19, "+", 0xFF806040) &&
      Button(out, s, "buttonmin", 22, 19, "-", 0xFF806040) &&
      Button(out, s, "buttonsetup", 40, 19, "设置", 0xFF806040) &&
      Button(out, s, "buttonpay", 40, 19, "充值", 0xFF806040) &&
      Button(out, s, "buttonshop", 40, 19, "商城", 0xFF806040) &&
      Button(out, s, "buttonhelp", 40, 19, "帮助", 0xFF806040) &&
      Button(out, s, "buttonsendchat", 40, 20, "发送", 0xFFC07820) &&
      Button(out, s, "buttonemote", 40, 20, "表情", 0xFFC07820) &&
      Button(out, s, "emotefybutton", 90, 25, "方言", 0xFFC07820) &&
      Button(out, s, "emotenormalbutton", 90, 25, "普通话", 0xFFC07820) &&
      Button(out, s, "emoteupbutton", 30, 16, "上页", 0xFFC07820) &&
      Button(out, s, "emotedownbutton", 30, 16, "下页", 0xFFC07820) &&
      ScrollBar(out, s, "horzscroll", false) && ScrollBar(out, s, "vertscroll", true) &&
      Anim(out, s, "ListHeaderL", 6, 18, 9,
           [](Texture* t, int x, int y, int w, int h, int i) {
             // Nine frames as three groups of three: i / 3 picks the group, of which only the
             // middle one is brighter, and i % 3 the piece from left to right.
             FillGradient(t, x, y, w, h, i / 3 == 1 ? 0xFFF0C070 : 0xFFE0B060, 0xFF9A6A28);
             if (i % 3 == 0) t->FillRect(x, y, 1, h, 0xFF5A3A10);
             if (i % 3 == 2) t->FillRect(x + w - 1, y, 1, h, 0xFF5A3A10);
           }) &&
      Anim(out, s, "ListHeaderM", 6, 18, 9,
           [](Texture* t, int x, int y, int w, int h, int i) {
             FillGradient(t, x, y, w, h, i / 3 == 1 ? 0xFFF0C070 : 0xFFE0B060, 0xFF9A6A28);
             // No left line here or in ListHeaderR: the header before it ends in its own right
             // line, so a joint shows one line, not two.
             if (i % 3 == 2) t->FillRect(x + w - 1, y, 1, h, 0xFF5A3A10);
           }) &&
      Anim(out, s, "ListHeaderR", 6, 18, 9, [](Texture* t, int x, int y, int w, int h, int i) {
        FillGradient(t, x, y, w, h, i / 3 == 1 ? 0xFFF0C070 : 0xFFE0B060, 0xFF9A6A28);
        if (i % 3 == 2) t->FillRect(x + w - 1, y, 1, h, 0xFF5A3A10);
      });
  if (!ok) return false;
  // Saved only now, since each Anim above draws on this one sheet; an earlier save would lack the
  // later pictures.
  if (!SavePngFile(s.tex.get(), out.StagePath("img/room/room.png").c_str())) return Fail("cannot write room.png");

  // The quick phrases' sounds: short voiced tones of their own.
  struct Sound {
    const char* file;
    double freq, bend;
  } sounds[] = {{"snd/room/phrase_hurry.wav", 520, 260},
                {"snd/room/phrase_stay.wav", 440, -120},
                {"snd/room/phrase_good.wav", 660, 220},
                {"snd/room/phrase_sad.wav", 392, -160},
                {"snd/room/phrase_hello.wav", 587, 120}};
  for (const Sound& snd : sounds) {
    // The sign of bend sets the direction: 440 with -120 falls towards 320 Hz, 520 with 260 rises
    // towards 780.
    std::string wav = Tone(snd.freq, 260, snd.bend);
    // The sounds go through the stage into the pack, unlike the text files below, which stay
    // loose.
    if (!out.Write(snd.file, std::vector<uint8_t>(wav.begin(), wav.end()))) return false;
  }

  return CopyDataFile(out, "GameLevel.xml") && CopyDataFile(out, "Emote.xml") &&
         CopyDataFile(out, "ChatView.html") && CopyDataFile(out, "Data/minganci.txt");
}

}  // namespace mkassets
