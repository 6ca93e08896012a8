// The two animation file forms: the XML script and the packed form (the
// layout is described in animation.h).
#include "engine/graphics/byte_order.h"
#include "engine/resources/animation.h"

#include "engine/resources/res_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/xml_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// Copies name into a 64-byte field, with the name space "PUBLIC" when it has
// no point. False when the full name does not fit.
bool CopyFullName(char (&field)[kAnimNameField], const char* name, size_t length) {
  // The field is read as a zero-terminated string: a zero byte ends the name.
  std::string full(name, strnlen(name, length));
  // The prefix takes 7 bytes, so a name without a point may hold at most 56 bytes: "hero" becomes
  // "PUBLIC.hero", and an empty name becomes just "PUBLIC.".
  if (full.find('.') == std::string::npos) full = "PUBLIC." + full;
  if (full.size() >= kAnimNameField) return false;
  // The size test leaves room for the terminator: a full name of 63 bytes copies 64 and fills the
  // field exactly.
  std::memcpy(field, full.c_str(), full.size() + 1);
  return true;
}

// The integers of "a, b, c": each field is the text up to the next comma, at
// most 31 characters, converted like atoi; missing fields stay 0.
void ParseFields(const char* text, int32_t* out, int count) {
  // Cleared before the null test, so callers can pass an absent attribute straight in and get
  // zeros.
  for (int i = 0; i < count; ++i) out[i] = 0;
  if (!text) return;
  const char* p = text;
  for (int i = 0; i < count && *p; ++i) {
    const char* comma = std::strchr(p, ',');
    size_t len = comma ? size_t(comma - p) : std::strlen(p);
    char field[32];
    // Only the copy is cut to 31 characters; p still moves on by the real comma, so an overlong
    // field doesn't shift the ones after it. "10,,30" gives 10, 0, 30, as atoi of an empty field
    // is 0.
    size_t n = len < 31 ? len : 31;
    std::memcpy(field, p, n);
    field[n] = 0;
    out[i] = std::atoi(field);
    if (!comma) break;
    p = comma + 1;
  }
}

// The second spelling is asked for only when the first gives null; an empty first value still
// wins.
const char* AttrEither(XmlReader* x, XmlNode* node, const char* first, const char* second) {
  const char* v = x->AttributeNoCase(node, first, nullptr);
  return v ? v : x->AttributeNoCase(node, second, nullptr);
}

// ---- little-endian reading within bounds -------------------------------------------------
struct Reader {
  const uint8_t* p;
  uint32_t size;
  // Never exceeds size, since each read checks what is left before moving it. That keeps size - at
  // from wrapping below zero.
  uint32_t at = 0;

  bool U32(uint32_t* v) {
    // Compares what is left instead of at + 4, a sum that could overflow near the top of the
    // 32-bit range.
    if (size - at < 4) return false;
    *v = read_u32_le(p + at);
    at += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool U8(uint8_t* v) {
    if (size - at < 1) return false;
    *v = p[at++];
    return true;
  }
  // A name of at most 63 bytes; sets *text to its first byte.
  bool Name(const char** text, uint32_t* length) {
    // The text is neither copied nor terminated: it points into the caller's data and is valid
    // only with its length. Length 0 is accepted. After a failure the cursor may already be past
    // the length field, so the caller has to give up the whole parse.
    if (!U32(length) || *length >= kAnimNameField || size - at < *length) return false;
    *text = reinterpret_cast<const char*>(p + at);
    at += *length;
    return true;
  }
};

}  // namespace

bool IsPackedAnimation(const void* data, uint32_t size) {
  if (!data || size < 4) return false;
  // Compared byte by byte, so the data needs no alignment and the host's byte order doesn't
  // matter.
  const auto* b = static_cast<const uint8_t*>(data);
  return b[0] == 0x89 && b[1] == 'A' && b[2] == 'N' && b[3] == 'I';
}

// The caller owns the result. One bad frame rejects the whole animation; nothing partly built is
// returned.
AnimationResource* ParseAnimationScript(XmlReader* x, const char* name, const void* data, uint32_t size) {
  if (!name) name = "";
  if (!x) {
    res::Log(0, "动画解析器错误! resname=%s", name);
    return nullptr;
  }
  if (!data) {
    res::Log(0, "加载动画 %s 时动画脚本异常!", name);
    return nullptr;
  }
  XmlNode* root;
  if (size == 0) {
    root = x->LoadFile(static_cast<const char*>(data), 0);
    if (!root) {
      res::Log(0, "动画解析器加载 resname=%s 失败![script=%s]", name, static_cast<const char*>(data));
      return nullptr;
    }
  } else {
    root = x->ParseMemory(data, size, 0);
    if (!root) {
      res::Log(0, "动画解析器加载 resname=%s 失败![memory err]", name);
      return nullptr;
    }
  }
  if (strcasecmp(x->Name(root, ""), "animation") != 0) {
    res::Log(0, "获取动画 %s 的数据失败!", name);
    return nullptr;
  }
  int32_t sizeField[2];
  ParseFields(x->AttributeNoCase(root, "size", nullptr), sizeField, 2);
  uint32_t clip = x->AttributeNoCaseInt(root, "clip", 0) != 0 ? 1 : 0;
  XmlNode* node = x->FirstChildNoCase(root, "aniframe");
  if (!node) {
    res::Log(0, "获取动画 %s 的帧数据失败!(size=%d,%d)", name, sizeField[0], sizeField[1]);
    return nullptr;
  }
  // The non-throwing new makes the null test below meaningful. From here on each early return
  // frees the frames gathered so far through the destructor.
  std::unique_ptr<AnimationResource> anim(new (std::nothrow) AnimationResource);
  if (!anim) {
    res::Log(0, "创建动画数据 %s 失败!", name);
    return nullptr;
  }
  // A missing size leaves 0, which makes Width() and Height() fall back to the first frame's
  // rectangle.
  anim->header.width = uint32_t(sizeField[0]);
  anim->header.height = uint32_t(sizeField[1]);
  anim->header.clip = clip;
  anim->header.size = 56;
  for (int index = 0; node; node = x->NextSiblingNoCase(node, "aniframe"), ++index) {
    auto frame = std::make_unique<AnimFrame>();
    const char* keyword = x->AttributeNoCase(node, "keyword", nullptr);
    // A keyword that fails this test is dropped and the frame stays with an empty one; only an
    // accepted keyword that is too long rejects the animation.
    if (keyword && IsBareResourceName(keyword)) {
      if (std::strlen(keyword) >= kAnimNameField) {
        res::Log(0, "加载动画 %s 时动画脚本异常!", name);
        return nullptr;
      }
      std::strcpy(frame->keyword, keyword);
    }
    const char* texture = AttrEither(x, node, "texture", "texresname");
    if (!texture) {
      res::Log(0, "创建动画 %s 的第 %d 帧时获取纹理失败!", name, index);
      return nullptr;
    }
    if (!CopyFullName(frame->texture, texture, std::strlen(texture))) {
      res::Log(0, "加载动画 %s 时动画脚本异常!", name);
      return nullptr;
    }
    int32_t rect[4];
    ParseFields(AttrEither(x, node, "bounds", "texrange"), rect, 4);
    frame->x = rect[0];
    frame->y = rect[1];
    frame->w = rect[2];
    frame->h = rect[3];
    // Keeps the low 8 bits: 300 becomes 44 and -1 becomes 255. A missing attribute gives 0, not
    // 255.
    frame->alpha = uint8_t(x->AttributeNoCaseInt(node, "alpha", 0) & 0xFF);
    int32_t offset[2];
    ParseFields(x->AttributeNoCase(node, "offset", nullptr), offset, 2);
    frame->offsetX = offset[0];
    frame->offsetY = offset[1];
    frame->method = x->AttributeNoCaseInt(node, "method", 0);
    const char* sleep = AttrEither(x, node, "sleep", "waittime");
    frame->sleep = sleep ? std::atoi(sleep) : 0;
    const char* effect = x->AttributeNoCase(node, "effect", nullptr);
    // An empty effect must not reach CopyFullName, which would turn it into "PUBLIC.";
    // GetFrameInfo takes an empty field to mean no sound.
    if (effect && *effect && !CopyFullName(frame->effect, effect, std::strlen(effect))) {
      res::Log(0, "加载动画 %s 时动画脚本异常!", name);
      return nullptr;
    }
    anim->frames.push_back(frame.release());
  }
  anim->header.frameCount = uint32_t(anim->frames.size());
  return anim.release();
}

AnimationResource* ParseAnimationBinary(const char* name, const void* data, uint32_t size) {
  if (!name) name = "";
  if (!data || size < 4) {
    res::Log(0, "加载动画 %s 时动画数据异常!", name);
    return nullptr;
  }
  Reader r{static_cast<const uint8_t*>(data), size};
  AnimationHeader h;
  if (!r.U32(&h.magic) || h.magic != kAnimMagic) return nullptr;
  if (!r.U32(&h.version) || !r.U32(&h.one) || !r.U32(&h.size) || !r.U32(&h.width) || !r.U32(&h.height) ||
      !r.U32(&h.clip) || !r.U32(&h.frameCount)) {
    res::Log(0, "加载动画 %s 时动画数据异常!", name);
    return nullptr;
  }
  if (h.frameCount == 0) {
    res::Log(0, "获取动画 %s 的帧数据失败!(size=%d,%d)", name, int32_t(h.width), int32_t(h.height));
    return nullptr;
  }
  // Every record takes at least its fixed part, so the count is checked
  // against the data before anything is built from it.
  if (h.frameCount > (size - kAnimHeaderSize) / kAnimRecordFixedSize) {
    // The eight header fields are already read, so size is at least 32 and the subtraction can't
    // wrap. With 137 bytes, 105 / 53 allows 1 record, and a count of 2 ends here.
    res::Log(0, "加载动画 %s 时动画数据异常!", name);
    return nullptr;
  }
  std::unique_ptr<AnimationResource> anim(new (std::nothrow) AnimationResource);
  if (!anim) {
    res::Log(0, "创建动画数据 %s 失败!", name);
    return nullptr;
  }
  anim->header = h;
  for (uint32_t i = 0; i < h.frameCount; ++i) {
    auto f = std::make_unique<AnimFrame>();
    uint32_t skipped, l1, l2, l3;
    const char *keyword, *texture, *effect;
    // The order of this chain is the record layout. It stops at the first failed read, leaving
    // later variables unset, so the names are used only when ok holds.
    bool ok = r.U32(&skipped) && r.Name(&keyword, &l1) && r.Name(&texture, &l2) && r.U32(&f->reserved) &&
              r.I32(&f->x) && r.I32(&f->y) && r.I32(&f->w) && r.I32(&f->h) && r.U8(&f->alpha) &&
              r.I32(&f->offsetX) && r.I32(&f->offsetY) && r.I32(&f->method) && r.I32(&f->sleep) &&
              r.Name(&effect, &l3);
    if (ok) {
      // A zero byte inside the keyword ends it early. Name() limits l1 to 63, so the terminator
      // always fits.
      size_t k = strnlen(keyword, l1);
      std::memcpy(f->keyword, keyword, k);
      f->keyword[k] = 0;
      ok = CopyFullName(f->texture, texture, l2) && (l3 == 0 || CopyFullName(f->effect, effect, l3));
    }
    if (!ok) {
      res::Log(0, "加载动画 %s 时动画数据异常!", name);
      return nullptr;
    }
    anim->frames.push_back(f.release());
  }
  // Reading stops after frameCount records; bytes left behind them are ignored.
  return anim.release();
}
