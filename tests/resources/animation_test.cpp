// Animations: both file forms (read, written and read back, hostile input)
// and the playing state of an instance.
#include "engine/graphics/scene_changes.h"
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/xml_reader.h"
#include "tests/resources/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Reader {
  XmlReader* x = CreateXmlReader();
  ~Reader() { x->Release(); }
};

std::unique_ptr<AnimationResource> Script(const std::string& text, const char* name = "PUBLIC.a") {
  Reader r;
  return std::unique_ptr<AnimationResource>(ParseAnimationScript(r.x, name, text.data(), uint32_t(text.size())));
}

std::unique_ptr<AnimationResource> Packed(const std::vector<uint8_t>& bytes) {
  return std::unique_ptr<AnimationResource>(ParseAnimationBinary("PUBLIC.p", bytes.data(), uint32_t(bytes.size())));
}

void ExpectSameFrame(const AnimFrame& a, const AnimFrame& b) {
  EXPECT_STREQ(a.keyword, b.keyword);
  EXPECT_STREQ(a.texture, b.texture);
  EXPECT_STREQ(a.effect, b.effect);
  EXPECT_EQ(std::vector<int>({a.x, a.y, a.w, a.h, a.alpha, a.offsetX, a.offsetY, a.method, a.sleep}),
            std::vector<int>({b.x, b.y, b.w, b.h, b.alpha, b.offsetX, b.offsetY, b.method, b.sleep}));
}

// Three frames that use every field: keywords, names with and without a name
// space, negative numbers, an effect on one frame only.
std::vector<AnimFrame> SampleFrames() {
  std::vector<AnimFrame> frames;
  AnimFrame a = MakeAnimFrame("game.cards", 0, 0, 32, 16);
  std::strcpy(a.keyword, "red");
  a.offsetX = -3;
  a.offsetY = 7;
  a.method = 1;
  a.sleep = 2;
  std::strcpy(a.effect, "game.click");
  frames.push_back(a);
  AnimFrame b = MakeAnimFrame("PUBLIC.cards", 32, 0, 32, 16);
  std::strcpy(b.keyword, "red");
  b.alpha = 128;
  frames.push_back(b);
  AnimFrame c = MakeAnimFrame("PUBLIC.other", 0, 16, 8, 8);
  std::strcpy(c.keyword, "black");
  c.method = 3;
  c.sleep = 0;
  frames.push_back(c);
  return frames;
}

TEST(AnimationScript, VocabularyDefaultsAndNames) {
  auto anim = Script(R"(<Animation Size=" 40, 30" CLIP="5">
      <aniframe keyword="red" texture="cards" bounds="1,2,3,4" alpha="511" offset="5, -6" method="2" sleep="3" effect="click"/>
      <ANIFRAME keyword="a.b" texresname="game.cards" texrange="9,8" waittime="4"/>
      <aniframe keyword="x/y" texture="t" texrange="ignored" bounds="7,7,7,7,99"/>
    </Animation>)");
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->FrameCount(), 3u);
  EXPECT_EQ(anim->Width(), 40);
  EXPECT_EQ(anim->Height(), 30);
  EXPECT_EQ(anim->header.clip, 1u);
  EXPECT_EQ(anim->header.size, 56u);
  const AnimFrame* f = anim->FrameAt(0);
  EXPECT_STREQ(f->keyword, "red");
  EXPECT_STREQ(f->texture, "PUBLIC.cards");
  EXPECT_STREQ(f->effect, "PUBLIC.click");
  EXPECT_EQ(std::vector<int>({f->x, f->y, f->w, f->h, f->alpha, f->offsetX, f->offsetY, f->method, f->sleep}),
            std::vector<int>({1, 2, 3, 4, 255, 5, -6, 2, 3}));
  f = anim->FrameAt(1);
  EXPECT_STREQ(f->keyword, "");   // not a bare name
  EXPECT_STREQ(f->texture, "game.cards");
  EXPECT_EQ(std::vector<int>({f->x, f->y, f->w, f->h, f->alpha, f->sleep}), std::vector<int>({9, 8, 0, 0, 0, 4}));
  EXPECT_STREQ(f->effect, "");
  f = anim->FrameAt(2);
  EXPECT_STREQ(f->keyword, "");
  EXPECT_EQ(std::vector<int>({f->x, f->y, f->w, f->h}), std::vector<int>({7, 7, 7, 7}));  // "bounds" first

  // Without a size the first frame's size is used.
  anim = Script(R"(<animation><aniframe texture="t" bounds="0,0,12,34" alpha="255"/></animation>)");
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->Width(), 12);
  EXPECT_EQ(anim->Height(), 34);
  EXPECT_EQ(anim->header.clip, 0u);
}

TEST(AnimationScript, FailuresAreLoggedAndGiveNull) {
  const std::string longName(60, 'n');
  struct Case {
    std::string text, line;
  } cases[] = {
      {"<frames/>", "获取动画 PUBLIC.a 的数据失败!"},
      {R"(<animation size="3,4"/>)", "获取动画 PUBLIC.a 的帧数据失败!(size=3,4)"},
      {R"(<animation><aniframe texture="t"/><aniframe bounds="1,1,1,1"/></animation>)",
       "创建动画 PUBLIC.a 的第 1 帧时获取纹理失败!"},
      {"<animation><aniframe", "动画解析器加载 resname=PUBLIC.a 失败![memory err]"},
      // A lead byte last: the parser's step over the character must stay in the buffer.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><animation><aniframe texture=\"\xD2",
       "动画解析器加载 resname=PUBLIC.a 失败![memory err]"},
      {R"(<animation><aniframe texture=")" + longName + R"("/></animation>)", "加载动画 PUBLIC.a 时动画脚本异常!"},
      {R"(<animation><aniframe texture="t" effect=")" + longName + R"("/></animation>)",
       "加载动画 PUBLIC.a 时动画脚本异常!"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(Script(c.text), nullptr) << c.text;
    EXPECT_TRUE(log.Has(c.line)) << c.text << "\n" << log.All();
  }
  LogCapture log;
  EXPECT_EQ(ParseAnimationScript(nullptr, "PUBLIC.a", "<animation/>", 12), nullptr);
  EXPECT_TRUE(log.Has("动画解析器错误! resname=PUBLIC.a"));
  Reader r;
  EXPECT_EQ(ParseAnimationScript(r.x, "PUBLIC.a", nullptr, 5), nullptr);
  EXPECT_TRUE(log.Has("加载动画 PUBLIC.a 时动画脚本异常!"));
  EXPECT_EQ(ParseAnimationScript(r.x, "PUBLIC.a", "/nonexistent/anim.xml", 0), nullptr);
  EXPECT_TRUE(log.Has("动画解析器加载 resname=PUBLIC.a 失败![script=/nonexistent/anim.xml]"));
}

TEST(AnimationForms, BothWritersReadBackTheSameFrames) {
  const std::vector<AnimFrame> frames = SampleFrames();
  auto packed = Packed(PackAnimation(64, 16, true, frames));
  std::string text = AnimationScript(64, 16, true, frames);
  auto script = Script(text);
  ASSERT_TRUE(packed);
  ASSERT_TRUE(script) << text;
  for (auto* anim : {packed.get(), script.get()}) {
    EXPECT_EQ(anim->header.magic, kAnimMagic);
    EXPECT_EQ(anim->header.version, kAnimVersion);
    EXPECT_EQ(std::vector<uint32_t>({anim->header.width, anim->header.height, anim->header.clip, anim->FrameCount()}),
              std::vector<uint32_t>({64, 16, 1, 3}));
    for (size_t i = 0; i < frames.size(); ++i) ExpectSameFrame(*anim->FrameAt(uint32_t(i)), frames[i]);
  }
  // The packed reader names without a name space as the script does.
  std::vector<AnimFrame> bare = {MakeAnimFrame("cards", 0, 0, 1, 1)};
  std::strcpy(bare[0].effect, "ding");
  auto p = Packed(PackAnimation(0, 0, false, bare));
  ASSERT_TRUE(p);
  EXPECT_STREQ(p->FrameAt(0)->texture, "PUBLIC.cards");
  EXPECT_STREQ(p->FrameAt(0)->effect, "PUBLIC.ding");
  EXPECT_TRUE(IsPackedAnimation(PackAnimation(0, 0, false, bare).data(), 4));
  EXPECT_FALSE(IsPackedAnimation(text.data(), uint32_t(text.size())));
}

// Names holding the characters XML gives a meaning to are written as
// entities; written raw, a quote ended the attribute and lost the frame.
TEST(AnimationScript, NamesWithMarkupCharactersReadBack) {
  std::vector<AnimFrame> frames = {MakeAnimFrame("PUBLIC.a\"b", 0, 0, 1, 1), MakeAnimFrame("PUBLIC.x&y<z>", 1, 1, 2, 2)};
  std::strcpy(frames[0].effect, "PUBLIC.say \"hi\"");
  std::strcpy(frames[1].keyword, "k&amp;");
  const std::string text = AnimationScript(2, 2, false, frames);
  auto script = Script(text);
  ASSERT_TRUE(script) << text;
  ASSERT_EQ(script->FrameCount(), 2u) << text;
  for (size_t i = 0; i < frames.size(); ++i) ExpectSameFrame(*script->FrameAt(uint32_t(i)), frames[i]);
}

// Writes a u32 at a byte offset of a packed file.
void Poke(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(AnimationPacked, HostileDataIsRefusedWithinItsBounds) {
  const std::vector<uint8_t> good = PackAnimation(64, 16, false, SampleFrames());
  // Every truncation fails, whichever field it cuts, and reads nothing beyond the size.
  for (size_t n = 0; n < good.size(); ++n) {
    LogCapture log;
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    auto anim = ParseAnimationBinary("PUBLIC.p", cut.empty() ? nullptr : cut.data(), uint32_t(n));
    EXPECT_EQ(anim, nullptr) << n;
    EXPECT_TRUE(log.Has("动画数据异常")) << n;
    delete anim;
  }
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    const char* line;       // null: refused without a line
  } cases[] = {
      {"frame count 0", 28, 0, "获取动画 PUBLIC.p 的帧数据失败!(size=64,16)"},
      {"count beyond the data", 28, 1000000, "加载动画 PUBLIC.p 时动画数据异常!"},
      {"count of all ones", 28, 0xFFFFFFFF, "加载动画 PUBLIC.p 时动画数据异常!"},
      {"keyword length 64", 36, 64, "加载动画 PUBLIC.p 时动画数据异常!"},
      {"keyword length huge", 36, 0xFFFFFFF0, "加载动画 PUBLIC.p 时动画数据异常!"},
      {"wrong magic", 0, 0x494E4188, nullptr},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::vector<uint8_t> b = good;
    Poke(b, c.at, c.value);
    EXPECT_EQ(Packed(b), nullptr) << c.what;
    if (c.line) EXPECT_TRUE(log.Has(c.line)) << c.what << "\n" << log.All();
    else EXPECT_TRUE(log.lines.empty()) << c.what;
  }
  // A 60-byte bare texture name is within its field, but not once the name space is added.
  std::vector<AnimFrame> f = {MakeAnimFrame(std::string(60, 't').c_str(), 0, 0, 1, 1)};
  LogCapture log;
  EXPECT_EQ(Packed(PackAnimation(1, 1, false, f)), nullptr);
  EXPECT_TRUE(log.Has("动画数据异常"));
  // A zero byte ends a name, also before a point further on.
  std::vector<AnimFrame> z = {MakeAnimFrame("x", 0, 0, 1, 1)};
  std::vector<uint8_t> zb = PackAnimation(1, 1, false, z);
  const uint8_t named[] = {'a', 0, '.', 'b'};
  zb.erase(zb.begin() + 44, zb.begin() + 45);          // the one-byte texture name "x"
  zb.insert(zb.begin() + 44, named, named + 4);
  Poke(zb, 40, 4);
  auto zf = Packed(zb);
  ASSERT_TRUE(zf);
  EXPECT_STREQ(zf->FrameAt(0)->texture, "PUBLIC.a");
  // The leading u32 of a record is not used.
  std::vector<uint8_t> b = good;
  Poke(b, 32, 0xFFFFFFFF);
  EXPECT_TRUE(Packed(b));
}

TEST(AnimationResource, KeywordsAndFrameInfo) {
  AnimationResource anim;
  const char* keys[] = {"a", "b", "a", "", "a"};
  for (const char* k : keys) {
    auto* f = new AnimFrame(MakeAnimFrame("PUBLIC.none", 1, 2, 3, 4));
    std::strcpy(f->keyword, k);
    f->offsetX = 5;
    f->offsetY = 6;
    f->sleep = 7;
    anim.frames.push_back(f);
  }
  EXPECT_EQ(anim.FrameCount(), 5u);
  EXPECT_EQ(anim.CountKeyword(nullptr, 2), 3u);
  EXPECT_EQ(anim.CountKeyword("a", 1), 2u);
  EXPECT_EQ(anim.CountKeyword("a", 5), 0u);
  EXPECT_EQ(anim.IndexOfKeyword("a", 1), 2);
  EXPECT_EQ(anim.IndexOfKeyword("b", 2), -1);
  EXPECT_EQ(anim.IndexOfKeyword("a", 5), -1);
  EXPECT_EQ(anim.FrameAt(5), nullptr);
  // A header that claims more frames than are held never sends callers past the end.
  anim.header.frameCount = 9;
  EXPECT_EQ(anim.FrameCount(), 5u);

  SpriteDesc d;
  ASSERT_TRUE(anim.GetFrameInfo(0, ANIM_INFO_SPRITE, &d, sizeof d));
  EXPECT_EQ(std::vector<int>({int(d.texture), d.x, d.y, d.w, d.h, d.alpha}), std::vector<int>({0, 1, 2, 3, 4, 255}));
  int32_t v[2] = {};
  ASSERT_TRUE(anim.GetFrameInfo(4, ANIM_INFO_OFFSET, v, 8));
  EXPECT_EQ(v[0] * 10 + v[1], 56);
  ASSERT_TRUE(anim.GetFrameInfo(1, ANIM_INFO_SLEEP, v, 4));
  EXPECT_EQ(v[0], 7);
  EXPECT_FALSE(anim.GetFrameInfo(1, ANIM_INFO_SLEEP, v, 8));   // size does not match
  EXPECT_FALSE(anim.GetFrameInfo(5, ANIM_INFO_SLEEP, v, 4));   // out of range
  EXPECT_FALSE(anim.GetFrameInfo(0, ANIM_INFO_METHOD, nullptr, 4));
  EXPECT_FALSE(anim.GetFrameInfo(0, 9, v, 4));
}

// ---- the instance ----------------------------------------------------------------------
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameSoundPlayer([this](const SoundData* s) { played.push_back(s); });
  }
  void TearDown() override { SetFrameSoundPlayer(nullptr); }
  // n views; view i sleeps sleeps[i] (0 when not given) and view 1 has a sound.
  void Fill(int n, std::vector<int> sleeps = {}) {
    inst.Clear();
    for (int i = 0; i < n; ++i) {
      FrameView* v = TakeFrameView();
      v->sprite.alpha = 100;
      v->sleep = size_t(i) < sleeps.size() ? sleeps[size_t(i)] : 0;
      if (i == 1) v->sound = &sound;
      inst.Append(v);
    }
  }
  AnimInstance inst;
  SoundData sound;
  std::vector<const SoundData*> played;
};

TEST_F(InstanceTest, SetFrameWrapsAndReportsChanges) {
  Fill(5);
  struct Case {
    int index;
    bool force;
    int current, changed;
  } cases[] = {{-1, false, 4, 1}, {7, false, 2, 1}, {2, false, 2, 0}, {2, true, 2, 1}, {5, false, 0, 1},
               {-6, false, 4, 1}, {INT32_MIN, false, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(inst.SetFrame(c.index, true, c.force), c.current) << c.index;
    EXPECT_EQ(int(inst.changed), c.changed) << c.index;
  }
  AnimInstance empty;
  EXPECT_EQ(empty.SetFrame(3, false, true), 0);
  EXPECT_EQ(empty.CurrentView(), nullptr);
}

TEST_F(InstanceTest, PlayCountsStepsAndAStepOfZeroDoesNothing) {
  Fill(6);
  struct Case {
    int loops, step;
    int stepsLeft, stopped;
  } cases[] = {{0, 1, 0, 1}, {-1, 1, -1, 0}, {2, 2, 6, 0}, {1, -4, 1, 0}, {1, 7, 0, 1}, {3, 1, 18, 0}};
  for (const Case& c : cases) {
    inst.Play(c.loops, c.step, false);
    EXPECT_EQ(inst.stepsLeft, c.stepsLeft) << c.loops << "," << c.step;
    EXPECT_EQ(int(inst.stopped), c.stopped) << c.loops << "," << c.step;
    EXPECT_EQ(inst.step, c.step);
  }
  inst.Play(2, 0, true);  // ignored: no division, no motion
  EXPECT_EQ(inst.stepsLeft, 18);
  EXPECT_EQ(inst.step, 1);
  EXPECT_EQ(inst.soundOn, 1u);
}

// What the frame loop may leave unticked: an instance whose advance can
// change nothing seen or heard. Each case's claim is held against advances.
TEST_F(InstanceTest, AnAdvanceThatChangesNothingIsKnownAsSuch) {
  struct Case {
    const char* what;
    int views, loops;
    bool sounding, mute, nothing;
  } cases[] = {
      {"stopped", 3, 0, false, false, true},
      {"one silent picture forever", 1, -1, false, false, true},
      {"one picture with a sound, muted", 1, -1, true, true, true},
      {"one picture with a sound", 1, -1, true, false, false},
      {"one picture a few times: its end is told", 1, 3, false, false, false},
      {"two pictures forever", 2, -1, false, true, false},
  };
  for (const Case& c : cases) {
    Fill(c.views);
    inst.views[0]->sound = c.sounding ? &sound : nullptr;
    inst.SetFrame(0, true, false);
    inst.Play(c.loops, 1, c.mute);
    EXPECT_EQ(inst.AdvanceChangesNothing(), c.nothing) << c.what;
    played.clear();
    const int stepsBefore = inst.stepsLeft;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
      inst.Advance(false);
      changed = changed || inst.changed || inst.current != 0;
    }
    if (c.nothing) {
      EXPECT_FALSE(changed) << c.what;
      EXPECT_TRUE(played.empty()) << c.what;
      EXPECT_EQ(inst.stepsLeft, stepsBefore) << c.what;
    }
  }
}

// Asked again to do what it already does, an instance has nothing to report.
TEST_F(InstanceTest, PlayingAgainAsBeforeIsNoChange) {
  Fill(1);
  inst.Play(-1, 1, true);
  const uint64_t at = SceneChangeCount();
  inst.Play(-1, 1, true);
  EXPECT_EQ(SceneChangeCount(), at);
  inst.Play(-1, 1, false);
  EXPECT_NE(SceneChangeCount(), at) << "the sound was turned on";
  const uint64_t again = SceneChangeCount();
  inst.Play(2, 1, false);
  EXPECT_NE(SceneChangeCount(), again) << "a count of steps was set";
}

// Sleeps read from a file may be negative, down to the lowest value: such a
// view moves on at the next update, like a sleep of 0 (counting down from the
// lowest value overflowed).
TEST_F(InstanceTest, NegativeSleepsMoveOnAtOnce) {
  Fill(3, {INT32_MIN, -1, INT32_MIN});
  inst.SetFrame(0, true, false);
  inst.Play(-1, 1, true);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    inst.Advance(true);
    shown.push_back(inst.current);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(InstanceTest, AdvanceShowsEachViewForSleepPlusOneUpdates) {
  Fill(4, {1, 0, 2, 0});
  inst.SetFrame(0, true, false);
  inst.Play(1, 1, false);
  std::vector<int> shown;
  int updates = 0;
  while (inst.stepsLeft != 0 && updates < 50) {
    inst.Advance(false);
    ++updates;
    shown.push_back(inst.current);
  }
  // View 0 stays 2 updates, view 1 one, view 2 three, view 3 one; the end
  // comes when view 3's time runs out, without moving the frame.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 2, 3, 3}));
  EXPECT_EQ(inst.current, 3);
  EXPECT_EQ(played.size(), 1u);   // view 1's sound, once
  // Played muted, the sound stays silent; forever never ends.
  played.clear();
  inst.SetFrame(0, true, false);
  inst.Play(-1, 1, true);
  for (int i = 0; i < 40; ++i) inst.Advance(false);
  EXPECT_EQ(inst.stepsLeft, -1);
  EXPECT_TRUE(played.empty());
  // Backwards.
  inst.SetFrame(0, true, false);
  inst.Play(1, -1, false);
  inst.Advance(true);
  inst.Advance(true);
  EXPECT_EQ(inst.current, 3);
}

TEST_F(InstanceTest, AlphaModesSaturateAndClearRecyclesViews) {
  Fill(3);
  inst.SetAlpha(200, 1, -1);
  for (FrameView* v : inst.views) EXPECT_EQ(v->sprite.alpha, 255);
  inst.SetAlpha(60, 2, 1);
  inst.SetAlpha(7, 0, 2);
  inst.SetAlpha(9, 3, -1);   // unknown mode
  inst.SetAlpha(9, 0, 3);    // out of range
  EXPECT_EQ(std::vector<int>({inst.views[0]->sprite.alpha, inst.views[1]->sprite.alpha, inst.views[2]->sprite.alpha}),
            std::vector<int>({255, 195, 7}));
  inst.SetAlpha(250, 2, 2);
  EXPECT_EQ(inst.views[2]->sprite.alpha, 0);

  std::vector<FrameView*> before(inst.views.begin(), inst.views.end());
  size_t freeBefore = FreeFrameViewCount();
  inst.Clear();
  EXPECT_EQ(FreeFrameViewCount(), freeBefore + 3);
  EXPECT_EQ(inst.stopped, 1u);
  EXPECT_EQ(inst.step, 1);
  // Taking again reuses the records (zeroed) before anything new is made.
  std::vector<FrameView*> taken;
  while (FreeFrameViewCount() > 0) taken.push_back(TakeFrameView());
  for (FrameView* v : before) EXPECT_NE(std::find(taken.begin(), taken.end(), v), taken.end());
  for (FrameView* v : taken) {
    EXPECT_EQ(v->sprite.alpha, 0);
    GiveBackFrameView(v);
  }
}

}  // namespace
