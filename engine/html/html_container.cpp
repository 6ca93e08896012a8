/*
 * Serves the HTML layout library as its host: it makes and measures fonts, splits and draws text,
 * loads images and style sheets, and paints backgrounds, borders and list markers into a Texture
 * whose pointer travels as the library's drawing handle. Measuring and drawing both take their
 * text from Converted's cache and advance by the same measures, so words land where layout put
 * them. Font handles share faces from a counted table, and images are cached by resolved name.
 * Painting is held to the stack of clips that set_clip and del_clip push and pop.
 */
#include "engine/html/html_container.h"
#include "engine/html/html_elements.h"

#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/xfont.h"
#include "engine/resources/file_loader.h"

#include "platform/encoding.h"
#include "platform/glyphs.h"

#include <algorithm>
#include <cstring>

namespace {

// The master stylesheet: what every element looks like before a document's
// own styles. Pages are small and plain; no forms, frames or scripts.
const char kMasterCss[] = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header,
footer, nav, section, article, aside, main, figure, figcaption { display: block; }
head, script, style, title, meta, link, base, noscript, template, iframe, object,
embed, applet, input, select, textarea, button { display: none; }
html { color: #000000; }
body { margin: 8px; line-height: normal; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; vertical-align: inherit; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h4, h5, h6 { font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; }
h6 { font-size: .75em; margin: 1.67em 0; }
b, strong { font-weight: bold; }
i, cite, em, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
hr { border: 1px inset; margin: 0.5em auto; height: 0; }
ol, ul, dir, menu, dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
center { text-align: center; }
a[href] { color: #0000cc; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
br { display: block; }
[hidden] { display: none; }
)css";

// Packs the colour as 0xAARRGGBB: opaque red becomes 0xFFFF0000.
uint32_t Argb(litehtml::web_color c) {
  return (uint32_t(c.alpha) << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | uint32_t(c.blue);
}

// The handle must be a Texture pointer turned into a number; zero comes back as null, which the
// drawing methods check for.
Texture* Hdc(litehtml::uint_ptr hdc) { return reinterpret_cast<Texture*>(hdc); }

// One code point of a 0-terminated UTF-8 text, moving past it; a broken
// sequence counts as one byte.
char32_t NextCodePoint(const unsigned char*& p) {
  char32_t cp = 0xFFFD;
  // Counts the bytes before the terminator, four at most, so the decoder is never told of bytes
  // beyond the end of the text.
  size_t left = 0;
  while (left < 4 && p[left]) ++left;
  size_t len = plat::DecodeUtf8(p, left, &cp);
  // Moves on by at least one byte even when nothing was decoded; the loops over a text rely on
  // this to end.
  p += len ? len : 1;
  return len ? cp : 0xFFFD;
}

// Characters that take no room of their own: marks and format controls.
bool TakesNoRoom(char32_t c) {
  // Converted opens no separate run for these, so one that GBK lacks is simply left out instead of
  // being drawn as a glyph.
  return c == 0xAD || c == 0x34F || (c >= 0x300 && c <= 0x36F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF;
}

bool IsCjk(char32_t c) {
  // The ranges take in more than ideographs: CJK punctuation, kana, Hangul syllables and the
  // full-width forms are here too, so a line may also break after a full-width comma.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line, and that must not end one.
bool IsClosing(char32_t c) {
  static const char32_t k[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0xFF09, 0x300D,
                               0x300F, 0x3011, 0x300B, 0x3009, 0x201D, 0x2019, 0x2026, 0x00B7, 0xFF5E, 0x30FC};
  return std::find(std::begin(k), std::end(k), c) != std::end(k);
}
bool IsOpening(char32_t c) {
  static const char32_t k[] = {0xFF08, 0x300C, 0x300E, 0x3010, 0x300A, 0x3008, 0x201C, 0x2018};
  return std::find(std::begin(k), std::end(k), c) != std::end(k);
}

// The ideographic space 0x3000 is not among these; it falls in IsCjk's first range and is kept as
// part of a word.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

// A face at a size, shared by every document of the container: its glyphs
// are rendered once.
struct HtmlContainer::Face {
  XFont font;
  plat::GlyphMetrics metrics;
  // The number of Font objects that point here. create_font raises it and delete_font lowers it; a
  // face may be erased only at zero, as a Font holds a bare pointer to it.
  int users = 0;
};

// What the layout library holds: a shared face and the decoration asked for.
struct HtmlContainer::Font {
  // Not owned: the faces_ table owns it, through a pointer of its own, so the face stays put while
  // other entries come and go.
  Face* face = nullptr;
  unsigned decoration = 0;
};

HtmlContainer::HtmlContainer() {
  context_.load_master_stylesheet(kMasterCss);
  fixed_.parse_stylesheet("html { display: block !important; position: static !important; float: none !important }",
                          "", nullptr, nullptr);
  fixed_.sort_selectors();
  // The literal is in GBK, the form create_font puts into a LogFont unconverted; the library takes
  // its names in UTF-8.
  defaultFace_ = plat::GbkToUtf8("宋体");
}

HtmlContainer::~HtmlContainer() = default;

// Just stores the size, a negative one as 0. The library learns of it when it next calls
// get_client_rect or get_media_features, so it has to be set before a document is laid out.
void HtmlContainer::SetViewport(int width, int height) {
  viewW_ = std::max(0, width);
  viewH_ = std::max(0, height);
}

// Runs split_text on a container made for this one call, master sheet and all, so it is not cheap.
// Words are appended to what the list already holds, and every blank, be it a tab or a line end,
// is added as one " ".
void HtmlContainer::SplitWords(const char* utf8, std::vector<std::string>* words) {
  HtmlContainer c;
  c.split_text(utf8, [&](const char* w) { words->push_back(w); }, [&](const char*) { words->push_back(" "); });
}

// Gives the GBK form of a text from a cache keyed by the UTF-8. The reference may go stale at a
// later call, which can empty the cache, so a caller must be done with it before converting
// another text.
const HtmlContainer::Word& HtmlContainer::Converted(const char* utf8) {
  auto it = gbk_.find(utf8);
  if (it != gbk_.end()) return it->second;
  // The whole cache goes at once, and before the new entry is added, so the reference returned
  // below is not hit by it.
  if (gbk_.size() > 50000) gbk_.clear();
  bool ascii = true;
  // Pure ASCII reads the same in both encodings and needs neither conversion nor runs.
  for (const char* p = utf8; *p; ++p) ascii = ascii && uint8_t(*p) < 0x80;
  Word w;
  if (ascii) {
    w.gbk = utf8;
    return gbk_.emplace(utf8, std::move(w)).first->second;
  }
  w.gbk = plat::Utf8ToGbk(utf8);
  // The characters GBK has no form for (they would be left out) are drawn as they are.
  const unsigned char* start = reinterpret_cast<const unsigned char*>(utf8);
  // The first byte not yet put into a run; everything from here up to the current character has a
  // GBK form or takes no room.
  const unsigned char* gbkFrom = start;
  bool other = false;
  auto endGbkRun = [&](const unsigned char* at) {
    // An empty stretch adds no run, as at the start of the text or between two neighbouring
    // characters that GBK lacks.
    if (at > gbkFrom) w.runs.push_back(Run{plat::Utf8ToGbk(std::string(reinterpret_cast<const char*>(gbkFrom),
                                                                      size_t(at - gbkFrom))), {}});
  };
  for (const unsigned char* p = start; *p;) {
    const unsigned char* at = p;
    const char32_t c = NextCodePoint(p);
    // A character stays in the current GBK run if it is ASCII, broken, without room of its own, or
    // converts to something when tried alone.
    if (c < 0x80 || c == 0xFFFD || TakesNoRoom(c) ||
        !plat::Utf8ToGbk(std::string(reinterpret_cast<const char*>(at), size_t(p - at))).empty())
      continue;
    other = true;
    endGbkRun(at);
    // Neighbours that GBK lacks share one run. With x for such a character, "AxxB" becomes three
    // runs: "A" in GBK, "xx" as code points, "B" in GBK.
    if (w.runs.empty() || w.runs.back().other.empty()) w.runs.push_back(Run{});
    w.runs.back().other += c;
    gbkFrom = p;
  }
  if (other) {
    endGbkRun(start + std::strlen(utf8));
  } else {
    w.runs.clear();
  }
  return gbk_.emplace(utf8, std::move(w)).first->second;
}

// Without runs the whole text is GBK and measured in one go; otherwise the runs' widths are added
// up, the same measures by which draw_text moves from run to run.
int HtmlContainer::Width(const Word& w, XFont& font) {
  if (w.runs.empty()) return font.MeasureText(w.gbk.c_str()).cx;
  int width = 0;
  for (const Run& r : w.runs)
    width += r.other.empty() ? font.MeasureText(r.gbk.c_str()).cx : font.MeasureUnicode(r.other.c_str()).cx;
  return width;
}

// ---- fonts and text ------------------------------------------------------------
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
  // The first family of the list; the generic families are the two CJK faces.
  std::string family = faceName ? faceName : "";
  // Where there is no comma, find gives npos and the whole name is kept.
  family = family.substr(0, family.find(','));
  // Quotes go before the blanks are trimmed, so that blanks just inside the quotes are trimmed
  // too.
  family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return c == '"' || c == '\''; }), family.end());
  while (!family.empty() && family.front() == ' ') family.erase(family.begin());
  while (!family.empty() && family.back() == ' ') family.pop_back();
  std::string gbkFace = plat::Utf8ToGbk(family);
  if (family.empty() || family == "serif" || family == "monospace" || family == "cursive" || family == "fantasy")
    gbkFace = "宋体";
  else if (family == "sans-serif")
    gbkFace = "黑体";
  LogFont lf;
  // A size of 0 or less becomes 1, and nothing above 256 is asked of the font code.
  lf.height = std::clamp(size, 1, 256);
  lf.weight = weight;
  lf.italic = italic == litehtml::fontStyleItalic ? 1 : 0;
  std::strncpy(lf.faceName, gbkFace.c_str(), sizeof lf.faceName - 1);
  // strncpy leaves no terminator when the name fills the array; a longer name is cut to fit.
  lf.faceName[sizeof lf.faceName - 1] = 0;
  // Decoration is not part of the key, so underlined and plain text share one face:
  // "Arial/16/700/0" serves both. The key is built before any fallback changes the name, so a
  // missing family is found again under the name that was asked for.
  const std::string key = std::string(lf.faceName) + "/" + std::to_string(lf.height) + "/" + std::to_string(lf.weight) +
                          "/" + std::to_string(lf.italic);
  // Faces in use stay, so the table can grow past 32. The sweep must come before the reference
  // into the table is taken below.
  if (faces_.size() >= 32 && !faces_.count(key)) {
    // Faces no document uses any more go before a new one is made.
    for (auto it = faces_.begin(); it != faces_.end();)
      it = it->second->users == 0 ? faces_.erase(it) : std::next(it);
  }
  // Indexing adds an empty entry when the key is new; the code below must either fill it or take
  // it out again.
  std::unique_ptr<Face>& face = faces_[key];
  if (!face) {
    face = std::make_unique<Face>();
    if (!face->font.Create(&lf, 0, 0)) {
      std::strncpy(lf.faceName, "宋体", sizeof lf.faceName - 1);
      if (!face->font.Create(&lf, 0, 0)) {
        // An empty entry left behind would be followed as a null pointer by the next sweep, which
        // reads every face's users.
        faces_.erase(key);
        return 0;
      }
    }
    plat::GlyphFontSpec spec;
    // Read after the fallback, so the metrics belong to the face that was really created.
    spec.face = lf.faceName;
    spec.height = lf.height;
    spec.weight = lf.weight;
    if (auto src = plat::CreateGlyphSource(spec)) face->metrics = src->Metrics();
    // Without usable metrics the line is as high as the font and seven eighths of it lie above the
    // baseline: a height of 16 gives an ascent of 14 and a descent of 2.
    if (face->metrics.height <= 0) {
      face->metrics.height = lf.height;
      face->metrics.ascent = lf.height * 7 / 8;
    }
  }
  auto f = std::make_unique<Font>();
  f->face = face.get();
  ++face->users;
  f->decoration = decoration;
  if (fm) {
    fm->height = f->face->metrics.height;
    fm->ascent = f->face->metrics.ascent;
    // Taken as the remainder, so that ascent and descent add up to the height.
    fm->descent = f->face->metrics.height - f->face->metrics.ascent;
    fm->x_height = f->face->metrics.height / 2;
    // Blanks need drawing only under a decoration, so that the line runs on between the words.
    fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
  }
  // The library now holds the Font and must give it back through delete_font, which also releases
  // its count on the face.
  return reinterpret_cast<litehtml::uint_ptr>(f.release());
}

// Frees the Font but leaves the face in the table even at zero users, so asking for the same font
// again is cheap until create_font sweeps. A zero handle does nothing.
void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
  auto* f = reinterpret_cast<Font*>(hFont);
  if (f && f->face) --f->face->users;
  delete f;
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* f = reinterpret_cast<Font*>(hFont);
  // A zero handle is what create_font returns when no face could be made; such text has no width,
  // and draw_text skips it.
  if (!f || !text) return 0;
  return Width(Converted(text), f->face->font);
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
  Texture* t = Hdc(hdc);
  auto* f = reinterpret_cast<Font*>(hFont);
  if (!t || !f || !text) return;
  const Word& word = Converted(text);
  plat::RECT clip = Clip(t);
  XFont& font = f->face->font;
  const plat::GlyphMetrics& m = f->face->metrics;
  // Set on every draw, because the XFont is shared by all fonts of this face, whatever their
  // colours.
  font.SetColour(Argb(color));
  if (word.runs.empty()) {
    font.DrawTextBlend(t, pos.x, pos.y, word.gbk.c_str(), &clip);
  } else {
    // Each run starts where the measured width of the one before it ends.
    int x = pos.x;
    for (const Run& r : word.runs) {
      if (r.other.empty()) {
        font.DrawTextBlend(t, x, pos.y, r.gbk.c_str(), &clip);
        x += font.MeasureText(r.gbk.c_str()).cx;
      } else {
        font.DrawUnicodeBlend(t, x, pos.y, r.other.c_str(), &clip);
        x += font.MeasureUnicode(r.other.c_str()).cx;
      }
    }
  }
  if (f->decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) {
    // The underline lies one row below the ascent but never below the line's last row: height 16
    // and ascent 14 give row 15, and so does an ascent of 16. The line through is at half the
    // height, row 8.
    int w = Width(word, font);
    if (f->decoration & litehtml::font_decoration_underline)
      Fill(t, pos.x, pos.y + std::min(m.ascent + 1, m.height - 1), w, 1, color);
    if (f->decoration & litehtml::font_decoration_linethrough) Fill(t, pos.x, pos.y + m.height / 2, w, 1, color);
  }
}

// Points at 96 to the inch, with the fraction dropped: 12 points are 16 pixels, 10 points are 13.
int HtmlContainer::pt_to_px(int pt) const { return pt * 96 / 72; }
int HtmlContainer::get_default_font_size() const { return 12; }
const litehtml::tchar_t* HtmlContainer::get_default_font_name() const { return defaultFace_.c_str(); }

// Gathers characters into a word and hands it over at each blank and at each place where a line
// may break. For "ab中文。" it reports "ab", "中" and "文。": the full stop closes, so it stays with the
// character before it.
void HtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
  if (!text) return;
  std::string word;
  char32_t last = 0;
  auto flush = [&] {
    // The pointer is good only during the call, as the word is cleared right after; a callback
    // that keeps the text must copy it.
    if (!word.empty()) on_word(word.c_str());
    word.clear();
  };
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    const unsigned char* start = p;
    char32_t cp = NextCodePoint(p);
    if (IsSpace(cp)) {
      flush();
      // Each blank is reported by itself and as it was written, which leaves it to the library to
      // fold or keep runs of them.
      char s[2] = {char(cp), 0};
      on_space(s);
      last = 0;
      continue;
    }
    // A line may break before a CJK character and after one, except before
    // closing punctuation and after opening punctuation.
    if (!word.empty() && !IsOpening(last) && !IsClosing(cp) && (IsCjk(cp) || IsCjk(last))) flush();
    word.append(reinterpret_cast<const char*>(start), size_t(p - start));
    last = cp;
  }
  flush();
}

// Changes ASCII letters only. The bytes of other UTF-8 characters lie outside both letter ranges,
// so they pass unharmed. Capitalizing touches just the first byte of the text it is given.
void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (tt == litehtml::text_transform_uppercase)
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  else if (tt == litehtml::text_transform_lowercase)
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  else if (tt == litehtml::text_transform_capitalize && !text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = char(text[0] - 32);
}

// ---- drawing -------------------------------------------------------------------------
plat::RECT HtmlContainer::Clip(Texture* t) const {
  // Starts from the texture's own area and narrows it by every open clip. Clips that do not meet
  // give a rectangle whose left is not below its right, or top not below its bottom, so callers
  // must test for that.
  plat::RECT r{0, 0, int32_t(t->Width()), int32_t(t->Height())};
  for (const plat::RECT& c : clips_) {
    r.left = std::max(r.left, c.left);
    r.top = std::max(r.top, c.top);
    r.right = std::min(r.right, c.right);
    r.bottom = std::min(r.bottom, c.bottom);
  }
  return r;
}

void HtmlContainer::Fill(Texture* t, int x, int y, int w, int h, litehtml::web_color c) {
  if (!t || c.alpha == 0 || w <= 0 || h <= 0) return;
  plat::RECT clip = Clip(t);
  // After this the box lies within the texture, with no negative edge; the unsigned row number
  // used below depends on it.
  int l = std::max(x, int(clip.left)), tp = std::max(y, int(clip.top));
  int r = std::min(x + w, int(clip.right)), b = std::min(y + h, int(clip.bottom));
  if (l >= r || tp >= b) return;
  uint32_t argb = Argb(c);
  // An opaque colour can overwrite the pixels in one call; a translucent one has to be blended
  // with what is there, pixel by pixel.
  if (c.alpha == 255) {
    t->FillRect(l, tp, r - l, b - tp, argb);
    return;
  }
  for (int yy = tp; yy < b; ++yy)
    for (int xx = l; xx < r; ++xx) BlendPixel(t->Row(uint32_t(yy)) + xx, argb);
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  Texture* t = Hdc(hdc);
  if (!t) return;
  const litehtml::position& p = marker.pos;
  switch (marker.marker_type) {
    case litehtml::list_style_type_none: return;
    case litehtml::list_style_type_circle: {
      // Four one-pixel sides, each stopping short of the corners, make a small box look round.
      Fill(t, p.x + 1, p.y, p.width - 2, 1, marker.color);
      Fill(t, p.x + 1, p.y + p.height - 1, p.width - 2, 1, marker.color);
      Fill(t, p.x, p.y + 1, 1, p.height - 2, marker.color);
      Fill(t, p.x + p.width - 1, p.y + 1, 1, p.height - 2, marker.color);
      return;
    }
    case litehtml::list_style_type_disc:
      // Two crossed boxes cover everything but the four corner pixels.
      Fill(t, p.x + 1, p.y, p.width - 2, p.height, marker.color);
      Fill(t, p.x, p.y + 1, p.width, p.height - 2, marker.color);
      return;
    case litehtml::list_style_type_square: Fill(t, p.x, p.y, p.width, p.height, marker.color); return;
    default: {
      // Counted styles: the number and a dot, right-aligned before the item.
      if (!marker.font) return;
      int n = marker.index;
      std::string label;
      if (marker.marker_type == litehtml::list_style_type_lower_alpha ||
          marker.marker_type == litehtml::list_style_type_lower_latin ||
          marker.marker_type == litehtml::list_style_type_upper_alpha ||
          marker.marker_type == litehtml::list_style_type_upper_latin) {
        bool upper = marker.marker_type == litehtml::list_style_type_upper_alpha ||
                     marker.marker_type == litehtml::list_style_type_upper_latin;
        // Letters count without a zero: 1 is a, 26 is z, 27 is aa. For 27, (27 - 1) % 26 gives a
        // and (27 - 1) / 26 leaves 1, which gives the second a. An index below 1 is shown as 1.
        for (int v = std::max(1, n); v > 0; v = (v - 1) / 26) label.insert(label.begin(), char((upper ? 'A' : 'a') + (v - 1) % 26));
      } else {
        label = std::to_string(n);
      }
      label += '.';
      int w = text_width(label.c_str(), marker.font);
      // The label ends at the marker box's right edge and grows to the left: a box at x 20 and 6
      // wide puts an 18 pixel label at 8. The y given here is replaced below.
      litehtml::position at(p.x + p.width - w, p.y - p.height / 2 - 2, w, p.height);
      auto* f = reinterpret_cast<Font*>(marker.font);
      // Centres the line of text on the marker box, one pixel up: a box at y 10 and 6 high with a
      // face height of 16 gives 10 + 3 - 8 - 1 = 4.
      at.y = p.y + p.height / 2 - f->face->metrics.height / 2 - 1;
      draw_text(hdc, label.c_str(), marker.font, marker.color, at);
      return;
    }
  }
}

// Returns the picture for a source, or null. The cache owns it and may drop it at a later call, so
// callers ask again for each use instead of keeping the pointer.
Texture* HtmlContainer::Image(const std::string& src, const std::string& base) {
  // Counted before any check, so asks that find nothing count as well; import_css adds to the same
  // count.
  ++outsideAsks_;
  if (src.empty() || !resolver_) return nullptr;
  std::string name = resolver_(src, base);
  if (name.empty()) return nullptr;
  // Keyed by the resolved name, so different sources that lead to one file share a picture. A null
  // found here is an earlier failure and is returned as such.
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  uint32_t size = 0;
  void* data = LoadFile(name.c_str(), &size, false);
  Texture* tex = nullptr;
  // The loader is chosen by the first bytes, not by the file's name. TGA has no signature at its
  // start, so it comes last, for whatever the others did not claim.
  if (data && size >= 4) {
    const auto* b = static_cast<const uint8_t*>(data);
    if (b[0] == 0x89 && b[1] == 'P') tex = LoadPng(data, size);
    else if (b[0] == 0xFF && b[1] == 0xD8) tex = LoadJpeg(data, size);
    else if (b[0] == 'B' && b[1] == 'M') tex = LoadBmp(data, size);
    else if (b[0] == 0x89) tex = LoadTextureFile(data, size);
    else tex = LoadTga(data, size);
  }
  FreeFileBuffer(data);
  // Emptied before the new picture goes in, so the one returned survives.
  if (images_.size() > 256) images_.clear();
  // A failed load is stored too, as null, which spares reading the same file again at every layout
  // and draw.
  images_[name].reset(tex);
  return tex;
}

// The result is dropped; the call is made to fill the cache before get_image_size and
// draw_background ask.
void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
  Image(src ? src : "", baseurl ? baseurl : "");
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
  Texture* t = Image(src ? src : "", baseurl ? baseurl : "");
  // A picture that cannot be loaded is reported as 0 by 0.
  sz.width = t ? int(t->Width()) : 0;
  sz.height = t ? int(t->Height()) : 0;
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  Texture* t = Hdc(hdc);
  if (!t) return;
  const litehtml::position& box = bg.clip_box;
  // The colour goes down first, so it shows wherever the picture is transparent or does not reach.
  Fill(t, box.x, box.y, box.width, box.height, bg.color);
  Texture* img = bg.image.empty() ? nullptr : Image(bg.image, bg.baseurl);
  if (!img || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
  plat::RECT clip = Clip(t);
  clip.left = std::max<int32_t>(clip.left, box.x);
  clip.top = std::max<int32_t>(clip.top, box.y);
  clip.right = std::min<int32_t>(clip.right, box.x + box.width);
  clip.bottom = std::min<int32_t>(clip.bottom, box.y + box.height);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // Pictures are copied without scaling, so a tile is no larger than the picture itself nor than
  // the size the library asks for.
  const int iw = std::min<int>(img->Width(), bg.image_size.width), ih = std::min<int>(img->Height(), bg.image_size.height);
  bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
  bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
  int x0 = bg.position_x, y0 = bg.position_y;
  // Moves the start back by whole tiles to a point left of the clip, keeping the pattern in step:
  // start 30, clip at 0 and tiles of 20 give 30 - 2 * 20 = -10. A start already left of the clip
  // also ends up left of it: -50 becomes -30.
  if (rx) x0 -= ((x0 - clip.left) / iw + 1) * iw;
  if (ry) y0 -= ((y0 - clip.top) / ih + 1) * ih;
  for (int y = y0; y < clip.bottom; y += ih) {
    for (int x = x0; x < clip.right; x += iw) {
      int l = std::max<int>(x, clip.left), tp = std::max<int>(y, clip.top);
      int r = std::min<int>(x + iw, clip.right), b = std::min<int>(y + ih, clip.bottom);
      // The part of the tile cut off at the left and top is skipped in the source as well; tiles
      // wholly outside the clip fail the test.
      if (l < r && tp < b) t->Blit(l, tp, img, l - x, tp - y, r - l, b - tp);
      if (!rx) break;
    }
    if (!ry) break;
  }
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p,
                                 bool) {
  Texture* t = Hdc(hdc);
  // Every style but none and hidden is painted as a solid bar, and rounded corners are not drawn.
  auto visible = [](const litehtml::border& s) {
    return s.width > 0 && s.style != litehtml::border_style_none && s.style != litehtml::border_style_hidden;
  };
  if (visible(b.top)) Fill(t, p.x, p.y, p.width, b.top.width, b.top.color);
  if (visible(b.bottom)) Fill(t, p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width, b.bottom.color);
  // The side bars run the full height and are painted last, so they cover the ends of the top and
  // bottom ones at the corners.
  if (visible(b.left)) Fill(t, p.x, p.y, b.left.width, p.height, b.left.color);
  if (visible(b.right)) Fill(t, p.x + p.width - b.right.width, p.y, b.right.width, p.height, b.right.color);
}

// Stored as given, with corner radii ignored; Clip does the intersecting. Each push needs its
// del_clip, or later drawing stays cut to this box.
void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
  clips_.push_back(plat::RECT{pos.x, pos.y, pos.x + pos.width, pos.y + pos.height});
}

void HtmlContainer::del_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

// ---- the rest of the host ----------------------------------------------------------------
void HtmlContainer::set_caption(const litehtml::tchar_t*) {}
void HtmlContainer::set_base_url(const litehtml::tchar_t*) {}
void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  // A missing address arrives as an empty string, and without a handler the click is dropped.
  if (onLink_) onLink_(url ? url : "");
}

void HtmlContainer::set_cursor(const litehtml::tchar_t* cursor) { cursor_ = cursor ? cursor : ""; }

void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  // Cleared first, so an unresolved or unreadable sheet comes back empty.
  text.clear();
  ++outsideAsks_;
  std::string name = resolver_ ? resolver_(url, baseurl) : std::string();
  if (name.empty()) return;
  uint32_t size = 0;
  void* data = LoadFile(name.c_str(), &size, false);
  if (data) text.assign(static_cast<const char*>(data), size);
  FreeFileBuffer(data);
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, viewW_, viewH_);
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                 const litehtml::string_map& attributes,
                                                                 const std::shared_ptr<litehtml::document>& doc) {
  std::shared_ptr<litehtml::element> el = CreatePresentationalElement(tag_name, doc);
  // Null tells the library to make its own element for the tag.
  if (!el) return nullptr;
  el->set_tagName(tag_name);
  for (const auto& [name, value] : attributes) el->set_attr(name.c_str(), value.c_str());
  return el;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = viewW_;
  media.height = viewH_;
  // The device size is that of the whole screen, whereas width and height above are the view's.
  media.device_width = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  media.device_height = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  // Matches the 96 dots to the inch that pt_to_px reckons with.
  media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "zh";
  culture = "zh-CN";
}
