// The shipped first song demonstrated with frames slowed to 10 a second, its sound rendered by the
// offline back end as a device would play it between frames: every onset in the output falls where
// the song puts it, to the millisecond, however far apart the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SongFixture.h"
#include "songs/MySong.h"
#include "songs/SongBook.h"
#include "songs/SongScene_iPhone.h"

namespace {

constexpr int kRate = 48000;
constexpr double kLessonLeadIn = 1.0;  // seconds from choosing a lesson to its first notes

// RMS of the signal's first difference (an attack's broad transient stands far above ringing
// partials) over windows of `window` frames from `begin`.
double differenceRms(const std::vector<float>& x, size_t begin, int window) {
  double sum = 0;
  for (size_t i = std::max<size_t>(begin, 1); i < begin + window && i < x.size(); ++i) {
    const double d = double(x[i]) - x[i - 1];
    sum += d * d;
  }
  return std::sqrt(sum / window);
}

// Onsets of plucks struck while others ring: 5 ms windows whose RMS of the first difference is 2.5
// times that of the window 20 ms before and above 5 % of the loudest (onsets closer than 60 ms are
// one), each then placed on the first millisecond within it that rises so.
std::vector<long long> attacks(const std::vector<float>& x) {
  const int coarse = kRate / 200, fine = kRate / 1000, back = 4;
  std::vector<double> rms;
  for (size_t i = 0; i + coarse <= x.size(); i += coarse) rms.push_back(differenceRms(x, i, coarse));
  const double loudest = rms.empty() ? 0 : *std::max_element(rms.begin(), rms.end());
  std::vector<long long> found;
  for (size_t k = back; k < rms.size(); ++k) {
    const double before = std::max(rms[k - back], 1e-6);
    if (rms[k] <= 0.05 * loudest || rms[k] <= 2.5 * before) continue;
    long long at = static_cast<long long>(k) * coarse;
    if (!found.empty() && at - found.back() <= kRate * 60 / 1000) continue;
    for (long long f = at - coarse; f < at + coarse; f += fine) {
      if (f >= 0 && differenceRms(x, static_cast<size_t>(f), fine) > 2.5 * before) {
        at = f;
        break;
      }
    }
    found.push_back(at);
  }
  return found;
}

class DemonstrationRenderedTest : public LessonSceneTest {};

TEST_F(DemonstrationRenderedTest, OnsetsOfTheFirstShippedSongHoldToTheMillisecondAtTenFramesASecond) {
  const std::vector<MySong*> songs = SongScene_iPhone::readSongTable();
  ASSERT_FALSE(songs.empty());
  SongScene_iPhone::LoadDataFromDatabase(songs.front()->song);
  for (MySong* song : songs) song->release();  // readSongTable's references are the caller's
  // The song's note times, a chord as one.
  std::vector<double> times;
  for (size_t k = 0; k < songNotes->size(); ++k) {
    const double t = songNotes->atAs<SongBook>(k)->time;
    if (times.empty() || t - times.back() > 1e-6) times.push_back(t);
  }
  ASSERT_GT(times.size(), 4u);

  audio()->useOfflineBackend(kRate);
  teachingMode = 0;
  teaching = true;
  coverAndReturn();  // the lesson starts: its time 0 is the audio clock's frame now
  const long long start = audio()->getAudioClock();
  std::vector<float> out;
  std::vector<float> buffer(2 * kRate / 10);
  while (teaching) {
    harness->step(0.1f);
    audio()->renderOffline(buffer.data(), kRate / 10);
    for (size_t n = 0; n < buffer.size(); n += 2) out.push_back(buffer[n] + buffer[n + 1]);
    ASSERT_LT(out.size(), static_cast<size_t>(kRate) * 600) << "the lesson does not end";
  }
  audio()->useNullBackend();

  const std::vector<long long> found = attacks(out);
  ASSERT_EQ(found.size(), times.size());
  // The detector's own offset (the attack's first loud millisecond) is the same for every pluck.
  std::vector<double> offsets;
  for (size_t k = 0; k < times.size(); ++k)
    offsets.push_back(double(found[k] + start) / kRate - (kLessonLeadIn + times[k]));
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  EXPECT_GT(median, -0.002);
  EXPECT_LT(median, 0.004);
  for (size_t k = 0; k < times.size(); ++k)
    EXPECT_NEAR(offsets[k], median, 0.0015) << "note time " << k + 1 << " (" << times[k] << " s)";
  EXPECT_EQ(audio()->getLateStartCount(), 0);
}

}  // namespace
