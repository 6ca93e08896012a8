// A scripted video service for tests: records every call, answers as told,
// and on request hands notifications to the manager and pushes frames from a
// thread of its own, as a real service would.
#pragma once

#include "video/video_sdk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Stands in for the video service by writing its calls into a text log and answering from fields
// the test fills in beforehand. InitSdk and SetVideoDataCallback keep the target and the callback
// they are given; Say and PushFrame later use these to drive the manager, and do nothing while
// none is registered. The overrides pass through Note, which also counts what arrives once Release
// has been called. Release clears neither the target nor the callback, so a test can still send a
// late notification or frame.
class FakeVideoSdk : public VideoSdk {
 public:
  // ---- the script ----
  std::vector<std::string> calls;                 // "Connect host 5000", "Camera 7 1", ...
  int result = 0;                                 // answer of the operations
  // Also changed by UserCameraControl, so a state read after a successful control call reflects
  // it.
  std::map<uint32_t, uint32_t> cameraStates;      // GetCameraState; missing: failure
  std::map<uint32_t, std::string> names;          // GetUserName; missing: failure
  std::vector<uint32_t> online;                   // GetOnlineUser
  // Added in the filling call alone and not stored in online, so a later count call still reports
  // the old size.
  uint32_t onlineGrowsBy = 0;                     // the second GetOnlineUser finds this many more
  std::vector<uint32_t> onlineCapacities;         // the capacity each filling GetOnlineUser was given
  VideoNotifyTarget* target = nullptr;
  VideoDataCallback callback = nullptr;
  void* callbackData = nullptr;
  bool released = false;
  int callsAfterRelease = 0;
  std::vector<std::string>* mirror = nullptr;     // also gets every call (outlives the fake)

  void Say(uint32_t code, uintptr_t a, intptr_t b) { if (target) target->Notify(code, a, b); }
  // A frame from another thread, as the service delivers it; joined before returning.
  void PushFrame(uint32_t user, int32_t w, int32_t h, const std::vector<uint32_t>& pixels, int32_t declaredBytes = -1) {
    // Capturing by reference holds because the join below keeps the arguments alive until the
    // callback has returned.
    std::thread t([&] {
      if (!callback) return;
      VideoFrameInfo info;
      info.width = w;
      info.height = h;
      // A negative declaredBytes means the true size: 4 pixels give 16 bytes. Zero or more is
      // passed on as told, so a test can declare a size that disagrees with the pixels.
      info.bytes = declaredBytes >= 0 ? uint32_t(declaredBytes) : uint32_t(pixels.size() * 4);
      callback(user, reinterpret_cast<const uint8_t*>(pixels.data()), info.bytes, info, callbackData);
    });
    t.join();
  }
  bool Called(const std::string& call) const {
    for (auto& c : calls) if (c == call) return true;
    return false;
  }

  // ---- VideoSdk ----
  int GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) override {
    Note("Version");
    *major = 9; *minor = 1;
    std::snprintf(text, size, "fake");
    return 0;
  }
  // Answers 0 whatever result says, as the callback setters do, so a scripted failure first shows
  // at Connect.
  int InitSdk(VideoNotifyTarget* t, uint32_t flags) override { Note("Init " + std::to_string(flags)); target = t; return 0; }
  int SetVideoDataCallback(uint32_t format, VideoDataCallback cb, void* data) override {
    Note(cb ? "VideoCallback " + std::to_string(format) : "VideoCallback off");
    callback = cb; callbackData = data;
    return 0;
  }
  int SetAudioDataCallback(AudioDataCallback, void*) override { Note("AudioCallback"); return 0; }
  int SetVolumeChangeCallback(VolumeChangeCallback, void*) override { Note("VolumeCallback"); return 0; }
  int Connect(const char* s, uint32_t port) override { Note(std::string("Connect ") + s + " " + std::to_string(port)); return result; }
  int Login(const char* u, const char* p, uint32_t f) override {
    Note(std::string("Login ") + u + " " + std::to_string(f)); (void)p; return result; }
  int EnterRoom(uint32_t room, const char*, uint32_t f) override { Note("Enter " + std::to_string(room) + " " + std::to_string(f)); return result; }
  // The signed cast logs an id of all one bits as "Leave -1".
  int LeaveRoom(uint32_t room) override { Note("Leave " + std::to_string(int32_t(room))); return result; }
  int Logout() override { Note("Logout"); return result; }
  int Release() override { Note("Release"); released = true; return result; }
  int UserCameraControl(uint32_t user, uint32_t open) override {
    Note("Camera " + std::to_string(int32_t(user)) + " " + std::to_string(open));
    // The count check comes before the indexing, which would otherwise insert an unknown user and
    // make GetCameraState succeed for them.
    if (result == 0 && cameraStates.count(user) && cameraStates[user] != kCameraNone) cameraStates[user] = open ? kCameraOpen : kCameraClosed;
    return result;
  }
  int GetCameraState(uint32_t user, uint32_t* state) override {
    Note("CameraState " + std::to_string(int32_t(user)));
    auto it = cameraStates.find(user);
    if (it == cameraStates.end()) return 1;
    *state = it->second;
    return 0;
  }
  int GetUserName(uint32_t user, char* text, uint32_t size) override {
    Note("Name " + std::to_string(int32_t(user)));
    auto it = names.find(user);
    if (it == names.end()) return 1;
    std::snprintf(text, size, "%s", it->second.c_str());
    return 0;
  }
  int GetOnlineUser(uint32_t* ids, uint32_t* count) override {
    Note(ids ? "Online fill" : "Online count");
    if (!ids) { *count = uint32_t(online.size()); return 0; }
    onlineCapacities.push_back(*count);
    std::vector<uint32_t> all = online;
    for (uint32_t i = 0; i < onlineGrowsBy; ++i) all.push_back(70000 + i);
    // With 2 users online, 3 more grown and a capacity of 2, the caller gets the first 2 of 5 and
    // a count of 2.
    uint32_t n = std::min<uint32_t>(*count, uint32_t(all.size()));
    for (uint32_t i = 0; i < n; ++i) ids[i] = all[i];
    *count = n;
    return 0;
  }

 private:
  void Note(std::string s) {
    // Release sets the flag after its own Note, so the first Release is not counted here.
    if (released) ++callsAfterRelease;
    if (mirror) mirror->push_back(s);
    calls.push_back(std::move(s));
  }
};
