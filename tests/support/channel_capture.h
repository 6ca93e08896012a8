// The base of the tests' log captures: while alive it is the log's sink and
// hands the lines of one channel to Take and the others to the sink it
// replaced, which comes back when it ends, so captures nest, also of
// different channels.
#pragma once

#include "platform/base/log.h"

#include <mutex>
#include <string>

class ChannelCapture : public plat::LogSink {
 public:
  explicit ChannelCapture(plat::LogChannel channel) : channel_(channel), previous_(plat::SetLogSink(this)) {}
  ChannelCapture(const ChannelCapture&) = delete;
  ChannelCapture& operator=(const ChannelCapture&) = delete;
  virtual ~ChannelCapture() { plat::SetLogSink(previous_); }

  void Write(plat::LogChannel channel, int level, const char* text) override {
    if (channel != channel_) {
      if (previous_) previous_->Write(channel, level, text);
      return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    Take(level, text);
  }

 protected:
  virtual void Take(int level, const std::string& text) = 0;

 private:
  plat::LogChannel channel_;
  plat::LogSink* previous_;
  std::mutex lock_;
};
