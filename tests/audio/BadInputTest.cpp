// Bad input to the audio engine: missing, garbage and truncated files, out-of-range arguments,
// unknown ids, and more effects at once than there are voices.
#include <fstream>

#include "AudioTestSupport.h"

namespace audiotest {
namespace {

TEST_F(AudioTest, MissingOrUndecodableFileGivesZeroAndNamesTheFile) {
  std::vector<unsigned char> garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>((i * 7919u) >> 3);
  writeBytes(path("garbage.mp3"), garbage);
  writeBytes(path("empty.wav"), {});
  for (const char* name : {"missing.mp3", "garbage.mp3", "empty.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(audio().playEffect(name, false, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_TRUE(logged(name));
  }
  EXPECT_TRUE(logged("\"garbage.mp3\": the file could not be decoded as audio"));
  audio().playBackgroundMusic("garbage.mp3", true);
  EXPECT_TRUE(logged("music \"garbage.mp3\": the file could not be decoded as audio"));
  audio().playBackgroundMusic("missing.mp3", true);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(loggedCount("missing.mp3"), 2);
  const Signal s = render(0.1);
  EXPECT_EQ(peak(s.left, 0, s.left.size()), 0.0);
}

TEST_F(AudioTest, TruncatedMp3PlaysWhatDecodesWithoutCrashing) {
  ASSERT_TRUE(writeTone(path("full.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kRate, 440.0, kRate, 0.5));
  std::ifstream in(path("full.mp3"), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  bytes.resize(bytes.size() / 2 + 37);  // cut inside a frame
  writeBytes(path("cut.mp3"), bytes);
  const int id = audio().playEffect("cut.mp3", false, 1.0f, 0.0f, 1.0f);
  audio().playBackgroundMusic("cut.mp3", false);
  const Signal s = render(1.2);
  if (id > 0) {
    EXPECT_GT(estimateFrequency(s.left, kRate, kRate / 10, kRate / 3), 430.0);
  } else {
    EXPECT_TRUE(logged("cut.mp3"));
  }
  EXPECT_LT(peak(s.left, 0, s.left.size()), 1.0);
}

// MP3s cut short or damaged, each refused with the file's name and what is wrong with it; the
// decoder's own notes stay off the terminal, and libsndfile's words about pipes are not passed on.
TEST_F(AudioTest, ADamagedMp3IsNamedWithWhatIsWrongAndTheDecoderStaysQuiet) {
  ASSERT_TRUE(writeTone(path("whole.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kRate, 440.0, kRate, 0.5));
  std::ifstream in(path("whole.mp3"), std::ios::binary);
  const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 2000u);
  ASSERT_EQ(whole[0], 0xFF) << "the test expects the encoder to write no ID3 tag";
  ASSERT_EQ(whole[1] & 0xFE, 0xFA) << "the test expects MPEG-1 Layer III";
  // The first frame's length by the format's rule: 144 x bitrate / sample rate, plus the padding byte.
  const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  const int rates[4] = {44100, 48000, 32000, 0};
  const size_t secondFrame =
      144u * 1000u * static_cast<size_t>(kbps[whole[2] >> 4]) / static_cast<size_t>(rates[(whole[2] >> 2) & 3]) +
      ((whole[2] >> 1) & 1u);
  ASSERT_GT(secondFrame, 4u);
  ASSERT_EQ(whole[secondFrame], 0xFF) << "no frame where the first one ends";
  auto cut = [&](size_t size) { return std::vector<unsigned char>(whole.begin(), whole.begin() + size); };
  auto withByte = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> bytes = whole;
    bytes[at] = value;
    return bytes;
  };
  std::vector<unsigned char> tagOnly = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  tagOnly.resize(30, 0);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* words;
  } cases[] = {
      {"cut.mp3", cut(whole.size() / 2 + 37), "could not be decoded as MP3 (truncated: it ends at byte"},
      {"one-frame.mp3", cut(secondFrame + 2), "inside the header of frame 2"},
      {"flipped.mp3", withByte(secondFrame, 0x00), "damaged: frame 2 at byte"},
      {"tag-only.mp3", tagOnly, "no MPEG audio frame after its ID3 tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path(c.name), c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(audio().playEffect(c.name, false, 1.0f, 0.0f, 1.0f), 0);
    audio().playBackgroundMusic(c.name, false);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged(std::string("\"") + c.name + "\": the file " + "could not be decoded as MP3")) << c.name;
    EXPECT_TRUE(logged(c.words));
    EXPECT_EQ(terminal.find("Duh"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("libmpg123"), std::string::npos) << terminal;
  }
  EXPECT_EQ(loggedCount("is not a regular file"), 0);
  log_.clear();
  EXPECT_GT(audio().playEffect("whole.mp3", false, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_TRUE(log_.empty()) << log_[0];
}

struct ClampCase {
  const char* kind;
  float pitch, pan, gain;
};
void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << "pitch " << c.pitch << " pan " << c.pan << " gain " << c.gain;
}

class ClampTest : public AudioTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, OutOfRangeValuesPlaySafelyAndAreLoggedOncePerKind) {
  const ClampCase c = GetParam();
  tone("t.wav", 1000.0, 0.3, 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_GT(audio().playEffect("t.wav", false, c.pitch, c.pan, c.gain), 0);
  EXPECT_EQ(loggedCount(c.kind), 1);
  EXPECT_EQ(log_.size(), 1u);
  const Signal s = render(0.2);
  for (size_t i = 0; i < s.left.size(); ++i) {
    ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << "frame " << i;
  }
  EXPECT_LT(peak(s.left, 0, s.left.size()), 1.0);
}

const float kNan = std::nanf("");
const float kInf = INFINITY;
INSTANTIATE_TEST_SUITE_P(Values, ClampTest,
                         ::testing::Values(ClampCase{"pitch", 0.0f, 0.0f, 1.0f}, ClampCase{"pitch", -2.0f, 0.0f, 1.0f},
                                           ClampCase{"pitch", kNan, 0.0f, 1.0f}, ClampCase{"pitch", kInf, 0.0f, 1.0f},
                                           ClampCase{"pan", 1.0f, 3.0f, 1.0f}, ClampCase{"pan", 1.0f, kNan, 1.0f},
                                           ClampCase{"gain", 1.0f, 0.0f, 7.0f}, ClampCase{"gain", 1.0f, 0.0f, -1.0f},
                                           ClampCase{"gain", 1.0f, 0.0f, kInf}),
                         PrintedName());

TEST_F(AudioTest, ClampedValuesTakeTheirSafeLevels) {
  tone("t.wav", 1000.0, 0.5, 0.5);
  ASSERT_GT(audio().playEffect("t.wav", false, kNan, 5.0f, 9.0f), 0);  // normal speed, right only, full gain
  const Signal s = render(0.4);
  EXPECT_NEAR(estimateFrequency(s.right, kRate, 960, 18240), 1000.0, 0.1);
  EXPECT_NEAR(rms(s.right, 960, 18240), 0.5 / std::sqrt(2.0), 1e-4);
  EXPECT_LT(peak(s.left, 0, s.left.size()), 1e-6);
}

TEST_F(AudioTest, StoppingAnUnknownIdChangesNothing) {
  tone("t.wav", 1000.0, 0.5, 0.5);
  const int id = audio().playEffect("t.wav", true, 1.0f, -1.0f, 1.0f);
  ASSERT_GT(id, 0);
  for (int other : {0, -1, id + 1, 12345}) audio().stopEffect(other);
  const Signal s = render(0.2);
  EXPECT_TRUE(audio().isEffectPlaying(id));
  EXPECT_NEAR(rms(s.left, 960, 8640), 0.5 / std::sqrt(2.0), 1e-4);
}

TEST_F(AudioTest, TwoHundredEffectsInOneFramePlayTheNewest64) {
  tone("t.wav", 1000.0, 0.5, 0.01);
  std::vector<int> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f));
  const Signal s = render(0.05);
  for (int i = 0; i < 200; ++i) {
    ASSERT_GT(ids[i], 0);
    EXPECT_EQ(audio().isEffectPlaying(ids[i]), i >= 136) << "effect " << i;
  }
  double amplitude = 0.0;  // 64 identical voices in phase: 64 times one voice
  sineSnrDb(s.left, kRate, 1000.0, 480, 2400, &amplitude);
  EXPECT_NEAR(amplitude, 64 * 0.01 * std::sqrt(0.5), 1e-3);
}

TEST_F(AudioTest, LoopsAreNeverTakenOverWhenThePoolIsFull) {
  tone("t.wav", 1000.0, 0.5, 0.001);
  std::vector<int> loops;
  for (int i = 0; i < 10; ++i) loops.push_back(audio().playEffect("t.wav", true, 1.0f, 0.0f, 1.0f));
  for (int i = 0; i < 100; ++i) audio().playEffect("t.wav", false, 1.0f, 0.0f, 1.0f);
  render(0.05);
  for (int id : loops) EXPECT_TRUE(audio().isEffectPlaying(id));
  EXPECT_EQ(audio().getPlayingEffectCount(), 64);
}

}  // namespace
}  // namespace audiotest
