// Animations: a named resource made of frames, each a rectangle of a texture
// resource with its alpha, draw offset, blend method, duration (in control
// updates) and optional sound, plus keywords by which game code finds groups
// of frames. Loaded from an XML script or from the packed form (below) and
// owned by the resource manager; every control that shows one owns an
// AnimInstance with the resolved frames and the playing state.
//
// Packed form, little-endian, no padding:
//   header, 32 bytes: u32 magic 0x89 'A' 'N' 'I' (0x494E4189), u32 version
//     0x020502D2, u32 1, u32 size field (56; not checked), u32 width,
//     u32 height, u32 clip (0/1), u32 frame count (at least 1)
//   then frame count records of 53 + L1 + L2 + L3 bytes:
//     u32 record length (ignored by the reader), u32 L1, keyword[L1],
//     u32 L2, texture name[L2], u32 reserved, i32 x, y, w, h, u8 alpha,
//     i32 offset x, offset y, method, sleep, u32 L3, effect name[L3]
//   Names carry no terminator and hold at most 63 bytes; a name without a
//   point gets the name space "PUBLIC".
//
// Main thread only.
#pragma once

#include "engine/graphics/texture.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class XmlReader;
struct SoundData;

inline constexpr uint32_t kAnimMagic = 0x494E4189;      // bytes 0x89 'A' 'N' 'I'
inline constexpr uint32_t kAnimVersion = 0x020502D2;
inline constexpr uint32_t kAnimHeaderSize = 32;
inline constexpr uint32_t kAnimRecordFixedSize = 53;    // a packed record without its names
inline constexpr uint32_t kAnimNameField = 64;          // keyword, texture and effect buffers

struct AnimationHeader {
  uint32_t magic = kAnimMagic;
  uint32_t version = kAnimVersion;
  uint32_t one = 1;
  uint32_t size = 56;
  uint32_t width = 0, height = 0;
  uint32_t clip = 0;
  uint32_t frameCount = 0;
};

// One frame as loaded. Strings are zero-terminated, at most 63 bytes.
struct AnimFrame {
  char keyword[kAnimNameField] = "";
  char texture[kAnimNameField] = "";    // full texture resource name
  uint32_t reserved = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;   // source rectangle in the texture
  uint8_t alpha = 0;
  int32_t offsetX = 0, offsetY = 0;     // drawn there relative to the control
  int32_t method = 0;                   // BlendMode
  int32_t sleep = 0;                    // extra updates the frame stays
  char effect[kAnimNameField] = "";     // full sound effect resource name, or empty
};

// What GetFrameInfo fills.
enum AnimFrameInfo : uint32_t {
  ANIM_INFO_SPRITE = 0,   // SpriteDesc (24 bytes)
  ANIM_INFO_OFFSET = 1,   // two i32
  ANIM_INFO_METHOD = 2,   // i32
  ANIM_INFO_SLEEP = 3,    // i32
  ANIM_INFO_SOUND = 4,    // const SoundData* (pointer-sized)
};

class AnimationResource {
 public:
  AnimationResource() = default;
  virtual ~AnimationResource();                 // frees the frames
  AnimationResource(const AnimationResource&) = delete;
  AnimationResource& operator=(const AnimationResource&) = delete;

  virtual int32_t Width() const;                // header width, else frame 0's w
  virtual int32_t Height() const;               // header height, else frame 0's h
  virtual uint32_t FrameCount() const;          // header count, never more than the frames held
  virtual int32_t IndexOfKeyword(const char* keyword, uint32_t from) const;  // -1 when none
  virtual uint32_t CountKeyword(const char* keyword, uint32_t from) const;   // null counts every frame
  virtual const AnimFrame* FrameAt(uint32_t i) const;                        // null out of range
  virtual bool GetFrameInfo(uint32_t i, uint32_t what, void* out, uint32_t size) const;

  AnimationHeader header;
  std::deque<AnimFrame*> frames;                // owned, file order
};

// A frame resolved for drawing: the sprite first, so it can be drawn as one.
struct FrameView {
  SpriteDesc sprite;                            // texture handle, source rectangle, alpha
  int32_t offsetX = 0, offsetY = 0;
  int32_t method = 0;
  int32_t sleep = 0;
  const SoundData* sound = nullptr;             // played when the frame is selected
};

// ---- the frame view pool ----------------------------------------------------------
FrameView* TakeFrameView();                     // a zeroed record, recycled when one is free
void GiveBackFrameView(FrameView* view);        // to the end of the free list
size_t FreeFrameViewCount();

// ---- frame sounds ---------------------------------------------------------------------
// Plays a frame's sound once. No sound layer yet: the default does nothing.
using FrameSoundPlayer = std::function<void(const SoundData* sound)>;
void SetFrameSoundPlayer(FrameSoundPlayer player);   // empty = none
// Plays an effect for a control (volume 0..100, pan -100..100) and answers its
// channel; 0 without a sound layer.
using EffectPlayer = std::function<int(const SoundData* effect, int volume, int pan, float speed, bool loop)>;
void SetEffectPlayer(EffectPlayer player);           // empty = none
int PlayEffectSound(const SoundData* effect, int volume, int pan, float speed, bool loop);

// The playing state of one control's picture.
class AnimInstance {
 public:
  AnimInstance() = default;
  ~AnimInstance();                              // Clear
  AnimInstance(const AnimInstance&) = delete;
  AnimInstance& operator=(const AnimInstance&) = delete;

  void Play(int32_t loops, int32_t step, bool mute);   // loops < 0 forever, 0 stop; step 0 ignored
  void Advance(bool mute);                      // one control update
  // True when Advance can change nothing that is seen or heard: nothing
  // plays, or one silent picture is shown over and over without end.
  bool AdvanceChangesNothing() const;
  bool Moving() const;                          // steps left, not stopped, on one of its views
  int32_t SetFrame(int32_t i, bool mute, bool force);  // wraps i; the new current index
  const FrameView* CurrentView() const;         // null outside the views
  void SetAlpha(uint8_t value, int32_t mode, int32_t frame);  // mode 0 set, 1 add, 2 subtract; frame < 0 all
  void ClearChanged() { changed = 0; }
  void Clear();                                 // views back to the pool, initial values
  void Append(FrameView* view);

  std::deque<FrameView*> views;
  int32_t width = 0, height = 0;
  uint32_t clip = 0;
  uint32_t soundOn = 1;
  uint32_t stopped = 1;
  uint32_t changed = 0;
  int32_t current = 0;
  int32_t step = 1;
  int32_t stepsLeft = 0;                        // -1 forever, 0 finished
  int32_t ticksLeft = 0;
};

// ---- the two file forms -------------------------------------------------------------
// Both give a new animation or null with a log line; name is the resource's
// full name, for the messages. The script form parses with reader: size 0
// means data is a file name on disk, else size bytes of XML text.
AnimationResource* ParseAnimationScript(XmlReader* reader, const char* name, const void* data, uint32_t size);
AnimationResource* ParseAnimationBinary(const char* name, const void* data, uint32_t size);
bool IsPackedAnimation(const void* data, uint32_t size);   // at least 4 bytes, the magic first

// ---- writers (the asset generator and tests) ---------------------------------------------
// The packed form of these frames (count = frames.size(), each record's
// leading u32 its own length) and the equivalent XML script.
std::vector<uint8_t> PackAnimation(uint32_t width, uint32_t height, bool clip, const std::vector<AnimFrame>& frames);
std::string AnimationScript(uint32_t width, uint32_t height, bool clip, const std::vector<AnimFrame>& frames);
// A frame with the given texture rectangle, alpha 255 and the other fields 0.
AnimFrame MakeAnimFrame(const char* texture, int32_t x, int32_t y, int32_t w, int32_t h);
