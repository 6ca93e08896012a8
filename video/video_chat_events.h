// VideoChatEvents: the seven notifications of the video-chat manager, in the
// order of its event codes. The table implements them; the game base gives
// empty defaults.
#pragma once

#include <cstdint>

class VideoChatEvents {
 public:
  virtual ~VideoChatEvents() = default;
  virtual void OnConnect(bool ok) = 0;                                  // the connect result
  virtual void OnLinkClose() = 0;                                       // the link to the video server ended
  virtual void OnLogin(uint32_t userId, uint32_t error) = 0;            // error 0: logged in as userId
  virtual void OnCameraState(uint32_t userId, uint32_t state) = 0;      // 0 none, 1 closed, 2 open
  virtual void OnUserVideoReady(uint32_t userId, uint32_t error) = 0;   // 0 surface made, -1 none
  virtual void OnUserVideoGone(uint32_t userId, uint32_t zero) = 0;     // the user left the video room
  virtual void OnFirstFrame(uint32_t userId, uint32_t zero) = 0;        // the surface has its first picture
};
