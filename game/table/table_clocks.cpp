// The table's one-second clocks (run by the frame) and what happens when each
// runs out; the plain voices of plays and the joker ordering of a play.
#include "game/table/game_table.h"

#include "engine/ui/ui_button.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "game/table/voices.h"

#include <cstdio>

void GameTable::SetStartCountdown(uint8_t view, int seconds) {
  if (m_nStartCountdownView == view) return;
  m_nStartCountdownView = view;
  if (Host()) Host()->SetClock(kClockStart, seconds);
}

void GameTable::OnClock(int id, int left) {
  if (!created_) return;
  switch (id) {
    case kClockTurn: {
      m_pClock->SetSeconds(uint32_t(left < 0 ? 0 : left));
      m_pClock->Play(-1, 1, true);
      int v = ViewOfSeat(int(m_nTurnSeat) - 1);
      if (m_pClock->IsVisible() && !m_pTrusteeSign[v]->IsVisible() && left >= 0 && left <= 5) {
        char name[32];
        std::snprintf(name, sizeof name, "game.snd_%d", left);
        Sound(name);
        if (left == 0) m_pClock->Show(false);
      } else if (left == 0) {
        m_pClock->Show(false);
      }
      break;
    }
    case kClockStart:
      // A countdown that start or a round already ended (view 4) runs out
      // harmlessly: the clock may be showing a turn by then.
      if (m_nStartCountdownView == 4) break;
      if (left == 0) {
        m_pClock->Show(false);
        bool own = m_nStartCountdownView == 0;
        m_nStartCountdownView = 4;
        if (own && Host()) Host()->Quit();
      } else if (left == 10 && m_nStartCountdownView == 0) {
        AddSystemLine("【系统提示】如果10秒钟内没点击开始按钮，将自动退出。", 1);
      }
      break;
    case kClockLastTrick:
      if (left == 0) EndLastTrickDisplay();
      break;
    case kClockEndPanel:
      if (left == 1 && m_pEndPanel->IsVisible()) m_pEndPanel->Show(false);
      break;
    case kClockSeeAnswer:
      if (left == 0 && m_pSeeCardsDialog->IsVisible()) {
        m_pSeeCardsDialog->Show(false);
        SendSeeMessage(4, m_nSeeRequesterLow, m_nSeeRequesterHigh);
      }
      break;
    default:
      break;
  }
}

std::function<void(const char*)>& GameTable::SoundObserver() {
  static std::function<void(const char*)> observer;
  return observer;
}

void GameTable::Sound(const char* name) {
  if (SoundObserver()) SoundObserver()(name);
  PlaySound(name, 100, 0, 1.0f, false);
}

// ---- voices --------------------------------------------------------------------------------------------
void GameTable::PlaySeatVoice(const char* name, int seat) {
  if (seat < 0 || seat > 3 || !name) return;
  Sound((table_voice::SeatPrefix(m_bMaleVoice[ViewOfSeat(seat)] != 0, seat) + name).c_str());
}

