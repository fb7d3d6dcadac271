// The performance recorder: the record toggle, the clock, the capture hooks that append a Note for
// every sounded string, stopping with the hand-over, and interrupting (nothing saved).
#include <cstdio>

#include "recording/MusicScoreManager.h"
#include "Platform/RecordAudioManager.h"
#include "recording/RecordFinishedLayer.h"
#include "zither/ZitherScene_iPhone.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"

namespace {

const char* const kTag = "zither";
const char* const kClockKey = "addTime";
constexpr int kRecordTempo = 60;
constexpr int kPluckTicks = 100;  // every pluck is written as this long, however long it sounds
constexpr int kLevel = 255;

}  // namespace

int ZitherScene_iPhone::currentTick() const { return static_cast<int>(recordSeconds * ticksPerSecond); }

void ZitherScene_iPhone::setRecordClock(const char* text) {
  engine::Node* board = getBoard();
  if (auto* clock = dynamic_cast<engine::Label*>(board != nullptr ? board->getChildByTag(kRecordClockTag) : nullptr))
    clock->setString(text);
}

void ZitherScene_iPhone::recordToggleTouched(engine::Ref* sender) {
  engine::log(kTag, "***recordToggleTouched ...");
  const std::string taughtSong = teaching ? teachingSongTitle : "";
  if (teaching) interruptEndTeach();
  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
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
  engine::log(kTag, "****stop record");
  stopRecordAndShowResult();
  unschedule(kClockKey);
  setRecordClock("00:00");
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
  recordTakeEvent(xuanxianOn[i] ? TakeEvent::Harmonic : TakeEvent::Pluck, i, soundingMidiNote(i, factor));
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
