// State that crosses buffer boundaries: the limiter's envelope (a loud chord mixed in 256-frame
// calls sounds as in one call; after a minute of silence it is 0, not subnormal) and finished voices
// whose report met a full queue (reported later).
#include <algorithm>
#include <map>
#include <memory>

#include "AudioTestSupport.h"
#include "audio/Mixer.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"

namespace audiotest {
namespace {

TEST_F(AudioTest, LoudChordSoundsTheSameInSmallBuffersAsInOneCall) {
  const double hz[] = {293.66, 369.99, 440.0, 587.33, 739.99};
  for (int i = 0; i < 5; ++i) tone("t" + std::to_string(i) + ".wav", hz[i], 0.6, 0.9);
  auto playChord = [&] {
    for (int i = 0; i < 5; ++i) ASSERT_GT(audio().playEffect("t" + std::to_string(i) + ".wav"), 0);
  };
  constexpr int kFrames = 256 * 94;  // half a second in whole buffers
  playChord();
  std::vector<float> pieces(2 * kFrames);
  for (int done = 0; done < kFrames; done += 256) audio().renderOffline(pieces.data() + 2 * done, 256);

  audio().reset();  // a fresh mixer and limiter
  playChord();
  std::vector<float> whole(2 * kFrames);
  audio().renderOffline(whole.data(), kFrames);

  double loudest = 0.0, worst = 0.0;
  for (size_t i = 0; i < whole.size(); ++i) {
    loudest = std::max(loudest, static_cast<double>(std::fabs(whole[i])));
    worst = std::max(worst, static_cast<double>(std::fabs(whole[i] - pieces[i])));
  }
  EXPECT_GT(loudest, 0.85);  // the limiter was at work
  EXPECT_LT(worst, 1e-6);
}

TEST(MixerState, AfterAMinuteOfSilenceTheLimiterHoldsNoSubnormalAndTheCallersModeIsKept) {
  using engine::audio::Mixer;
  using engine::audio::MixerCommand;
  auto mixer = std::make_unique<Mixer>();
  mixer->configure(kRate, false);
  engine::audio::SincBank kernels;
  engine::audio::Sample sample;  // a loud tenth of a second
  sample.sampleRate = kRate;
  sample.channels = 1;
  sample.frames = kRate / 10;
  sample.data[0].resize(static_cast<size_t>(sample.frames));
  for (long long i = 0; i < sample.frames; ++i) sample.data[0][i] = static_cast<float>(0.95 * std::sin(0.05 * i));
  MixerCommand command;
  command.type = MixerCommand::Type::Play;
  command.id = 1;
  command.sample = &sample;
  command.kernel = kernels.kernelFor(1.0);
  command.step = engine::audio::kFixedPointOne;
  command.gainLeft = command.gainRight = 1.0f;
  ASSERT_TRUE(mixer->send(command));
  std::vector<float> buffer(2 * 256);
  float loudest = 0.0f;
  for (int done = 0; done < 61 * kRate; done += 256) {
    mixer->render(buffer.data(), 256);
    if (done < kRate) loudest = std::max(loudest, mixer->limiterEnvelope());
  }
  EXPECT_GT(loudest, 0.9f);
  const int kind = std::fpclassify(mixer->limiterEnvelope());
  EXPECT_TRUE(kind == FP_ZERO || kind == FP_NORMAL) << mixer->limiterEnvelope();
  for (float v : buffer) EXPECT_EQ(v, 0.0f);
  volatile float tiny = 1e-39f;  // subnormal: the render left the caller's floating-point mode alone
  EXPECT_NE(tiny * 0.5f, 0.0f);
}

TEST(MixerReports, EveryFinishedVoiceIsReportedAfterTheQueueWasFull) {
  using engine::audio::Mixer;
  using engine::audio::MixerCommand;
  using engine::audio::MixerReport;
  auto mixer = std::make_unique<Mixer>();
  mixer->configure(kRate, false);
  engine::audio::SincBank kernels;
  engine::audio::Sample sample;  // 64 frames: ends inside one buffer
  sample.sampleRate = kRate;
  sample.channels = 1;
  sample.frames = 64;
  sample.data[0].assign(64, 0.25f);

  int nextId = 1;
  auto play = [&](int count) {
    for (int i = 0; i < count; ++i) {
      MixerCommand command;
      command.type = MixerCommand::Type::Play;
      command.id = nextId++;
      command.sample = &sample;
      command.kernel = kernels.kernelFor(1.0);
      command.step = engine::audio::kFixedPointOne;
      command.gainLeft = command.gainRight = 0.5f;
      ASSERT_TRUE(mixer->send(command));
    }
  };
  std::vector<float> buffer(2 * Mixer::kChunkFrames);
  std::map<int, int> reported;  // id -> times
  auto collect = [&] {
    MixerReport report;
    while (mixer->receive(report)) ++reported[report.id];
  };

  play(1014);  // 950 taken over, 64 finished: the queue (1024) is left with ten free places
  mixer->render(buffer.data(), Mixer::kChunkFrames);
  play(Mixer::kVoices);  // every voice starts and finishes, 54 of them with no room to report
  mixer->render(buffer.data(), Mixer::kChunkFrames);
  collect();
  EXPECT_EQ(reported.size(), 1024u);
  mixer->render(buffer.data(), Mixer::kChunkFrames);  // nothing new plays: the late reports go out
  collect();
  ASSERT_EQ(reported.size(), static_cast<size_t>(nextId - 1));
  for (const auto& entry : reported) EXPECT_EQ(entry.second, 1) << "id " << entry.first;
}

}  // namespace
}  // namespace audiotest
