// Leaving the instrument while recording: each way out (曲库 and 帮助 in the more pop-up, 视频) asks
// "正在录音" first; its three answers (save and leave, discard and leave, keep recording) tapped as
// a player does, and the alert's hold on the strings and the side menu while it shows.
#include <filesystem>

#include "GestureFixture.h"
#include "RecordingHost.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "help/HelpScene_iPhone.h"
#include "help/RotateLayer.h"
#include "recording/RecordingFiles.h"
#include "songs/SongScene_iPhone.h"
#include "tuner/TunerScene_iPhone.h"

namespace fs = std::filesystem;

namespace {

enum class Way { SongList, Help, Tuner, Video };

const char* nameOf(Way way) {
  return way == Way::SongList ? "曲库" : way == Way::Help ? "帮助" : way == Way::Tuner ? "调音" : "视频";
}

int popUpTagOf(Way way) { return way == Way::SongList ? 101 : way == Way::Help ? 201 : 301; }

}  // namespace

class LeavingWhileRecordingTest : public GestureTest {
 protected:
  void SetUp() override {
    HostBridge::setCurrent(&host);
    GestureTest::SetUp();
    scrollToTop();
  }
  void TearDown() override { HostBridge::setCurrent(nullptr); }

  engine::Node* sideItem(int tag) const {
    return board()->getChildByTag(ZitherScene_iPhone::kSideMenuTag)->getChildByTag(tag);
  }
  void tapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
    harness->tap(world.x, 640 - world.y, 9);
  }
  // Taps the button of `way` as a player does: 视频 on the side menu, the others in the more pop-up.
  void tapWayOut(Way way) {
    if (way == Way::Video) return tapNode(sideItem(1));
    tapNode(sideItem(ZitherScene_iPhone::kMoreButtonTag));
    harness->step(0.2f);  // the pop-up fades in
    engine::Node* popUp = board()->getChildByTag(ZitherScene_iPhone::kMoreMenuBackgroundTag);
    ASSERT_NE(popUp, nullptr);
    tapNode(popUp->getChildByTag(1011)->getChildByTag(popUpTagOf(way)));
  }
  RotateLayer* alert() const {
    return dynamic_cast<RotateLayer*>(zither->getChildByTag(ZitherScene_iPhone::kRecordingAlertTag));
  }
  engine::Node* alertButton(int tag) const {
    RotateLayer* shown = alert();
    if (shown == nullptr || shown->choiceBackground == nullptr) return nullptr;
    for (engine::Node* child : shown->choiceBackground->getChildren())
      if (auto* menu = dynamic_cast<engine::Menu*>(child)) return menu->getChildByTag(tag);
    return nullptr;
  }
  std::string clock() const {
    return dynamic_cast<engine::Label*>(board()->getChildByTag(ZitherScene_iPhone::kRecordClockTag))->getString();
  }
  int callsNamed(const std::string& name) const {
    int n = 0;
    for (const std::string& call : host.calls) n += call.rfind(name, 0) == 0 ? 1 : 0;
    return n;
  }
  int scoresWritten() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(harness->writablePath())) {
      const std::string name = entry.path().filename().string();
      n += name.rfind("MyNotation", 0) == 0 && name.find('-') == std::string::npos ? 1 : 0;
    }
    return n;
  }
  // Which page is showing after the frame that follows an answer.
  bool onSongList() const { return runningLayer<SongScene_iPhone>(); }
  bool onHelp() const { return runningLayer<HelpScene_iPhone>(); }
  bool onTuner() const { return runningLayer<TunerScene_iPhone>(); }
  template <typename Layer>
  bool runningLayer() const {
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
      if (dynamic_cast<Layer*>(child) != nullptr) return true;
    return false;
  }
  // Pops a pushed page, as its back button does.
  void backToTheInstrument() {
    engine::Director* director = engine::Director::getInstance();
    if (director->getSceneStackSize() > 1) director->popScene();
    harness->step(1.0f / 60);
  }
  void startRecordingWithAPluck() {
    tapNode(sideItem(ZitherScene_iPhone::kRecordToggleTag));
    ASSERT_TRUE(zither->isRecording);
    harness->advance(2.0f);
    harness->tap(onRight(4).x, onRight(4).y, 0);
    ASSERT_EQ(zither->recordedNotes.size(), 1u);
  }

  RecordingHost host;
};

TEST_F(LeavingWhileRecordingTest, EachWayOutAsksFirstAndEachAnswerDoesWhatItSays) {
  const int answers[] = {ZitherScene_iPhone::kSaveAndLeave, ZitherScene_iPhone::kDiscardAndLeave,
                         ZitherScene_iPhone::kKeepRecording};
  for (Way way : {Way::SongList, Way::Help, Way::Tuner, Way::Video}) {
    for (int answer : answers) {
      SCOPED_TRACE(std::string(nameOf(way)) + ", answer " + std::to_string(answer));
      HostBridge::setCurrent(&host);
      startZither();
      scrollToTop();
      host.calls.clear();
      for (const auto& entry : fs::directory_iterator(harness->writablePath()))
        if (entry.path().filename().string().rfind("MyNotation", 0) == 0) fs::remove(entry.path());
      harness->clearLog();
      startRecordingWithAPluck();

      tapWayOut(way);
      ASSERT_NE(alert(), nullptr) << "the tap asks before it leaves";
      EXPECT_TRUE(zither->isRecording);
      EXPECT_FALSE(harness->logContains("****interrupt record"));
      EXPECT_EQ(callsNamed("transToVideo"), 0);
      harness->step(1.0f / 60);
      EXPECT_FALSE(onSongList() || onHelp() || onTuner()) << "nothing opens while the alert asks";

      tapNode(alertButton(answer));
      harness->step(1.0f / 60);
      const bool left = answer != ZitherScene_iPhone::kKeepRecording;
      EXPECT_EQ(alert(), nullptr);
      EXPECT_EQ(zither->isRecording, !left);
      EXPECT_EQ(onSongList(), left && way == Way::SongList);
      EXPECT_EQ(onHelp(), left && way == Way::Help);
      EXPECT_EQ(onTuner(), left && way == Way::Tuner);
      EXPECT_EQ(callsNamed("transToVideo"), left && way == Way::Video ? 1 : 0);
      const bool saved = answer == ZitherScene_iPhone::kSaveAndLeave;
      const bool dropped = answer == ZitherScene_iPhone::kDiscardAndLeave;
      EXPECT_EQ(callsNamed("transToPFPublish"), saved ? 1 : 0);
      EXPECT_EQ(scoresWritten(), saved ? 1 : 0);
      EXPECT_EQ(callsNamed("clearRecordFile"), dropped ? 1 : 0);
      EXPECT_EQ(harness->logContains("****interrupt record"), dropped);
      EXPECT_EQ(harness->logContains("****stop record"), saved);
      if (left) {
        EXPECT_EQ(clock(), "00:00");
        backToTheInstrument();
        continue;
      }
      // Kept: the recording goes on from where it was, and the side menu answers again.
      harness->advance(1.0f);
      EXPECT_EQ(clock(), "00:03");
      harness->tap(onRight(6).x, onRight(6).y, 0);
      EXPECT_EQ(zither->recordedNotes.size(), 2u);
      tapNode(sideItem(ZitherScene_iPhone::kRecordToggleTag));
      EXPECT_FALSE(zither->isRecording);
      EXPECT_EQ(callsNamed("transToPFPublish"), 1) << "the toggle's stop hands the whole recording over";
    }
  }
}

TEST_F(LeavingWhileRecordingTest, WhileTheAlertAsksTheStringsAndSideMenuAreStillAndKeysAnswerIt) {
  startRecordingWithAPluck();
  tapWayOut(Way::SongList);
  ASSERT_NE(alert(), nullptr);
  harness->step(0.2f);
  EXPECT_FALSE(zither->isMoreMenuShow()) << "the pop-up closed under the alert";
  audio()->clearCallRecord();
  harness->tap(onRight(2).x, onRight(2).y, 0);  // a string beside the alert
  harness->tap(onRight(5).x, onRight(5).y, 0);  // a string under the alert
  zither->pluckFromKey(3, false);
  EXPECT_TRUE(pluckedStrings().empty());
  EXPECT_EQ(zither->recordedNotes.size(), 1u);
  tapNode(sideItem(ZitherScene_iPhone::kRecordToggleTag));
  tapNode(sideItem(1));
  EXPECT_TRUE(zither->isRecording) << "the record toggle does not react under the alert";
  EXPECT_EQ(callsNamed("transToVideo"), 0);

  harness->keyReleased(engine::KeyCode::BACK);  // as 继续录音
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(zither->isRecording);
  EXPECT_EQ(zither->lastBackKeyTime, 0) << "closing the alert is not the first press of a quit";
  harness->tap(onRight(2).x, onRight(2).y, 0);
  EXPECT_EQ(pluckedStrings(), std::vector<int>{2});

  tapWayOut(Way::Help);
  ASSERT_NE(alert(), nullptr);
  harness->keyReleased(engine::KeyCode::ENTER);  // the default: saved, then help opens
  harness->step(1.0f / 60);
  EXPECT_FALSE(zither->isRecording);
  EXPECT_EQ(callsNamed("transToPFPublish"), 1);
  EXPECT_TRUE(harness->logContains("recording finished by leaving for the help scene"));
  EXPECT_TRUE(onHelp());
}

// A recording the host ended meanwhile (a full disk) was handed over already: each answer that
// leaves just leaves, with nothing more to save or drop.
TEST_F(LeavingWhileRecordingTest, ARecordingEndedWhileTheAlertAsksIsNotHandedOverTwice) {
  startRecordingWithAPluck();
  tapWayOut(Way::Video);
  ASSERT_NE(alert(), nullptr);
  engine::NotificationCenter::getInstance()->postNotification("onRecordHalted");
  ASSERT_FALSE(zither->isRecording);
  EXPECT_EQ(callsNamed("transToPFPublish"), 1);
  tapNode(alertButton(ZitherScene_iPhone::kDiscardAndLeave));
  EXPECT_EQ(callsNamed("transToPFPublish"), 1);
  EXPECT_EQ(callsNamed("clearRecordFile"), 0) << "the published recording is not deleted";
  EXPECT_EQ(callsNamed("transToVideo"), 1);
}

TEST_F(LeavingWhileRecordingTest, NotRecordingEveryWayOutLeavesAtOnce) {
  for (Way way : {Way::SongList, Way::Help, Way::Tuner, Way::Video}) {
    SCOPED_TRACE(nameOf(way));
    startZither();
    host.calls.clear();
    tapWayOut(way);
    EXPECT_EQ(alert(), nullptr);
    harness->step(1.0f / 60);
    EXPECT_EQ(onSongList(), way == Way::SongList);
    EXPECT_EQ(onHelp(), way == Way::Help);
    EXPECT_EQ(onTuner(), way == Way::Tuner);
    EXPECT_EQ(callsNamed("transToVideo"), way == Way::Video ? 1 : 0);
    EXPECT_FALSE(harness->logContains("****interrupt record"));
    backToTheInstrument();
  }
}
