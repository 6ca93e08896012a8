// The table's video chat: the manager and its seven events, a video view per
// seat whose user has video, the two video buttons of each seat, the own
// camera toggle with its game message, and the multimedia strip.
#include "engine/graphics/scene_changes.h"
#include "engine/core/engine_log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_quad_ctrl.h"
#include "game/table/game_table.h"
#include "game/table/media_strip.h"
#include "net/room_records.h"
#include "platform/base/clock.h"
#include "video/video_chat.h"
#include "video/video_view.h"

bool GameTable::CreateVideoChat() {
  m_pVideoChat = new VideoChat();
  if (!m_pVideoChat->Create("多媒体窗口", Hwnd())) {
    EngineLog(1, "Can't create MediaWindow.");
    delete m_pVideoChat;
    m_pVideoChat = nullptr;
    return false;
  }
  m_pVideoChat->SetEventSink(this);
  auto* strip = new MediaStrip;
  if (!strip->Create("多媒体", 400, 22, this) || !AddChild(strip, 0, 0)) {
    delete strip;
    return false;
  }
  m_MediaWindow = strip;
  m_MediaWindow->Show(false);
  return true;
}

void GameTable::ReleaseVideoChat() {
  if (!m_pVideoChat) return;
  m_pVideoChat->Release();
  // The views go with the tree; they never reach the manager again.
  m_VideoViews.clear();
  delete m_pVideoChat;
  m_pVideoChat = nullptr;
}

void GameTable::ConnectVideo() {
  if (!m_pVideoChat || m_bVideoLinking) return;
  const VideoLoginRecord& r = GetVideoLoginRecord();
  if (m_pVideoChat->Connect(r.server.c_str(), r.port)) m_bVideoLinking = true;
}

// The seats' video ids come as game messages, queued and read one a frame,
// while a seat arrives at once. The connect waits until the queue is read and
// the own seat's id is known (or a second and a half has passed), so that the
// users already in the video room find their seats.
bool GameTable::Update(float) {
  AnswerForOwnUpdate();
  StepVideoWaits();
  return true;
}

void GameTable::StepVideoWaits() {
  if (m_bVideoConnectWanted) {
    const uint32_t now = plat::GetTickCount();
    if (!m_nVideoConnectAsked) m_nVideoConnectAsked = now | 1;
    const bool idsKnown = m_nVideoUserId[0] != 0 || plat::TickDiff(now, m_nVideoConnectAsked) >= 1500;
    if (QueuedMessageCount() == 0 && idsKnown) {
      m_bVideoConnectWanted = false;
      m_nVideoConnectAsked = 0;
      ConnectVideo();
    }
  }
  // Users who became ready while the messages naming their seats still
  // waited in the queue are looked at once more, now that it is read.
  if (!m_PendingVideoReady.empty() && QueuedMessageCount() == 0) {
    std::vector<uint32_t> users;
    users.swap(m_PendingVideoReady);
    for (uint32_t user : users) OnUserVideoReady(user, 0);
  }
}

int64_t GameTable::VideoWaitQuietUntil() const {
  return m_bVideoConnectWanted || !m_PendingVideoReady.empty() ? kTickNow : kQuietForever;
}

int64_t GameTable::QuietUntil() const { return AnsweredQuiet(VideoWaitQuietUntil()); }

int GameTable::VideoViewIndex(uint32_t userId) const {
  if (userId == 0) return -1;   // an empty seat's id
  for (int v = 0; v < 4; ++v)
    if (m_nVideoUserId[v] == userId) return v;
  return -1;
}

VideoView* GameTable::VideoViewOf(uint32_t userId) const {
  auto it = m_VideoViews.find(userId);
  return it == m_VideoViews.end() ? nullptr : it->second;
}

// ---- the manager's events ------------------------------------------------------------------------

void GameTable::OnConnect(bool ok) {
  if (!ok) {
    m_bVideoLinking = false;
    EngineLog(0, "连接服务器失败...");
    return;
  }
  const VideoLoginRecord& r = GetVideoLoginRecord();
  if (m_pVideoChat) m_pVideoChat->Login(r.user.c_str(), r.password.c_str(), 0);
}

void GameTable::OnLinkClose() {
  EngineLog(0, "网络连接已关闭（断开）");
  m_bVideoLinking = false;
  // The pictures stop: every seat shows its placeholder again. The seats keep
  // their video buttons, as seated users have them without any video.
  std::map<uint32_t, VideoView*> views;
  views.swap(m_VideoViews);
  for (auto& [user, view] : views) {
    int v = VideoViewIndex(user);
    view->ClearPicture();
    view->Detach(true);
    if (v < 0) continue;
    if (m_szSeatNames[v][0]) {
      KeepSeatVideoButtons(v);
      m_pSexShow[v]->Show(true);
      m_pSexShow[v]->BringToTop();
    }
  }
}

void GameTable::OnLogin(uint32_t userId, uint32_t error) {
  if (error != 0) {
    EngineLog(0, "登录服务器失败，出错代码为： %d", int(error));
    m_bVideoLinking = false;   // the next user who sits down connects again
    return;
  }
  EngineLog(0, "登录服务器成功，自己的用户编号为：%d", int(userId));
  if (m_pVideoChat) m_pVideoChat->EnterRoom(GetVideoLoginRecord().room, nullptr, 0);
  m_nOwnVideoUserId = userId;
  SendOwnVideoId(1);
}

void GameTable::OnUserVideoReady(uint32_t userId, uint32_t error) {
  if (error != 0 || !m_pVideoChat || m_VideoViews.count(userId) || userId == 0) return;
  if (VideoViewIndex(userId) < 0) {
    if (QueuedMessageCount() > 0 && m_PendingVideoReady.size() < 16) {
      m_PendingVideoReady.push_back(userId);
      NoteTickChange();
    }
    return;
  }
  for (int v = 0; v < 4; ++v) {
    if (userId == 0 || m_nVideoUserId[v] != userId) continue;
    VideoView* view = m_pVideoChat->CreateVideoView();
    if (!view) continue;
    if (!m_pVideoFrame[v]->AddChild(view, 0, 0)) {
      delete view;
      continue;
    }
    // The view is bound to its user at once (its picture stays empty until
    // the first frame), so that its camera operations address that user.
    view->ShowUser(userId);
    m_pVideoFrame[v]->CenterChild(view);
    m_VideoViews[userId] = view;
    const uint32_t state = view->GetCameraState(userId);
    m_pVideoButton[v]->Show(true);
    m_pVideoOffButton[v]->Show(false);
    m_pVideoButton[v]->Enable(state != kCameraNone);
    m_pVideoOffButton[v]->Enable(state != kCameraNone);
    // Until a camera opens, the seat keeps its picture over the empty view.
    if (state != kCameraOpen) {
      m_pSexShow[v]->Show(true);
      m_pSexShow[v]->BringToTop();
    }
    return;
  }
}

void GameTable::OnFirstFrame(uint32_t userId, uint32_t) {
  VideoView* view = VideoViewOf(userId);
  int v = VideoViewIndex(userId);
  if (!view || v < 0) return;
  view->ShowUser(userId);
  m_pVideoFrame[v]->CenterChild(view);
  m_pVideoChat->GetCameraState(userId);
}

void GameTable::OnCameraState(uint32_t userId, uint32_t state) {
  VideoView* view = VideoViewOf(userId);
  int v = VideoViewIndex(userId);
  if (!view || v < 0) return;
  if (state == kCameraOpen) {
    view->OpenVideo(true);
    m_pVideoFrame[v]->CenterChild(view);
    if (v != 0) {
      m_pVideoButton[v]->Enable(1);
      m_pVideoOffButton[v]->Enable(1);
      if (m_pVideoButton[v]->IsVisible()) {
        m_pSexShow[v]->Show(false);
      } else {
        m_pSexShow[v]->Show(true);
        m_pSexShow[v]->BringToTop();
      }
    }
    return;
  }
  m_pSexShow[v]->Show(true);
  m_pSexShow[v]->BringToTop();
  view->CloseVideo();
  view->GetCameraState(userId);
  if (v != 0) {
    m_pVideoButton[v]->Enable(0);
    m_pVideoOffButton[v]->Enable(0);
  }
}

void GameTable::OnUserVideoGone(uint32_t userId, uint32_t reason) {
  if (reason != 0) return;
  VideoView* view = VideoViewOf(userId);
  if (!view) return;
  // The frame the view stands in: the user's seat, or one it has left since.
  int v = -1;
  for (int i = 0; i < 4; ++i)
    if (view->GetParent() == m_pVideoFrame[i]) v = i;
  view->ClearPicture();
  m_VideoViews.erase(userId);
  view->Detach(true);
  // A seat whose video id names another user now keeps that user's buttons and picture.
  if (v < 0 || m_nVideoUserId[v] != userId) return;
  if (m_szSeatNames[v][0]) {
    // Whoever sits there (the same user, or one whose id is not read yet) has
    // its placeholder picture and a working button, as without any video.
    KeepSeatVideoButtons(v);
    m_pSexShow[v]->Show(true);
    m_pSexShow[v]->BringToTop();
  } else {
    m_pVideoButton[v]->Show(false);
    m_pVideoOffButton[v]->Show(false);
  }
}

void GameTable::KeepSeatVideoButtons(int v) {
  if (!m_pVideoOffButton[v]->IsVisible()) m_pVideoButton[v]->Show(true);
  m_pVideoButton[v]->Enable(1);
  m_pVideoOffButton[v]->Enable(1);
}

// ---- the buttons ------------------------------------------------------------------------------------

bool GameTable::OnVideoButton(GUI* sender) {
  for (int v = 0; v < 4; ++v) {
    const bool on = sender == m_pVideoButton[v], off = sender == m_pVideoOffButton[v];
    if (!on && !off) continue;
    if (v == 0) {
      ToggleOwnVideo();
    } else if (on) {
      // This player alone stops looking at the seat's picture.
      m_pSexShow[v]->Show(true);
      m_pSexShow[v]->BringToTop();
      m_pVideoButton[v]->Show(false);
      m_pVideoOffButton[v]->Show(true);
    } else {
      if (VideoViewOf(m_nVideoUserId[v])) {
        if (m_pVideoChat && m_pVideoChat->GetCameraState(m_nVideoUserId[v]) == kCameraOpen) {
          m_pSexShow[v]->Show(false);
        } else {
          m_pSexShow[v]->Show(true);
          m_pSexShow[v]->BringToTop();
        }
      }
      m_pVideoButton[v]->Show(true);
      m_pVideoOffButton[v]->Show(false);
    }
    return true;
  }
  return false;
}

void GameTable::ToggleOwnVideo() {
  VideoView* view = VideoViewOf(m_nOwnVideoUserId);
  if (!view) return;
  uint8_t kind;
  if (view->IsCameraOpen()) {
    view->CloseVideo();
    m_pSexShow[0]->Show(true);
    m_pSexShow[0]->BringToTop();
    m_pVideoButton[0]->Show(false);
    m_pVideoOffButton[0]->Show(true);
    kind = 3;
  } else {
    view->OpenVideo(true);
    m_pVideoFrame[0]->CenterChild(view);
    if (view->IsCameraOpen()) view->BringToTop();   // without a camera the seat keeps its picture
    m_pVideoButton[0]->Show(true);
    m_pVideoOffButton[0]->Show(false);
    kind = 2;
  }
  SendOwnVideoId(kind);
}

// Message 34: {kind, own video id, own seat}; 1 logged in, 2 camera opened, 3 closed.
void GameTable::SendOwnVideoId(uint8_t kind) {
  proto::SeatVideoIdMsg m{kind, m_nOwnVideoUserId, GetOwnSeat()};
  SendGame(proto::SeatVideoIdMsg::kCode, proto::Encode(m).data(), proto::SeatVideoIdMsg::kSize);
}

// ---- the multimedia strip -----------------------------------------------------------------------------

void GameTable::ShowWebPage(std::string url, int kind) {
  if (kind != 4 || url.empty() || !m_MediaWindow) return;
  m_MediaWindow->Load(url);
  PlaceMediaStrip();   // where the table stands now
  m_MediaWindow->Show(true);
  m_MediaWindow->BringToTop();
}
