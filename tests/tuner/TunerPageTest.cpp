// The tuner page as a player meets it, fed by the desktop's tuner microphone over a capture device
// that plays a WAV file in step with the frames: the string, needle and figures on screen for a
// detuned string; the mark; no microphone and a lost one; a picked string; A4 kept; the reference
// sound; the ways in from the instrument and from the settings page, and back.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PluckedTone.h"
#include "TunerCapture.h"
#include "ZitherFixture.h"
#include "app/AppShared.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "help/HelpScene_iPhone.h"
#include "tuner/TunerScene_iPhone.h"
#include "tuner/TunerSettings.h"

namespace {

constexpr int kRate = 48000;

// A microphone that plays a mono WAV file as it would be heard: as many samples as the frames'
// clock has reached since it opened; nothing after `lostAt` seconds (unplugged), when set.
class FileCaptureDevice : public host::CaptureDevice {
 public:
  FileCaptureDevice(std::string path, const double* clock, double lostAt = -1)
      : path_(std::move(path)), clock_(clock), lostAt_(lostAt) {}
  bool open(int, int* rate) override {
    SF_INFO info{};
    SNDFILE* file = sf_open(path_.c_str(), SFM_READ, &info);
    if (file == nullptr) return false;
    samples_.resize(static_cast<size_t>(info.frames));
    sf_read_short(file, samples_.data(), info.frames);
    sf_close(file);
    rate_ = info.samplerate;
    *rate = rate_;
    openedAt_ = *clock_;
    given_ = 0;
    return true;
  }
  size_t read(int16_t* out, size_t capacity) override {
    const double elapsed = *clock_ - openedAt_;
    if (lostAt_ >= 0 && elapsed >= lostAt_) return 0;
    // A microphone goes on hearing silence once the file is over.
    const size_t due = static_cast<size_t>(elapsed * rate_);
    size_t n = 0;
    for (; n < capacity && given_ < due; ++n, ++given_) out[n] = given_ < samples_.size() ? samples_[given_] : 0;
    return n;
  }
  void pause() override {}
  void close() override {}

 private:
  std::string path_;
  const double* clock_;
  double lostAt_;
  std::vector<int16_t> samples_;
  int rate_ = kRate;
  double openedAt_ = 0;
  size_t given_ = 0;
};

TunerScene_iPhone* tunerOf(engine::Node* scene) {
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* tuner = dynamic_cast<TunerScene_iPhone*>(child)) return tuner;
  return nullptr;
}

double numberIn(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

class TunerPageTest : public ZitherTest {
 protected:
  // The scenes go first: a tuner still listening closes the microphone it borrowed.
  void TearDown() override {
    harness.reset();
    TunerMicrophone::setCurrent(nullptr);
  }

  // A plucked A2 (string 3 in key D), `cents` off, written as a 16-bit WAV of `seconds`.
  std::string writeString(double cents, double seconds = 3, double hz = 110.0) {
    PluckedTone tone;
    tone.hz = detuned(hz, cents);
    tone.seconds = seconds;
    tone.decaySeconds = 2.0;
    std::vector<float> x = pluckedTone(tone, kRate);
    const std::string path = harness->writablePath() + "string.wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    sf_write_float(file, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(file);
    return path;
  }

  void listenTo(const std::string& path, double lostAt = -1) {
    microphone =
        std::make_unique<desktop::CaptureTunerMicrophone>(std::make_unique<FileCaptureDevice>(path, &clock, lostAt));
    TunerMicrophone::setCurrent(microphone.get());
  }

  void openTuner() {
    zither->tunerTouched(nullptr);
    frames(1);
    tuner = tunerOf(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(tuner, nullptr);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      clock += 1.0 / 60;
      harness->step(1.0f / 60);
    }
  }

  // The view point at the middle of a node's touch area.
  engine::Vec2 viewPointOf(engine::Node* node) const {
    const engine::Rect area = node->getTouchArea();
    return {area.getMinX() + area.size.width / 2, 640 - (area.getMinY() + area.size.height / 2)};
  }
  void tap(engine::Node* node) {
    const engine::Vec2 p = viewPointOf(node);
    harness->tap(p.x, p.y, 3);
  }
  // The tuner's button whose text is `text`.
  engine::MenuItem* button(const std::string& text) const {
    for (engine::Node* child : tuner->getChildren()) {
      auto* menu = dynamic_cast<engine::Menu*>(child);
      if (menu == nullptr) continue;
      for (engine::Node* item : menu->getChildren()) {
        auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
        if (sprite == nullptr || sprite->getNormalImage() == nullptr) continue;
        for (engine::Node* part : sprite->getNormalImage()->getChildren()) {
          auto* label = dynamic_cast<engine::Label*>(part);
          if (label != nullptr && label->getString() == text) return sprite;
        }
      }
    }
    return nullptr;
  }

  double clock = 0;
  std::unique_ptr<desktop::CaptureTunerMicrophone> microphone;
  TunerScene_iPhone* tuner = nullptr;
};

// The figures and the needle on screen follow the file's detuning; in the zone the string is marked.
TEST_F(TunerPageTest, ShowsTheStringTheNeedleAndTheFiguresOfADetunedString) {
  struct Case {
    double cents;
    bool inTune;
    const char* status;
  } cases[] = {{+12, false, "偏高"}, {-27, false, "偏低"}, {-2, true, "音准"}, {+2.5, true, "音准"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cents);
    startZither();
    listenTo(writeString(c.cents));
    openTuner();
    frames(60);
    EXPECT_EQ(tuner->hearing(), TunerHearing::Listening);
    EXPECT_EQ(tuner->session().heardXian(), 3);
    EXPECT_EQ(tuner->heardText(), "第18弦 A2 110.0 Hz");
    EXPECT_NEAR(numberIn(tuner->centsText()), c.cents, 0.6) << tuner->centsText();
    EXPECT_NEAR(numberIn(tuner->hzText()), detuned(110, c.cents), 0.1) << tuner->hzText();
    const float expectedX =
        tuner->meterMiddleX() + static_cast<float>(c.cents / 50) * TunerScene_iPhone::kMeterWidth / 2;
    EXPECT_NEAR(tuner->needleX(), expectedX, 2.0f);
    EXPECT_EQ(tuner->statusText(), c.status);
    EXPECT_EQ(tuner->session().inTune(), c.inTune);
    frames(30);  // half a second more
    EXPECT_EQ(tuner->session().tuned(3), c.inTune);
    tuner->back();
    frames(1);
  }
}

// Past the needle's range it stays at the end, and the figure says how far.
TEST_F(TunerPageTest, PinsTheNeedleAtItsEndFarOutOfTune) {
  listenTo(writeString(+85));
  openTuner();
  frames(60);
  EXPECT_NEAR(numberIn(tuner->centsText()), 85, 1);
  EXPECT_FLOAT_EQ(tuner->needleX(), tuner->meterMiddleX() + TunerScene_iPhone::kMeterWidth / 2);
}

// Silence after the string dies: "—" again.
TEST_F(TunerPageTest, ShowsADashOnceTheStringIsNoLongerHeard) {
  listenTo(writeString(0, 0.6));
  openTuner();
  frames(30);
  EXPECT_TRUE(tuner->session().hasReading());
  frames(90);
  EXPECT_EQ(tuner->centsText(), "—");
  EXPECT_EQ(tuner->heardText(), "—");
  EXPECT_EQ(tuner->statusText(), "请拨响一根弦");
}

// No microphone, and one lost while listening: a clear line, no reading, and the way back works.
TEST_F(TunerPageTest, SaysWhenThereIsNoMicrophoneOrItIsLost) {
  listenTo(harness->writablePath() + "no-such-device.wav");
  openTuner();
  frames(10);
  EXPECT_EQ(tuner->hearing(), TunerHearing::Missing);
  EXPECT_EQ(tuner->statusText(), "未找到麦克风，无法调音");
  EXPECT_EQ(tuner->centsText(), "—");
  tuner->back();
  frames(1);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), zither->getParent());

  listenTo(writeString(+5), 0.8);
  openTuner();
  frames(40);
  EXPECT_TRUE(tuner->session().hasReading());
  frames(90);
  EXPECT_EQ(tuner->hearing(), TunerHearing::Lost);
  EXPECT_EQ(tuner->statusText(), "麦克风已断开，重新连接后继续调音");
  EXPECT_EQ(tuner->centsText(), "—");
  EXPECT_TRUE(harness->logContains("the microphone stopped bringing sound"));
}

// A tap on a row tunes that string alone (here against the octave above what sounds); a second tap
// goes back to the nearest string.
TEST_F(TunerPageTest, ATapOnARowTunesThatStringAlone) {
  listenTo(writeString(0, 4, 146.83));  // D3, string 5
  openTuner();
  frames(40);
  EXPECT_EQ(tuner->session().heardXian(), 5);
  tap(tuner->xianRow(10));  // D4
  frames(10);
  EXPECT_EQ(tuner->session().pickedXian(), 10);
  EXPECT_NEAR(numberIn(tuner->centsText()), -1200, 1);
  EXPECT_FLOAT_EQ(tuner->needleX(), tuner->meterMiddleX() - TunerScene_iPhone::kMeterWidth / 2);
  tuner->showXianRow(10);
  tap(tuner->xianRow(10));
  frames(10);
  EXPECT_EQ(tuner->session().pickedXian(), -1);
  EXPECT_EQ(tuner->session().heardXian(), 5);
}

// A4 is kept in the settings; the reference sound is the string's own sample at the key and A4.
TEST_F(TunerPageTest, KeepsA4AndSoundsTheStringsOwnSampleAsReference) {
  listenTo(harness->writablePath() + "none.wav");
  openTuner();
  ASSERT_NE(button("+"), nullptr);
  tuner->changeA4(+1);
  tuner->changeA4(+1);
  EXPECT_EQ(tuner->session().a4(), 442);
  EXPECT_EQ(loadTunerA4(), 442);
  tuner->tapXian(13);  // A4
  audio()->clearCallRecord();
  tap(button("参考音"));
  const auto plays = callsOf(engine::AudioCall::Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NE(plays[0].file.find("zheng_forte_3_5.mp3"), std::string::npos);
  EXPECT_NEAR(plays[0].pitch, 442.0 / 440.0, 1e-4);
  tuner->back();
  frames(1);

  openTuner();
  EXPECT_EQ(tuner->session().a4(), 442);
  for (int i = 0; i < 12; ++i) tuner->changeA4(+1);
  EXPECT_EQ(tuner->session().a4(), 445) << "445 Hz is the highest reference";
  engine::UserDefault::getInstance()->setIntegerForKey(kStoredTunerA4Name, 999);
  EXPECT_EQ(loadTunerA4(), 440) << "an out-of-range stored value reads the default";
}

// From the settings page the tuner replaces it and its back brings the settings page again; the
// microphone is closed with the page.
TEST_F(TunerPageTest, OpensFromTheSettingsPageAndGoesBackToIt) {
  listenTo(writeString(0));
  nowpage = 1;
  engine::Director::getInstance()->pushScene(HelpScene_iPhone::scene());
  frames(1);
  HelpScene_iPhone* help = nullptr;
  for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
    if ((help = dynamic_cast<HelpScene_iPhone*>(child)) != nullptr) break;
  ASSERT_NE(help, nullptr);
  ASSERT_NE(help->tunerMenu, nullptr);
  tap(help->tunerMenu->getChildren()[0]);
  frames(2);
  tuner = tunerOf(engine::Director::getInstance()->getRunningScene());
  ASSERT_NE(tuner, nullptr);
  harness->keyReleased(engine::KeyCode::BACK);
  frames(2);
  EXPECT_EQ(tunerOf(engine::Director::getInstance()->getRunningScene()), nullptr);
  EXPECT_EQ(nowpage, 1);
  engine::Node* running = engine::Director::getInstance()->getRunningScene();
  bool onHelp = false;
  for (engine::Node* child : running->getChildren()) onHelp = onHelp || dynamic_cast<HelpScene_iPhone*>(child);
  EXPECT_TRUE(onHelp);
  engine::Director::getInstance()->popScene();
  frames(1);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), zither->getParent());
}
