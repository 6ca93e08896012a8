// The repeat limiter: one count for each text a peer can make repeat, each
// count written with the text it counted, a bound on how many texts are kept
// apart, and the clock's whole range.
#include "net/net_log.h"
#include "net/server_session.h"
#include "platform/headless.h"
#include "tests/net/test_peer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class RepeatedLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::EnsurePlatform();
    plat::headless::AdvanceTime(5000);
  }
  // The network channel's lines written while the test ran.
  const Lines& Written() const { return nettest::LogCapture::lines; }
  // One second later, the counts that are due written.
  void SecondLater() {
    plat::headless::AdvanceTime(1000);
    net::WriteDueRepeatedLines();
  }
  nettest::LogCapture log;
};

// Each text has a count of its own, however they interleave, and each count
// is written with the text it counted.
TEST_F(RepeatedLineTest, EachTextIsCountedApartAndItsCountNamesIt) {
  const char* kMore = "Game message 22 refused: more than 27 cards.";
  const char* kRange = "Game message 22 refused: card id out of range.";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> bursts;   // text, occurrences, in turn
    Lines expected;
  } cases[] = {
      {"one code, two reasons",
       {{kMore, 1}, {kRange, 1}, {kMore, 29}, {kRange, 30}},
       {kMore, kRange, std::string(kMore) + " (29 times since the last line)",
        std::string(kRange) + " (30 times since the last line)"}},
      {"two codes outside the known range",
       {{"Game message 45 refused: unknown code.", 3}, {"Game message 50 refused: unknown code.", 2}},
       {"Game message 45 refused: unknown code.", "Game message 50 refused: unknown code.",
        "Game message 45 refused: unknown code. (2 times since the last line)",
        "Game message 50 refused: unknown code."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nettest::LogCapture::lines.clear();
    {
      net::RepeatedLine line;
      for (const auto& [text, n] : c.bursts)
        for (int i = 0; i < n; ++i) line.Log("%s", text);
      SecondLater();
    }
    EXPECT_EQ(Written(), c.expected);
  }
}

// A burst of stream errors of several kinds behind the packet barrier is
// reported for each kind, not under the last one.
TEST_F(RepeatedLineTest, MixedStreamErrorsAreCountedForEachError) {
  {
    DroppedPacketLines lines;
    for (int i = 0; i < 10; ++i) {
      HandlePacketGuarded(lines, 114, [] { throw biosexception{1}; });
      HandlePacketGuarded(lines, 114, [] { throw biosexception{2}; });
    }
    SecondLater();
  }
  EXPECT_EQ(Written(), (Lines{"packet 114 dropped: malformed body (stream error 1)",
                              "packet 114 dropped: malformed body (stream error 2)",
                              "packet 114 dropped: malformed body (stream error 1) (9 times since the last line)",
                              "packet 114 dropped: malformed body (stream error 2) (9 times since the last line)"}));
}

// A peer that varies its texts at will cannot have more than a bounded
// number of lines a second written: the texts beyond the bound share one
// count that says so, and no occurrence goes uncounted.
TEST_F(RepeatedLineTest, TextsBeyondTheBoundShareOneCountThatSaysSo) {
  const int kTexts = 3 * net::RepeatedLine::kMaxKinds;
  {
    net::RepeatedLine line;
    for (int round = 0; round < 2; ++round)
      for (int code = 0; code < kTexts; ++code) line.Log("packet %d dropped", code);
    EXPECT_EQ(Written().size(), size_t(net::RepeatedLine::kMaxKinds)) << "written at once";
    SecondLater();
  }
  // Every occurrence is in one line: written alone, or in a count.
  const std::regex times(R"(^packet (\d+) dropped(?: \((\d+) times since the last line\))?$)");
  const std::regex others(R"(^(\d+) lines with other texts since the last line, the last of them: packet (\d+) dropped$)");
  int total = 0, otherLines = 0;
  for (const std::string& l : Written()) {
    std::smatch m;
    if (std::regex_match(l, m, times)) {
      total += m[2].matched ? std::atoi(m[2].str().c_str()) : 1;
    } else if (std::regex_match(l, m, others)) {
      ++otherLines;
      total += std::atoi(m[1].str().c_str());
      EXPECT_EQ(m[2].str(), std::to_string(kTexts - 1)) << "the last of them";
    } else {
      ADD_FAILURE() << "a line of no known form: " << l;
    }
  }
  EXPECT_EQ(otherLines, 1);
  EXPECT_EQ(total, 2 * kTexts);
  EXPECT_LE(Written().size(), size_t(2 * net::RepeatedLine::kMaxKinds + 1));
}

// A line that comes again after the tick count has wrapped past half its
// range (24.8 days of silence) is a first one, written at once.
TEST_F(RepeatedLineTest, ALineAfterWeeksOfSilenceIsWrittenAtOnce) {
  net::RepeatedLine line;
  EXPECT_TRUE(line.Log("session key of 20 bytes refused"));
  for (uint64_t gap : {uint64_t(1) << 31, (uint64_t(1) << 32) + 500}) {
    SCOPED_TRACE(gap);
    plat::headless::AdvanceTime(gap);
    EXPECT_TRUE(line.Log("session key of 20 bytes refused"));
  }
  EXPECT_EQ(Written().size(), 3u);
}

}  // namespace
