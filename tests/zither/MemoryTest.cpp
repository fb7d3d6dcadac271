// An hour of plucks through the running instrument on the offline back end, with the audio call
// record off as in the program: the heap in use after the hour is what it was after the first minute.
#include <malloc.h>

#include "ZitherFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator takes the place of malloc's; GCC ships no header for this call.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and mmapped ones
#endif
}

}  // namespace

TEST_F(ZitherTest, AnHourOfPlucksLeavesTheHeapFlat) {
  audio()->setCallRecording(false);
  audio()->useOfflineBackend(48000);
  std::vector<float> buffer(2 * 32);
  int string = 0;
  // One pluck every 0.1 s (one frame of 0.1 s), 600 a minute, with a short buffer mixed after each:
  // the mixer takes every command and reports back, and full voices are taken over.
  auto play = [&](int minutes) {
    for (int i = 0; i < 600 * minutes; ++i) {
      zither->startXianActionWithIndex(string);
      string = (string + 7) % 21;
      harness->step(0.1f, 1);
      audio()->renderOffline(buffer.data(), 32);
      harness->clearLog();  // the harness's capture, not the program's
    }
  };
  // The first minute plays every (string, pitch) pair of the walk; their resampled copies are made
  // on a worker thread, so wait for them before measuring or a busy machine counts them as growth.
  play(1);
  audio()->waitForResampling();
  const size_t afterAMinute = heapInUse();
  play(59);
  audio()->waitForResampling();
  const size_t afterAnHour = heapInUse();
  EXPECT_TRUE(audio()->getCallRecord().empty());
  EXPECT_LT(afterAnHour, afterAMinute + 64 * 1024)
      << "heap after a minute " << afterAMinute << " bytes, after an hour " << afterAnHour;
  audio()->useNullBackend();
}
