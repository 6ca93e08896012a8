// Collects the resource layer's log lines during one test.
#pragma once

#include "tests/support/channel_capture.h"

#include <string>
#include <vector>

// Keeps the resource channel's lines in the order they reach Take, so that a test can search them
// by substring or print them with a failure.
class LogCapture : public ChannelCapture {
 public:
  LogCapture() : ChannelCapture(plat::LogChannel::kResources) {}
  bool Has(const std::string& s) const {
    for (auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  int Count(const std::string& s) const {
    int n = 0;
    // The comparison adds 0 or 1, so a line holding the text twice counts once.
    for (auto& l : lines) n += l.find(s) != std::string::npos;
    return n;
  }
  std::string All() const {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
  }
  std::vector<std::string> lines;

 protected:
  void Take(int, const std::string& line) override { lines.push_back(line); }
};
