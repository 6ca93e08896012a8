// The show and its control over real movie files: the play's end by time and
// by command, one command a frame, refused movies, and drawing through the
// renderer's show command.
#include "engine/movie/flash_show.h"
#include "engine/resources/file_loader.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "tests/files/test_support.h"
#include "tests/movie/movie_fixtures.h"
#include "tests/support/channel_capture.h"
#include "tests/ui/ui_fixture.h"

using namespace movie_test;
using swfw::Matrix;
using swfw::MovieWriter;
using swfw::ShapeBuilder;

namespace {

class MovieLog : public ChannelCapture {
 public:
  MovieLog() : ChannelCapture(plat::LogChannel::kMovie) {}
  std::vector<std::string> lines;

 protected:
  void Take(int, const std::string& text) override { lines.push_back(text); }
};

// Records the movie's commands instead of ending the play.
class RecordingFlash : public uiFlashCtrl {
 public:
  void OnCommand(const std::string& c, const std::string& a) override { got.push_back(c + "|" + a); }
  std::vector<std::string> got;
};

class FlashTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallMoviePlayer();
    LoadFlashModule(nullptr);
    previousDir = GetFileLoader().WorkDirectory();
    GetFileLoader().SetWorkDirectory(dir.path());
    capture = std::make_unique<MovieLog>();
  }
  void TearDown() override {
    capture.reset();
    GetFileLoader().SetWorkDirectory(previousDir);
    UiTest::TearDown();
    UnloadFlashModule();
  }
  template <class C = uiFlashCtrl>
  C* MakeControl(int w = 100, int h = 80) {
    auto* c = new C;
    EXPECT_TRUE(c->Create("flash", w, h, listener));
    EXPECT_TRUE(root->AddChild(c, 20, 10));
    return c;
  }
  // A movie of `frames` frames at 10 frames a second: a red square; commands
  // in the frames listed.
  std::string WriteMovie(const char* name, int frames, std::vector<std::pair<int, std::string>> commands = {}) {
    MovieWriter w(100, 80, 10);
    ShapeBuilder s;
    s.Rect(10, 10, 20, 20, s.SolidFill(0xFFFF0000));
    w.Place(1, w.AddShape(s));
    for (int f = 0; f < frames; ++f) {
      for (auto& [at, c] : commands)
        if (at == f) w.Command(c, "arg" + std::to_string(f));
      w.ShowFrame();
    }
    dir.write(name, w.Finish(true));
    return dir.file(name);
  }
  bool Logged(const std::string& part) const {
    for (auto& l : capture->lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  files_test::TempDir dir;
  std::string previousDir;
  std::unique_ptr<MovieLog> capture;
};

TEST_F(FlashTest, ACommandInTheFirstFrameEndsThePlayOnTheNextFrame) {
  auto* c = MakeControl();
  EXPECT_FALSE(c->IsVisible());
  EXPECT_FALSE(c->IsActive());
  ASSERT_TRUE(c->Play(WriteMovie("cmd.swf", 3, {{0, "done"}}).c_str(), 1, 1, 0));
  EXPECT_TRUE(c->IsVisible());
  EXPECT_TRUE(c->IsActive());
  Draw();
  EXPECT_TRUE(c->IsVisible());
  Frame();
  Draw();
  EXPECT_FALSE(c->IsVisible());
  EXPECT_FALSE(c->IsActive());
  EXPECT_FALSE(c->GetFlashShow()->IsPlaying());   // paused
}

TEST_F(FlashTest, CommandsArriveOnePerFrameInOrder) {
  auto* c = MakeControl<RecordingFlash>();
  // Two commands in the first frame, one in the second.
  ASSERT_TRUE(c->Play(WriteMovie("three.swf", 4, {{0, "a"}, {0, "b"}, {1, "c"}}).c_str(), 1, 1, 0));
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    Frame(100);
    seen.push_back(c->got.empty() ? "" : c->got.back());
    EXPECT_LE(c->got.size(), size_t(i + 1));
  }
  EXPECT_EQ(c->got, (std::vector<std::string>{"a|arg0", "b|arg0", "c|arg1"}));
  EXPECT_EQ(seen[0], "a|arg0");
  EXPECT_EQ(seen[1], "b|arg0");
  EXPECT_EQ(seen[2], "c|arg1");
}

TEST_F(FlashTest, AStopInTheFirstFrameHoldsTheMovieThereAndItsCommandsArriveOnce) {
  // Frame 0 stops and sends a command; a looping play would wrap and send it again.
  MovieWriter w(100, 80, 10);
  ShapeBuilder s;
  s.Rect(10, 10, 20, 20, s.SolidFill(0xFFFF0000));
  w.Place(1, w.AddShape(s));
  w.Stop();
  w.Command("first", "x");
  w.ShowFrame();
  w.ShowFrame();
  w.ShowFrame();
  dir.write("stop.swf", w.Finish(true));
  for (int rewind : {0, 1}) {
    SCOPED_TRACE(rewind);
    auto* c = MakeControl<RecordingFlash>();
    ASSERT_TRUE(c->Play(dir.file("stop.swf").c_str(), 1, rewind, 1));
    FlashShow* show = c->GetFlashShow();
    for (int i = 0; i < 10; ++i) {
      Frame(100);
      EXPECT_EQ(show->CurrentFrame(), 0) << i;
    }
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_EQ(c->got, std::vector<std::string>{"first|x"});
    root->RemoveChild(c, true);
  }
}

TEST_F(FlashTest, ALoopingMovieIsStoppedAfterTenSeconds) {
  auto* c = MakeControl();
  ASSERT_TRUE(c->Play(WriteMovie("loop.swf", 5).c_str(), 1, 1, 1));
  FlashShow* show = c->GetFlashShow();
  std::set<int> frames;
  for (int ms = 0; ms < 9900; ms += 100) {
    Frame(100);
    Draw();
    frames.insert(show->CurrentFrame());
    ASSERT_TRUE(c->IsVisible()) << ms;
  }
  EXPECT_EQ(frames.size(), 5u);                  // it went round
  EXPECT_EQ(show->State(), kShowPlaying);
  Frame(100);
  Draw();
  EXPECT_FALSE(c->IsVisible());
}

// The control's update is its show's alone: a picture bound to it and moves
// queued on it stay where they are while it plays, as they advance on any
// other control ticked beside it.
TEST_F(FlashTest, NoBoundPictureOrQueuedMoveAdvancesOnThePlayingControl) {
  auto* c = MakeControl<RecordingFlash>();
  ASSERT_TRUE(c->Play(WriteMovie("still.swf", 5).c_str(), 1, 1, 1));
  auto* plain = new GUI;
  ASSERT_TRUE(plain->Create("plain", 10, 10, listener));
  ASSERT_TRUE(root->AddChild(plain, 0, 0));
  for (GUI* g : {static_cast<GUI*>(c), plain}) {
    ASSERT_TRUE(g->SetAnimation("button", 0, 0, false));
    ASSERT_TRUE(g->Play(1, 1, true));
    ASSERT_TRUE(g->SlideTo(g->X() + 6, g->Y(), 2, false));
  }
  listener->notes.clear();
  for (int i = 0; i < 6; ++i) Frame(100);
  ASSERT_TRUE(c->IsPlayingMovie());
  EXPECT_EQ(c->X(), 20);
  EXPECT_EQ(Look(c), 0) << "the bound picture advanced";
  EXPECT_EQ(plain->X(), 6);
  EXPECT_EQ(Look(plain), 3);
  EXPECT_EQ(listener->Codes(kNotifyMoveQueueEmpty), (std::vector<Note>{{"plain", kNotifyMoveQueueEmpty, 0}}));
  EXPECT_EQ(listener->Codes(kNotifyAnimationEnd), (std::vector<Note>{{"plain", kNotifyAnimationEnd, 0}}));
}

TEST_F(FlashTest, AMovieThatEndsByItselfIsFinishedAndDrawsNothingMore) {
  auto* c = MakeControl();
  ASSERT_TRUE(c->Play(WriteMovie("short.swf", 2).c_str(), 1, 1, 0));
  Texture* back = Draw();
  EXPECT_EQ(back->At(20 + 15, 10 + 15), 0xFFFF0000);   // the square, at the control's place
  EXPECT_EQ(back->At(20 + 5, 10 + 5), 0xFF000000);     // the rest is transparent
  Frame(100);
  Frame(100);
  EXPECT_EQ(c->GetFlashShow()->State(), kShowFinished);
  back = Draw();
  EXPECT_EQ(back->At(20 + 15, 10 + 15), 0xFF000000);
  EXPECT_TRUE(c->IsVisible());                         // until the play time is over
}

TEST_F(FlashTest, BadOrForbiddenMoviesAreNotOpenedAndTheControlStaysHidden) {
  Bytes lzma = {'Z', 'W', 'S', 10, 20, 0, 0, 0};
  lzma.resize(20);
  dir.write("lzma.swf", lzma);
  dir.write("flash/text.swf", std::string("not a movie at all"));
  dir.write("good.swf", Timeline(2, 10));
  struct Case {
    std::string path;
    const char* logged;
  } cases[] = {
      {dir.file("lzma.swf"), "LZMA"},
      {dir.file("flash/text.swf"), "not a movie"},
      {dir.file("missing.swf"), "cannot be read"},
      {"http://example.invalid/good.swf", "refused"},
      {"file:good.swf", "refused"},
      {"flash\\..\\..\\good.swf", "refused"},
      {"/etc/hostname", "cannot be read"},            // outside the program's folder
      {"", "refused"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    capture->lines.clear();
    auto* c = MakeControl();
    EXPECT_FALSE(c->Play(k.path.c_str(), 1, 1, 0));
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(Logged(k.logged)) << (capture->lines.empty() ? "" : capture->lines.back());
    root->RemoveChild(c, true);
  }
  // A relative name inside the folder opens, with backslashes too.
  auto* c = MakeControl();
  EXPECT_TRUE(c->Play("good.swf", 1, 1, 0));
  EXPECT_FALSE(c->Play("flash\\..\\good.swf", 1, 1, 0));
}

TEST_F(FlashTest, WithoutShowSupportPlayFailsAndTheControlStaysHidden) {
  UnloadFlashModule();
  auto* c = MakeControl();
  EXPECT_FALSE(c->Play(WriteMovie("m.swf", 2).c_str(), 1, 1, 0));
  EXPECT_FALSE(c->IsVisible());
  EXPECT_EQ(c->ShowHandle(), 0u);
}

TEST_F(FlashTest, TheShowsOwnRules) {
  HSHOW h = CreateShow();
  ASSERT_NE(h, 0u);
  auto* show = static_cast<FlashShow*>(GetShow(h));
  ASSERT_TRUE(show->Open(WriteMovie("rules.swf", 3), 100, 80, nullptr, 0, 0));

  // The quality is clamped to the three levels.
  for (auto [q, want] : {std::pair{-4, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}}) {
    show->SetQuality(q);
    EXPECT_EQ(show->Quality(), want);
  }
  // The queue keeps the oldest commands and refuses more than it holds.
  for (int i = 0; i < 300; ++i) show->PushCommand("c" + std::to_string(i), "");
  EXPECT_EQ(show->QueuedCommands(), FlashShow::kMaxQueuedCommands);
  std::string cmd, args;
  ASSERT_TRUE(show->PopCommand(cmd, args));
  EXPECT_EQ(cmd, "c0");
  while (show->PopCommand(cmd, args)) {}
  EXPECT_EQ(cmd, "c255");
  EXPECT_TRUE(Logged("queue full"));

  // Suspension: stops and resumes; a resume without a suspend goes negative and does not play.
  show->Suspend();
  EXPECT_EQ(show->State(), kShowNotPlaying);
  EXPECT_FALSE(show->IsPlaying());
  show->Resume();
  EXPECT_EQ(show->State(), kShowPlaying);
  EXPECT_TRUE(show->IsPlaying());
  show->Pause();
  show->Resume();
  EXPECT_EQ(show->SuspendCount(), -1);
  EXPECT_FALSE(show->IsPlaying());

  // A show that is not playing draws nothing and answers 1.
  show->Suspend();
  show->Suspend();
  std::unique_ptr<Texture> t(Texture::Create(100, 80, 0xFF000000));
  EXPECT_TRUE(show->Draw(t.get(), 0, 0, 0, 0, 1));
  EXPECT_EQ(t->At(15, 15), 0xFF000000u);
  EXPECT_EQ(t->At(50, 50), 0xFF000000u);

  // The dirty flag: set by a new frame, cleared by the look.
  RECT r;
  show->Resume();
  show->Resume();
  EXPECT_EQ(show->State(), kShowPlaying);
  show->GetRect(&r);
  EXPECT_FALSE(show->GetRect(&r));
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 80);
  show->GotoFrameAndPlay(2);
  show->Update();
  EXPECT_TRUE(show->GetRect(&r));
  FreeShow(h);
}

// A label is found whatever its case, by the show's call of a labelled frame
// and by the movie's own jump to a label, as by the player's jump.
TEST_F(FlashTest, LabelsAreFoundWhateverTheirCase) {
  MovieWriter w(100, 80, 10);
  w.Stop();
  w.Command("unlabelled", "");                    // a frame without a label: no label names it
  w.ShowFrame();                                  // 0
  w.Label("Reached");
  w.Command("reached", "");
  w.ShowFrame();                                  // 1
  std::vector<uint8_t> jump{0x8C, 8, 0};          // go to the label "REACHED"
  for (char ch : std::string("REACHED")) jump.push_back(uint8_t(ch));
  jump.insert(jump.end(), {0, 0});
  w.RawTag(12, jump);
  w.ShowFrame();                                  // 2
  w.ShowFrame();                                  // 3
  dir.write("labels.swf", w.Finish(false));
  HSHOW h = CreateShow();
  ASSERT_NE(h, 0u);
  auto* show = static_cast<FlashShow*>(GetShow(h));
  ASSERT_TRUE(show->Open(dir.file("labels.swf"), 100, 80, nullptr, 0, 0));
  auto commands = [&] {
    std::vector<std::string> got;
    std::string c, a;
    while (show->PopCommand(c, a)) got.push_back(c);
    return got;
  };
  EXPECT_EQ(commands(), std::vector<std::string>{"unlabelled"}) << "the first frame ran when opened";
  for (const char* label : {"REACHED", "reached", "Reached"}) {
    show->CallLabel("", label);                   // runs the frame's actions, stays where it is
    EXPECT_EQ(commands(), std::vector<std::string>{"reached"}) << label;
    EXPECT_EQ(show->CurrentFrame(), 0) << label;
  }
  for (const char* label : {"Reach", ""}) {
    show->CallLabel("", label);
    EXPECT_TRUE(commands().empty()) << "\"" << label << "\" named a frame";
  }
  show->GotoFrameAndPlay(2);                      // its action jumps back to the label
  EXPECT_EQ(show->CurrentFrame(), 1);
  EXPECT_EQ(commands(), std::vector<std::string>{"reached"});
  FreeShow(h);
}

TEST(MoviePaths, OnlyNamesInsideTheFolderAreAllowed) {
  for (auto [path, ok] : std::initializer_list<std::pair<const char*, bool>>{
           {"flash\\dao.swf", true}, {"flash/dao.swf", true}, {"/opt/game/flash/dao.swf", true},
           {"a..b.swf", true}, {"", false}, {"..", false}, {"flash/../../x.swf", false}, {"..\\x.swf", false},
           {"http://host/x.swf", false}, {"C:x.swf", false}, {"javascript:alert(1)", false}})
    EXPECT_EQ(MoviePathAllowed(path), ok) << path;
}

}  // namespace
