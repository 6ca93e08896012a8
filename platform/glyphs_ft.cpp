#include "platform/crash.h"
#include "platform/encoding.h"
#include "platform/gbk.h"
#include "platform/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <system_error>
#include <thread>

namespace plat {
namespace {

constexpr int32_t kMaxPixelHeight = 256;

std::mutex g_config_lock;
// The lookups of faces: fontconfig is used under this lock only, and each face
// is looked up once (the fonts do not change while the program runs, and a
// match costs more than opening the face). Never destroyed, like the override
// below: a look-up still running on the prefetch thread at exit finds them.
std::mutex& FcLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::map<std::string, std::pair<std::string, int>>& Found() {
  static auto* found = new std::map<std::string, std::pair<std::string, int>>;
  return *found;
}

GlyphSourceFactory& factory() {
  static GlyphSourceFactory f;
  return f;
}
std::string& file_override() {
  static auto* path = new std::string;
  return *path;
}

// The family fontconfig is asked for, as UTF-8. Literals here are GBK bytes.
std::string family_for(const std::string& gbk) {
  static const char* const song[] = {"宋体", "新宋体", "SimSun", "NSimSun"};
  static const char* const hei[] = {"黑体", "SimHei"};
  for (const char* s : song)
    if (strcasecmp(gbk.c_str(), s) == 0) return "AR PL UMing CN";
  for (const char* h : hei)
    if (strcasecmp(gbk.c_str(), h) == 0) return "WenQuanYi Zen Hei";
  return GbkToUtf8(gbk);
}

class FreeTypeSource final : public GlyphSource {
public:
  ~FreeTypeSource() override {
    for (auto& other : others_)
      if (other.second) FT_Done_Face(other.second);
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }

  bool Open(const GlyphFontSpec& spec) {
    spec_ = spec;
    int32_t h = spec.height < 0 ? -spec.height : spec.height;
    if (h == 0) h = 12;
    if (h > kMaxPixelHeight) return false;
    int index = 0;
    std::string file = FindFontFile(spec.face, &index);
    if (file.empty()) return false;
    if (FT_Init_FreeType(&lib_) != 0) return false;
    face_ = OpenFace(file, index, h);
    if (!face_) return false;
    metrics_.height = h;
    metrics_.maxCharWidth = h;
    metrics_.aveCharWidth = h / 2;
    int32_t asc = int32_t((face_->size->metrics.ascender + 63) >> 6);
    metrics_.ascent = std::clamp(asc, 0, h);
    return true;
  }

  GlyphMetrics Metrics() const override { return metrics_; }

  bool Render(uint32_t code, GlyphBitmap* out) override {
    char32_t ucs = 0;
    if (code == 0 || !gbk::CodeToUnicode(code, &ucs)) return false;
    FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(ucs));
    return index != 0 && RenderGlyph(face_, index, out);
  }

  bool RenderUnicode(char32_t c, GlyphBitmap* out) override {
    if (c == 0 || c > 0x10FFFF) return false;
    FT_Face face = face_;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    // A face opened for another character may have this one too.
    for (auto it = others_.begin(); index == 0 && it != others_.end(); ++it)
      if (it->second && (index = FT_Get_Char_Index(it->second, FT_ULong(c))) != 0) face = it->second;
    if (index == 0) {
      int faceIndex = 0;
      const std::string file = FindFontFileFor(spec_.face, c, &faceIndex);
      if (file.empty()) return false;
      const std::string key = file + "#" + std::to_string(faceIndex);
      auto it = others_.find(key);
      if (it == others_.end()) it = others_.emplace(key, OpenFace(file, faceIndex, metrics_.height)).first;
      face = it->second;
      index = face ? FT_Get_Char_Index(face, FT_ULong(c)) : 0;
    }
    return index != 0 && RenderGlyph(face, index, out);
  }

private:
  // A face of the file at the pixel height; null when it cannot be opened.
  FT_Face OpenFace(const std::string& file, int index, int32_t h) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib_, file.c_str(), index, &face) != 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(h)) != 0) {
      // A bitmap-only face without that size: take its nearest strike.
      int best = 0;
      for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - h) < std::abs(face->available_sizes[best].height - h)) best = i;
      if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, best) != 0) {
        FT_Done_Face(face);
        return nullptr;
      }
    }
    return face;
  }

  bool RenderGlyph(FT_Face face, FT_UInt index, GlyphBitmap* out) {
    FT_Int32 flags = spec_.antialias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (spec_.italic) flags |= FT_LOAD_NO_BITMAP;  // the slant needs an outline
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (spec_.italic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (spec_.weight >= 700) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, spec_.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
      return false;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0) return false;
    out->width = int32_t(bm.width);
    out->height = int32_t(bm.rows);
    out->originX = slot->bitmap_left;
    out->originY = slot->bitmap_top;
    out->cellIncX = int32_t(slot->advance.x >> 6);
    out->cellIncY = int32_t(slot->advance.y >> 6);
    out->coverage.assign(size_t(bm.width) * bm.rows, 0);
    const uint8_t full = spec_.antialias ? 64 : 1;
    uint8_t any = 0;
    for (unsigned y = 0; y < bm.rows; ++y) {
      const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
      uint8_t* dst = out->coverage.data() + size_t(y) * bm.width;
      for (unsigned x = 0; x < bm.width; ++x) {
        uint8_t v;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          v = (row[x >> 3] & (0x80 >> (x & 7))) ? full : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
          unsigned g = row[x];
          unsigned levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
          v = spec_.antialias ? uint8_t((g * 64 + levels / 2) / levels) : uint8_t(g * 2 >= levels ? 1 : 0);
        } else {
          return false;
        }
        dst[x] = v;
        any |= v;
      }
    }
    return any != 0;  // strikes give blank cells for spaces: no visible glyph
  }

  GlyphFontSpec spec_;
  GlyphMetrics metrics_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  std::map<std::string, FT_Face> others_;   // faces that have what face_ lacks, by file; null: unreadable
};

}  // namespace

std::string FindFontFile(const std::string& gbkFace, int* faceIndex) {
  {
    std::lock_guard<std::mutex> hold(g_config_lock);
    if (!file_override().empty()) {
      if (faceIndex) *faceIndex = 0;
      return file_override();
    }
  }
  std::lock_guard<std::mutex> hold(FcLock());
  if (auto it = Found().find(gbkFace); it != Found().end()) {
    if (faceIndex) *faceIndex = it->second.second;
    return it->second.first;
  }
  if (!FcInit()) return {};
  FcPattern* pat = FcPatternCreate();
  if (!pat) return {};
  std::string family = family_for(gbkFace);
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Without a language, a Chinese name can match a Latin-only face.
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddLangSet(pat, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (faceIndex) *faceIndex = index;
    FcPatternDestroy(match);
    if (!path.empty()) Found()[gbkFace] = {path, index};
  }
  return path;
}

std::string FindFontFileFor(const std::string& gbkFace, char32_t c, int* faceIndex) {
  {
    std::lock_guard<std::mutex> hold(g_config_lock);
    if (!file_override().empty()) {
      if (faceIndex) *faceIndex = 0;
      return file_override();
    }
  }
  // Each character is looked up once: a page draws few that its face lacks.
  static auto* found = new std::map<std::pair<std::string, char32_t>, std::pair<std::string, int>>;
  std::lock_guard<std::mutex> hold(FcLock());
  const auto key = std::make_pair(gbkFace, c);
  if (auto it = found->find(key); it != found->end()) {
    if (faceIndex) *faceIndex = it->second.second;
    return it->second.first;
  }
  std::pair<std::string, int> answer;
  FcPattern* pat = FcInit() ? FcPatternCreate() : nullptr;
  FcCharSet* chars = pat ? FcCharSetCreate() : nullptr;
  if (chars) {
    std::string family = family_for(gbkFace);
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcCharSetAddChar(chars, FcChar32(c));
    FcPatternAddCharSet(pat, FC_CHARSET, chars);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
      // The best match may still lack it: only a face that has it counts.
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, FcChar32(c)) &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        answer = {reinterpret_cast<const char*>(file), index};
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(chars);
  }
  if (pat) FcPatternDestroy(pat);
  (*found)[key] = answer;
  if (faceIndex) *faceIndex = answer.second;
  return answer.first;
}

void PrefetchFontFile(const std::string& gbkFace) {
  // Once, on a detached thread: nothing waits for it, and what it touches
  // lives until the process ends (a forked child never joins a thread it lacks).
  static std::once_flag once;
  std::call_once(once, [&gbkFace] {
    try {
      StartThread([face = gbkFace] { FindFontFile(face, nullptr); }).detach();
    } catch (const std::system_error&) {
      // No thread: the first glyph source looks the face up itself.
    }
  });
}

void SetFontFileOverride(const std::string& path) {
  std::lock_guard<std::mutex> hold(g_config_lock);
  file_override() = path;
}

std::unique_ptr<GlyphSource> CreateFreeTypeGlyphSource(const GlyphFontSpec& spec) {
  auto src = std::make_unique<FreeTypeSource>();
  if (!src->Open(spec)) return nullptr;
  return src;
}

std::unique_ptr<GlyphSource> CreateGlyphSource(const GlyphFontSpec& spec) {
  GlyphSourceFactory f;
  {
    std::lock_guard<std::mutex> hold(g_config_lock);
    f = factory();
  }
  return f ? f(spec) : CreateFreeTypeGlyphSource(spec);
}

void SetGlyphSourceFactory(GlyphSourceFactory f) {
  std::lock_guard<std::mutex> hold(g_config_lock);
  factory() = std::move(f);
}

}  // namespace plat
