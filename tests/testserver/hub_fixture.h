// A hub with scripted clients wired straight to it (no sockets), and a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/testserver/invariants.h"
#include "tests/testserver/scripted_client.h"
#include "tools/testserver/hub.h"

namespace ts::test {

// Carries bytes in memory between one hub and its scripted clients, with time moving only when a
// test advances the fake clock. AddClient opens a link, Pump shuttles output both ways and ticks
// the hub, and log lines and finished rounds collect for checks. Entry i of owned and of ids
// belong to the same client, and an id of -1 marks a closed link.
class HubFixture {
 public:
  explicit HubFixture(ServerConfig cfg = Defaults()) : judge(MakeRulesJudge()) {
    // The sink and the observer capture this, so the fixture must stay at one address.
    log.SetSink([this](const std::string& l) { logLines.push_back(l); });
    hub = std::make_unique<Hub>(cfg, *judge, clock, log);
    hub->roundObserver = [this](const RoundResult& r) { rounds.push_back(r); };
  }
  static ServerConfig Defaults() {
    ServerConfig c;
    c.engine.seed = 99;
    c.engine.thinkMs = 0;
    c.engine.firstBanker = 1;
    return c;
  }

  ScriptedClient& AddClient(u32 idLow, bool play = true) {
    // Held by pointer, so references returned earlier stay valid as the vector grows.
    owned.push_back(std::make_unique<ScriptedClient>(*judge, 0, idLow));
    owned.back()->play = play;
    ids.push_back(hub->Open());
    return *owned.back();
  }
  int IdOf(const ScriptedClient& c) const {
    for (size_t i = 0; i < owned.size(); ++i) if (owned[i].get() == &c) return ids[i];
    return -1;
  }
  // Carries bytes both ways until nothing moves. stepMs > 0 also moves the
  // clock by that much each pass (for think delays), up to `passes` passes.
  void Pump(std::uint64_t stepMs = 0, int passes = 100000) {
    for (int n = 0; n < passes; ++n) {
      bool moved = false;
      for (size_t i = 0; i < owned.size(); ++i) {
        if (ids[i] < 0) continue;
        Bytes up = owned[i]->TakeOutput();
        if (!up.empty()) { hub->Receive(ids[i], up.data(), up.size()); moved = true; }
        Bytes down = hub->TakeOutput(ids[i]);
        if (!down.empty()) { owned[i]->Receive(down.data(), down.size()); moved = true; }
        // Closing waits until the hub's last bytes are delivered.
        if (hub->WantsClose(ids[i]) && !hub->HasOutput(ids[i])) { hub->Closed(ids[i]); ids[i] = -1; }
      }
      if (stepMs) clock.Advance(stepMs);
      hub->Tick();
      // With a step the loop never stops early: Pump(50, 40) advances 2000 ms.
      if (!moved && !stepMs) break;
    }
  }
  void Drop(ScriptedClient& c) {
    // Bytes not yet pumped are lost, but the client's record stays readable.
    for (size_t i = 0; i < owned.size(); ++i)
      if (owned[i].get() == &c && ids[i] >= 0) { hub->Closed(ids[i]); ids[i] = -1; }
  }
  bool LogHas(const std::string& part) const {
    for (const auto& l : logLines) if (l.find(part) != std::string::npos) return true;
    return false;
  }

  FakeClock clock;
  Log log;
  std::vector<std::string> logLines;
  std::unique_ptr<PlayJudge> judge;
  // Declared after judge, log and clock, so it is destroyed before them.
  std::unique_ptr<Hub> hub;
  std::vector<std::unique_ptr<ScriptedClient>> owned;
  std::vector<int> ids;
  std::vector<RoundResult> rounds;
};

}  // namespace ts::test
