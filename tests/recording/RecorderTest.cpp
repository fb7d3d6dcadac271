// The recorder in the running instrument scene: the toggle, the clock, notes captured by touches with
// their ticks and sounding pitches, tremolos held to the stop, interrupting, and a recorded phrase
// in key G handed to the host with a score that holds its pitches; the program ending mid-recording.
#include <filesystem>
#include <fstream>
#include <functional>

#include "GestureFixture.h"
#include "RecordingHost.h"
#include "ScoreReader.h"
#include "TranscriptionReader.h"
#include "app/AppDelegate.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "recording/RecordingFiles.h"

namespace fs = std::filesystem;

class RecorderTest : public GestureTest {
 protected:
  void SetUp() override {
    HostBridge::setCurrent(&host);
    GestureTest::SetUp();
    scrollToTop();  // strings 0..8 on screen
  }
  void TearDown() override { HostBridge::setCurrent(nullptr); }

  engine::MenuItemToggle* toggle() const {
    auto* menu = board()->getChildByTag(ZitherScene_iPhone::kSideMenuTag);
    return dynamic_cast<engine::MenuItemToggle*>(menu->getChildByTag(ZitherScene_iPhone::kRecordToggleTag));
  }
  std::string clock() const {
    return dynamic_cast<engine::Label*>(board()->getChildByTag(ZitherScene_iPhone::kRecordClockTag))->getString();
  }
  // Taps the record toggle with its own finger, as a player does beside the fingers on the strings.
  void tapToggle() {
    const engine::Vec2 world = toggle()->getParent()->convertToWorldSpace(toggle()->getPosition());
    harness->tap(world.x, 640 - world.y, 9);
  }
  void pluck(int i, int finger = 0) { harness->tap(onRight(i).x, onRight(i).y, finger); }
  void startTremolo(int i, int finger) {
    began({{finger, onRight(i)}});
    moved({{finger, onRight(i, 10)}});
  }
  static bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // The transcription and the MIDI file the hand-over writes beside a score.
  static bool companionFile(const std::string& path) {
    return endsWith(path, kTranscriptionSuffix) || endsWith(path, kPerformanceMidiSuffix);
  }
  // The recorder's own scores in the writable directory.
  std::vector<std::string> scoreFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(harness->writablePath()))
      if (entry.path().filename().string().rfind("MyNotation", 0) == 0 && !companionFile(entry.path().string()))
        out.push_back(entry.path().string());
    return out;
  }
  // Calls the host received whose text starts with `name`.
  std::vector<std::string> hostCalls(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& call : host.calls)
      if (call.rfind(name, 0) == 0) out.push_back(call);
    return out;
  }

  RecordingHost host;
};

TEST_F(RecorderTest, ClockShowsMinutesAndSecondsWrappingAtTheHourAndResetsAtStop) {
  tapToggle();
  ASSERT_TRUE(zither->isRecording);
  EXPECT_TRUE(harness->logContains("****start record"));
  EXPECT_FLOAT_EQ(zither->ticksPerSecond, 256.0f);
  struct Case {
    float dt;
    const char* shown;
  };
  for (const Case& c :
       {Case{0.5f, "00:00"}, Case{0.6f, "00:01"}, Case{60.0f, "01:01"}, Case{3725.0f - 61.1f, "02:05"}}) {
    harness->step(c.dt);
    EXPECT_EQ(clock(), c.shown) << zither->recordSeconds;
  }
  tapToggle();
  EXPECT_FALSE(zither->isRecording);
  EXPECT_TRUE(harness->logContains("****stop record"));
  EXPECT_EQ(clock(), "00:00");
  harness->step(5.0f);
  EXPECT_EQ(clock(), "00:00") << "the clock stops with the recording";
}

TEST_F(RecorderTest, OnAndStraightOffHandsOverAnEmptyRecording) {
  tapToggle();
  tapToggle();
  ASSERT_EQ(host.calls.size(), 4u);
  EXPECT_EQ(host.calls[0], "prepareRecord()");
  EXPECT_EQ(host.calls[1].rfind("startRecord(", 0), 0u);
  EXPECT_EQ(host.calls[2], "stopRecord()");
  const std::vector<std::string> files = scoreFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(host.calls[3], "transToPFPublish(" + harness->writablePath() + "examRecordFile.wav, " + files[0] + ", 0)");
  const ReadScore score = readScore(files[0]);
  ASSERT_EQ(score.measures.size(), 1u);
  EXPECT_TRUE(score.sounding().empty());
  EXPECT_EQ(validateScore(files[0]), "");
}

TEST_F(RecorderTest, NotesTakeTheTickOfTheirFrameAndTheirSoundingPitch) {
  tapToggle();
  harness->advance(1.0f);
  const int t = zither->currentTick();
  EXPECT_EQ(t, static_cast<int>(zither->recordSeconds * 256.0f));
  pluck(5);
  startTremolo(7, 1);  // in the same frame as the pluck
  ASSERT_TRUE(zither->xian(7).lunzhiOn);
  EXPECT_EQ(zither->tremoloStartTickOf(7), t);
  harness->advance(0.5f);
  const int end = zither->currentTick();
  ended({{1, onRight(7, 10)}});
  ASSERT_EQ(zither->recordedNotes.size(), 2u);
  const Note* plucked = zither->recordedNotes.at(0);
  EXPECT_EQ(plucked->startTick, t);
  EXPECT_EQ(plucked->durationTicks, 100);
  EXPECT_EQ(plucked->endTick, t + 100);
  EXPECT_EQ(plucked->stringIndex, 5);
  EXPECT_EQ(plucked->level, 255);
  EXPECT_EQ(plucked->midiNote, 50);  // D3 in key D
  const Note* rolled = zither->recordedNotes.at(1);
  EXPECT_EQ(rolled->startTick, t);
  EXPECT_EQ(rolled->durationTicks, end - t);
  EXPECT_EQ(rolled->midiNote, 54);  // F#3
  EXPECT_EQ(zither->tremoloStartTickOf(7), 0);
  char pluckLine[64], downLine[64], upLine[64];
  std::snprintf(pluckLine, sizeof pluckLine, "keyoff = 5 recordStartDur = %d", t);
  std::snprintf(downLine, sizeof downLine, "yaozi: keydown = 7 dur start %d", t);
  std::snprintf(upLine, sizeof upLine, "yaozi: keyoff = 7 recordEndDur = %d", end);
  for (const char* line : {pluckLine, downLine, upLine}) EXPECT_TRUE(harness->logContains(line)) << line;
}

TEST_F(RecorderTest, PlaysOutsideARecordingAppendNothingAndAnEarlierTremoloRunsFromZero) {
  pluck(4);
  startTremolo(6, 1);  // before the recording
  EXPECT_TRUE(zither->recordedNotes.empty());
  tapToggle();
  harness->advance(1.0f);
  const int end = zither->currentTick();
  ended({{1, onRight(6, 10)}});
  ASSERT_EQ(zither->recordedNotes.size(), 1u);
  EXPECT_EQ(zither->recordedNotes.at(0)->startTick, 0);
  EXPECT_EQ(zither->recordedNotes.at(0)->durationTicks, end);
  EXPECT_EQ(zither->recordedNotes.at(0)->midiNote, 52);  // E3
}

TEST_F(RecorderTest, InterruptDiscardsTheAudioSavesNothingAndTheNextStartIsFresh) {
  tapToggle();
  harness->advance(2.0f);
  pluck(3);
  startTremolo(8, 1);
  zither->songListTouched(nullptr);  // leaving the scene while recording asks first
  EXPECT_FALSE(harness->logContains("****interrupt record"));
  zither->catchButtonTag(ZitherScene_iPhone::kDiscardAndLeave);
  EXPECT_TRUE(harness->logContains("****interrupt record"));
  EXPECT_FALSE(zither->isRecording);
  EXPECT_FALSE(zither->xian(8).lunzhiOn);
  EXPECT_EQ(toggle()->getSelectedIndex(), 0u);
  EXPECT_EQ(clock(), "00:00");
  EXPECT_EQ(hostCalls("clearRecordFile").size(), 1u);
  EXPECT_EQ(hostCalls("stopPlayRecord").size(), 1u);
  EXPECT_TRUE(hostCalls("transToPFPublish").empty());
  EXPECT_TRUE(scoreFiles().empty());
  harness->step(3.0f);
  EXPECT_EQ(clock(), "00:00");
  engine::Director::getInstance()->popScene();  // back from the song list
  harness->step(0.05f);

  ended({{1, onRight(8, 10)}});
  tapToggle();
  EXPECT_TRUE(zither->isRecording);
  EXPECT_TRUE(zither->recordedNotes.empty());
  EXPECT_EQ(zither->recordSeconds, 0.0f);
}

// Every way of quitting (signals, window close, the back key twice) ends the frame loop, and the
// program then tells the app it is ending: the recording is handed over as the toggle's stop does.
TEST_F(RecorderTest, EndingTheProgramWhileRecordingHandsTheRecordingOver) {
  engine::NotificationCenter* notices = engine::NotificationCenter::getInstance();
  notices->postNotification(AppDelegate::kWillTerminateNotification);  // not recording: nothing to do
  EXPECT_TRUE(hostCalls("stopRecord").empty());

  tapToggle();
  harness->advance(1.0f);
  for (int i : {3, 4, 5}) {
    pluck(i);
    harness->advance(0.25f);
  }
  harness->keyReleased(engine::KeyCode::BACK);
  harness->keyReleased(engine::KeyCode::BACK);
  EXPECT_TRUE(engine::Director::getInstance()->isEndRequested());
  EXPECT_TRUE(zither->isRecording) << "the back key leaves the recording to the program's end";
  harness->clearLog();
  notices->postNotification(AppDelegate::kWillTerminateNotification);

  EXPECT_FALSE(zither->isRecording);
  EXPECT_TRUE(harness->logContains("****stop record"));
  EXPECT_TRUE(harness->logContains("recording finished by the program ending"));
  EXPECT_FALSE(harness->logContains("****interrupt record"));
  EXPECT_EQ(toggle()->getSelectedIndex(), 0u);
  EXPECT_EQ(clock(), "00:00");
  EXPECT_EQ(hostCalls("stopRecord").size(), 1u);
  EXPECT_TRUE(hostCalls("clearRecordFile").empty());
  const std::vector<std::string> files = scoreFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(readScore(files[0]).sounding().size(), 3u);
  EXPECT_EQ(hostCalls("transToPFPublish"), std::vector<std::string>{"transToPFPublish(" + harness->writablePath() +
                                                                    "examRecordFile.wav, " + files[0] + ", 1)"});
}

// A host whose start and publish calls give control back to the player (as a host page or a modal
// loop can): each toggle then is ignored until the start or stop under way has completed.
TEST_F(RecorderTest, TogglesWhileAStartOrStopIsHandedOverAreIgnored) {
  struct ReenteringHost : RecordingHost {
    std::function<void()> meanwhile;
    bool startRecord(const std::string& base) override {
      RecordingHost::startRecord(base);
      if (meanwhile) meanwhile();
      return true;
    }
    bool transToPFPublish(const std::string& audio, const std::string& score, int64_t seconds) override {
      RecordingHost::transToPFPublish(audio, score, seconds);
      if (meanwhile) meanwhile();
      return true;
    }
  } reentering;
  HostBridge::setCurrent(&reentering);
  int ignored = 0;
  reentering.meanwhile = [&] {
    toggle()->activate();
    toggle()->activate();
    ignored += 2;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    tapToggle();
    EXPECT_TRUE(zither->isRecording);
    EXPECT_EQ(toggle()->getSelectedIndex(), 1u);
    harness->advance(0.1f);
    pluck(round);
    tapToggle();
    EXPECT_FALSE(zither->isRecording);
    EXPECT_EQ(toggle()->getSelectedIndex(), 0u);
  }
  auto count = [&](const std::string& prefix) {
    size_t n = 0;
    for (const std::string& call : reentering.calls) n += call.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("startRecord"), 3u);
  EXPECT_EQ(count("stopRecord"), 3u);
  EXPECT_EQ(count("transToPFPublish"), 3u);
  EXPECT_EQ(ignored, 12);
  EXPECT_TRUE(harness->logContains("record toggle ignored: the last start or stop is still being handed over"));
  HostBridge::setCurrent(&host);
}

TEST_F(RecorderTest, TouchingTheToggleDuringALessonEndsItFirst) {
  for (int touch = 0; touch < 2; ++touch) {  // start, then stop
    teaching = true;
    harness->clearLog();
    tapToggle();
    EXPECT_FALSE(teaching) << "touch " << touch;
    EXPECT_TRUE(harness->logContains("***interruptEndTeach ...")) << "touch " << touch;
  }
  EXPECT_FALSE(zither->isRecording);
}

// Key G, by touches: D3 and G3 plucked, F#3 as pressed E3, and an A3 tremolo still rolling when the
// toggle stops the recording.
TEST_F(RecorderTest, PhraseInKeyGIsHandedOverWithItsPitchesAndTheHeldTremolo) {
  biandiao = 2;
  zither->changeSoundXishu();
  tapToggle();
  harness->advance(0.5f);
  pluck(5);
  harness->advance(0.5f);
  pluck(7);
  harness->advance(0.5f);
  began({{1, onLeft(6)}});
  pluck(6);
  ended({{1, onLeft(6)}});
  harness->advance(0.5f);
  startTremolo(8, 2);
  harness->advance(1.6f);
  tapToggle();  // finger 2 still rolls string 8
  EXPECT_FALSE(zither->isRecording);
  EXPECT_FALSE(zither->xian(8).lunzhiOn);

  const std::vector<std::string> files = scoreFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::vector<std::string> published = hostCalls("transToPFPublish");
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], "transToPFPublish(" + harness->writablePath() + "examRecordFile.wav, " + files[0] + ", 3)");
  EXPECT_EQ(validateScore(files[0]), "");
  const std::vector<ReadNote> played = readScore(files[0]).sounding();
  std::vector<int> pitches;
  for (const ReadNote& note : played) pitches.push_back(note.midi);
  EXPECT_EQ(pitches, (std::vector<int>{50, 55, 54, 57}));
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[3].duration, 384) << "1.6 s of tremolo, a dotted quarter at 60 per minute";
  for (size_t i = 1; i < played.size(); ++i) EXPECT_GT(played[i].onset, played[i - 1].onset);

  // Beside it, the transcription of the same take: the key's signature, the pitches, the tremolo.
  const std::string transcription = transcriptionPathFor(files[0]);
  EXPECT_EQ(validateScore(transcription), "");
  const HeardScore heard = readTranscription(transcription);
  EXPECT_EQ(heard.fifths, 1);
  std::vector<int> heardPitches;
  for (const HeardNote& note : heard.notes) heardPitches.push_back(note.midi);
  EXPECT_EQ(heardPitches, (std::vector<int>{50, 55, 54, 57}));
  ASSERT_EQ(heard.notes.size(), 4u);
  EXPECT_TRUE(heard.notes[3].tremolo);
  EXPECT_NEAR(heard.notes[3].duration * 60.0 / heard.tempo, 1.6, 0.1) << "the tremolo held to the stop";
  std::ifstream midi(performanceMidiPathFor(files[0]), std::ios::binary);
  char header[4] = {};
  midi.read(header, 4);
  EXPECT_EQ(std::string(header, 4), "MThd") << "and the MIDI file of the performance";
}
