// Decoding sound files whose headers overstate their length.
#include "platform/audio/decode.h"
#include "tests/sound/sound_fixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DECODE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DECODE_TEST_ASAN 1
#endif

namespace {

// Sets the 36-bit total-samples field of the FLAC stream information, which
// follows "fLaC" and the block header: bytes 21 (low 4 bits) to 25.
void ClaimFlacFrames(std::vector<uint8_t>& flac, uint64_t frames) {
  ASSERT_GE(flac.size(), 42u);
  ASSERT_EQ(flac[4] & 0x7F, 0);   // the first block is the stream information
  flac[21] = uint8_t((flac[21] & 0xF0) | ((frames >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) flac[22 + i] = uint8_t(frames >> (24 - 8 * i));
}

// Decodes in a child whose address space is held to a little over what it
// already uses. The child's exit: 0 when the decode gives want frames, 1 when
// it gives another count, 2 when it runs out of memory, 3 when it fails.
int DecodeInSmallAddressSpace(const std::vector<uint8_t>& bytes, size_t want) {
  pid_t pid = fork();
  if (pid == 0) {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    setrlimit(RLIMIT_AS, &limit);
    try {
      snd::PcmData out;
      bool ok = snd::DecodeMemory(bytes.data(), bytes.size(), snd::Container::Any, &out);
      _exit(!ok ? 3 : out.FrameCount() == want ? 0 : 1);
    } catch (const std::bad_alloc&) {
      _exit(2);
    }
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Decode, AHeaderOverstatingItsFramesCostsOnlyTheFramesThere) {
#if defined(DECODE_TEST_ASAN)
  GTEST_SKIP() << "the sanitizer's reservations do not fit a small address space";
#endif
  const snd::PcmData tone = soundtest::Sine(441.0, 22050, 2205, 0.5f);
  std::vector<uint8_t> flac = soundtest::Encoded(tone, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  ClaimFlacFrames(flac, (uint64_t(1) << 28) - 1);   // a gigabyte of floats, were it believed
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(DecodeInSmallAddressSpace(flac, tone.FrameCount()), 0);

  // Only the stream information, no audio at all: nothing to decode.
  flac.resize(42);
  flac[4] |= 0x80;   // the last block
  EXPECT_EQ(DecodeInSmallAddressSpace(flac, 0), 3);
}

}  // namespace
