// The performance recorder: the record toggle, the clock, the capture hooks that append a Note for
// every sounded string, stopping with the hand-over (also when the program ends), and interrupting.
#include <cstdio>

#include "Platform/RecordAudioManager.h"
#include "app/AppDelegate.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "recording/MusicScoreManager.h"
#include "recording/RecordFinishedLayer.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

const char* const kTag = "zither";
const char* const kClockKey = "addTime";
const char* const kRecordHaltedNotification = "onRecordHalted";  // posted by HostCallbacks::onRecordHalted
constexpr int kRecordTempo = 60;
constexpr int kPluckTicks = 100;  // every pluck is written as this long, however long it sounds
constexpr int kLevel = 255;

// Marks a start or stop as under way for as long as it runs (nested uses keep the mark).
class HandingOver {
 public:
  explicit HandingOver(bool* flag) : flag_(flag), was_(*flag) { *flag = true; }
  ~HandingOver() { *flag_ = was_; }
  HandingOver(const HandingOver&) = delete;
  HandingOver& operator=(const HandingOver&) = delete;

 private:
  bool* flag_;
  bool was_;
};

}  // namespace

int ZitherScene_iPhone::currentTick() const { return static_cast<int>(recordSeconds * ticksPerSecond); }

void ZitherScene_iPhone::setRecordClock(const char* text) {
  engine::Node* board = getBoard();
  if (auto* clock = dynamic_cast<engine::Label*>(board != nullptr ? board->getChildByTag(kRecordClockTag) : nullptr))
    clock->setString(text);
}

void ZitherScene_iPhone::recordToggleTouched(engine::Ref* sender) {
  engine::log(kTag, "***recordToggleTouched ...");
  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
  if (recordHandingOver) {
    // A host call of the start or stop under way gave control back: that one completes first.
    engine::log(kTag, "record toggle ignored: the last start or stop is still being handed over");
    if (toggle != nullptr) toggle->setSelectedIndex(isRecording ? 1 : 0);
    return;
  }
  const HandingOver handingOver(&recordHandingOver);
  const std::string taughtSong = teaching ? teachingSongTitle : "";
  if (teaching) interruptEndTeach();
  if (toggle != nullptr && toggle->getSelectedIndex() == 1) {
    engine::log(kTag, "****start record");
    isRecording = true;
    recordedNotes.clear();
    // A tremolo begun before this recording must not take a tick from the last one.
    for (int& tick : tremoloStartTick) tick = 0;
    MusicScoreManager::getInstance()->createScore(kRecordTempo, TIME_2_4);
    ticksPerSecond = static_cast<float>(kRecordTempo * 4.266666667);
    beginTake(taughtSong);
    RecordAudioManager::getInstance()->prepareRecord();
    RecordAudioManager::getInstance()->startRecord();
    recordSeconds = 0;
    schedule([this](float dt) { addTime(dt); }, kClockKey, 0);
    return;
  }
  finishRecord(nullptr);
}

void ZitherScene_iPhone::finishRecord(const char* why) {
  if (!isRecording) return;
  const HandingOver handingOver(&recordHandingOver);
  engine::log(kTag, "****stop record");
  if (why != nullptr) engine::log(kTag, "recording finished by %s", why);
  stopRecordAndShowResult();
  unschedule(kClockKey);
  setRecordClock("00:00");
  if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sideMenuItem(kRecordToggleTag))) toggle->setSelectedIndex(0);
}

void ZitherScene_iPhone::observeRecordEndings() {
  engine::NotificationCenter* notices = engine::NotificationCenter::getInstance();
  notices->addObserver(this, AppDelegate::kWillTerminateNotification,
                       [this](engine::Ref*) { finishRecord("the program ending"); });
  // The host's file cannot grow (a full disk): what it holds is handed over at once.
  notices->addObserver(this, kRecordHaltedNotification,
                       [this](engine::Ref*) { finishRecord("the host (its recording file cannot grow)"); });
}

void ZitherScene_iPhone::addTime(float dt) {
  recordSeconds += dt;
  const int s = static_cast<int>(recordSeconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", (s / 60) % 60, s % 60);
  setRecordClock(text);
}

void ZitherScene_iPhone::stopRecordAndShowResult() {
  // Still recording here, so a tremolo that sounds to the end is stopped and kept.
  clearPlay();
  isRecording = false;
  recordedTake.endTick = currentTick();
  RecordAudioManager::getInstance()->stopRecord(true);
  RecordFinishedLayer::create(recordSeconds, &recordedNotes, &recordedTake);
}

void ZitherScene_iPhone::interruptRecord() {
  engine::log(kTag, "****interrupt record");
  clearPlay();  // a sounding tremolo is appended, and discarded with the recording
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  if (isRecording) {
    recorder->stopRecord(true);
    recorder->clearRecordFile();
  }
  recorder->stopPlay();
  recorder->setDelegate(nullptr);
  isRecording = false;
  unschedule(kClockKey);
  setRecordClock("00:00");
  if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sideMenuItem(kRecordToggleTag))) toggle->setSelectedIndex(0);
}

void ZitherScene_iPhone::recordPluck(int i, float factor) {
  if (!isRecording) return;
  const int t = currentTick();
  engine::log(kTag, "keyoff = %d recordStartDur = %d", i, t);
  recordedNotes.pushBack(Note::create(t, kPluckTicks, t + kPluckTicks, i, kLevel, soundingMidiNote(i, factor)));
  recordTakeEvent(boardModel.xian(i).xuanxianOn ? TakeEvent::Harmonic : TakeEvent::Pluck, i,
                  soundingMidiNote(i, factor));
}

void ZitherScene_iPhone::recordLunzhiStart(int i, float factor) {
  // The pitch is kept even when not recording: a tremolo held into a recording ends with it.
  lunzhiMidiNote[i] = soundingMidiNote(i, factor);
  if (!isRecording) return;
  const int t = currentTick();
  engine::log(kTag, "yaozi: keydown = %d dur start %d", i, t);
  tremoloStartTick[i] = t;
  recordTakeEvent(TakeEvent::TremoloStart, i, lunzhiMidiNote[i]);
}

void ZitherScene_iPhone::recordLunzhiEnd(int i) {
  if (!isRecording) return;
  const int t = currentTick();
  engine::log(kTag, "yaozi: keyoff = %d recordEndDur = %d", i, t);
  const int s = tremoloStartTick[i];
  recordedNotes.pushBack(Note::create(s, t - s, t, i, kLevel, lunzhiMidiNote[i]));
  tremoloStartTick[i] = 0;
  recordTakeEvent(TakeEvent::TremoloEnd, i);
}
