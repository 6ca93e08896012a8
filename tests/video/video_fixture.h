// A headless root, a manager on the scripted service, and a sink that records
// each event with the thread it came on.
#pragma once

#include "tests/support/channel_capture.h"
#include "tests/support/fake_video_sdk.h"
#include "tests/ui/ui_fixture.h"
#include "video/video_chat.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

// What a callback delivered and the thread it ran on; a and b hold its arguments in order, with 0
// for one it lacks.
struct VideoEvent {
  uint32_t code, a, b;
  std::thread::id thread;
};

// Gives the callbacks the codes 3024 to 3030 in declaration order, so OnLogin(42, 0) is stored as
// {3026, 42, 0}.
class RecordingSink : public VideoChatEvents {
 public:
  void OnConnect(bool ok) override { Add(3024, ok, 0); }
  void OnLinkClose() override { Add(3025, 0, 0); }
  void OnLogin(uint32_t u, uint32_t e) override { Add(3026, u, e); }
  void OnCameraState(uint32_t u, uint32_t s) override { Add(3027, u, s); }
  void OnUserVideoReady(uint32_t u, uint32_t e) override { Add(3028, u, e); }
  void OnUserVideoGone(uint32_t u, uint32_t z) override { Add(3029, u, z); }
  void OnFirstFrame(uint32_t u, uint32_t z) override { Add(3030, u, z); }
  std::vector<VideoEvent> events;
  // Leaves out the thread, so a test can compare the whole sequence, order included, with a
  // literal list.
  std::vector<std::vector<uint32_t>> Plain() const {
    std::vector<std::vector<uint32_t>> out;
    for (auto& e : events) out.push_back({e.code, e.a, e.b});
    return out;
  }

 private:
  void Add(uint32_t c, uint32_t a, uint32_t b) { events.push_back({c, a, b, std::this_thread::get_id()}); }
};

class VideoLines : public ChannelCapture {
 public:
  VideoLines() : ChannelCapture(plat::LogChannel::kVideo) {}
  std::vector<std::string> lines;
  // Matches part of a line, so a test need not spell out the rest.
  bool Has(const std::string& s) const {
    for (auto& l : lines) if (l.find(s) != std::string::npos) return true;
    return false;
  }

 protected:
  void Take(int, const std::string& text) override { lines.push_back(text); }
};

class VideoTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto sdk = std::make_unique<FakeVideoSdk>();
    // The raw pointer is taken before the move, which leaves sdk empty; it is for scripting the
    // service and owns nothing.
    fake = sdk.get();
    chat = std::make_unique<VideoChat>(std::move(sdk));
    ASSERT_TRUE(chat->Create("多媒体窗口", window));
    chat->SetEventSink(&sink);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, sink before chat. Resetting here ends the manager
    // while its sink still exists and before the base class tears down.
    chat.reset();
    UiTest::TearDown();
  }
  // The manager logged in as `own`, and remote users in the room.
  void LogIn(uint32_t own) {
    fake->Say(kVideoNotifyLogin, own, 0);
    Pump();
  }
  void Enter(uint32_t user) {
    fake->Say(kVideoNotifyUserAtRoom, user, 1);
    Pump();
  }
  std::vector<VideoEvent> Events(uint32_t code) const {
    std::vector<VideoEvent> out;
    for (auto& e : sink.events) if (e.code == code) out.push_back(e);
    return out;
  }

  FakeVideoSdk* fake = nullptr;
  std::unique_ptr<VideoChat> chat;
  RecordingSink sink;
};
