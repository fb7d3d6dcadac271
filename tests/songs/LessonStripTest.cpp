// The lesson's strip on the instrument: shown for a lesson's song and gone at its end, the current
// note followed, the tempo and metronome chosen on it (every gap stretched, a bar of clicks first,
// a click on each beat), a loop of bars picked on it repeating that span, and the lessons as they
// always were while nothing is chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhoneScreen.h"
#include "SongFixture.h"
#include "songs/SongScene_iPhone.h"
#include "zither/NotationStrip.h"

namespace {

constexpr int kRate = 48000;

// Four bars of 2/4 at 60 quarters a minute: D E | F# A | B D' | E' (held), one note a beat.
class LessonStripTest : public LessonSceneTest {
 protected:
  void SetUp() override {
    LessonSceneTest::SetUp();
    std::vector<FixtureNote> notes =
        notesAt(1, {{25, 0}, {27, 8}, {29, 16}, {32, 24}, {34, 32}, {37, 40}, {39, 48}}, 60);
    notes.back().sound = 16;
    ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "5Lic6LCD", "Tune", ""}}, notes));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.database().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE bar (song, number, beat, beats, unit); CREATE TABLE tonic (song, note);"
                           "INSERT INTO bar VALUES (1,1,0,2,4),(1,2,16,2,4),(1,3,32,2,4),(1,4,48,2,4);"
                           "INSERT INTO tonic VALUES (1, 25);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    lessonTempoPercent = 100;
    lessonMetronome = false;
  }

  void startLesson(int mode) {
    SongScene_iPhone::LoadDataFromDatabase(1);
    ASSERT_EQ(songNotes->size(), 7u);
    teachingMode = mode;
    teaching = true;
    coverAndReturn();
  }

  NotationStrip* strip() const { return zither->lessonStrip(); }
  // A tap on a node of the strip (its middle), in view points.
  void tapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 world = node->getParent()->convertToWorldSpace(
        engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    harness->tap(world.x, 640 - world.y, 7);
    harness->step(1.0f / 60);
  }
  void tapBar(int bar) {
    const engine::Vec2 world = strip()->convertToWorldSpace(engine::Vec2(strip()->stripXOfBar(bar), 40));
    harness->tap(world.x, 640 - world.y, 8);
    harness->step(1.0f / 60);
  }

  // Start frames of the plucks (sounds not of the metronome) and of the clicks, in order.
  std::vector<long long> frames(bool clicks) {
    std::vector<long long> out;
    for (const engine::AudioCall& call : plays()) {
      const bool click = call.file.find("metronome") != std::string::npos;
      if (click == clicks) out.push_back(call.startFrame);
    }
    return out;
  }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) {
      harness->step(0.05f);
      audio()->renderOffline(buffer.data(), kRate / 20);
    }
  }
  std::vector<float> buffer = std::vector<float>(2 * kRate / 20);
};

TEST_F(LessonStripTest, ALessonShowsItsSongFollowsTheCurrentNoteAndTakesTheStripAwayAtTheEnd) {
  startLesson(kTeachingDemonstration);
  ASSERT_NE(strip(), nullptr);
  EXPECT_EQ(strip()->layout().bars.size(), 4u);
  EXPECT_EQ(strip()->currentNote(), 0);
  harness->step(1.0f / 60);
  harness->step(1.0f, 2);  // the lead-in and the first beat
  harness->step(1.0f / 60);
  EXPECT_EQ(strip()->currentNote(), 1);
  harness->step(0.5f);  // the notes slide to it
  const float x = strip()->stripXOfNote(1);
  EXPECT_GT(x, 104);
  EXPECT_LT(x, strip()->getContentSize().width - 3 * NotationStrip::kButtonPitch)
      << "in the window, left of the buttons";
  for (int k = 0; k < 12 && teaching; ++k) harness->step(1.0f);
  EXPECT_FALSE(teaching);
  EXPECT_EQ(strip(), nullptr);
}

TEST_F(LessonStripTest, ByDefaultTheDemonstrationKeepsItsTimesAndNoClickSounds) {
  audio()->useOfflineBackend(kRate);
  startLesson(kTeachingDemonstration);
  const long long start = audio()->getAudioClock();
  run(9);
  const std::vector<long long> plucks = frames(false);
  ASSERT_EQ(plucks.size(), 7u);
  for (size_t k = 0; k < plucks.size(); ++k) EXPECT_EQ(plucks[k] - start, kRate * (1 + static_cast<long long>(k)));
  EXPECT_TRUE(frames(true).empty());
}

TEST_F(LessonStripTest, EachTempoStretchesTheGapsAfterABarOfClicksAndTheMetronomeClicksEveryBeat) {
  audio()->useOfflineBackend(kRate);
  startLesson(kTeachingDemonstration);
  for (int percent : {75, 50}) {
    SCOPED_TRACE(percent);
    tapNode(strip()->tempoButton());  // 100 -> 75 -> 50
    EXPECT_EQ(lessonTempoPercent, percent);
  }
  tapNode(strip()->metronomeButton());
  ASSERT_TRUE(lessonMetronome);
  audio()->reset();  // the calls of the lesson restarted at 50 % from here
  audio()->useOfflineBackend(kRate);
  zither->restartLessonAt(0);
  const long long start = audio()->getAudioClock();
  run(5);
  const std::vector<long long> plucks = frames(false);
  const std::vector<long long> clicks = frames(true);
  ASSERT_GE(plucks.size(), 1u);
  ASSERT_GE(clicks.size(), 3u);
  // A beat lasts 2 s at half of 60 a minute: clicks at 1 and 3 s (the count-in), the first note at 5 s with a click.
  EXPECT_EQ(clicks[0] - start, kRate * 1);
  EXPECT_EQ(clicks[1] - start, kRate * 3);
  EXPECT_EQ(clicks[2] - start, kRate * 5);
  EXPECT_EQ(plucks[0] - start, kRate * 5);
  run(6);
  const std::vector<long long> later = frames(false);
  ASSERT_GE(later.size(), 3u);
  EXPECT_EQ(later[1] - later[0], 2 * kRate);
  EXPECT_EQ(later[2] - later[1], 2 * kRate);
}

TEST_F(LessonStripTest, ALoopPickedOnTheStripRepeatsItsBarsUntilStopped) {
  audio()->useOfflineBackend(kRate);
  startLesson(kTeachingDemonstration);
  tapNode(strip()->loopButton());
  ASSERT_TRUE(strip()->isPickingLoop());
  tapBar(2);
  EXPECT_EQ(strip()->pendingLoopStart(), 2);
  tapBar(1);  // an end before the start: the span is bars 2..3 all the same
  EXPECT_FALSE(strip()->isPickingLoop());
  ASSERT_TRUE(zither->currentLessonPlan().loops());
  EXPECT_EQ(zither->currentLessonPlan().firstBar(), 1);
  EXPECT_EQ(zither->currentLessonPlan().lastBar(), 2);
  audio()->reset();
  audio()->useOfflineBackend(kRate);
  zither->restartLessonAt(1);
  const long long start = audio()->getAudioClock();
  run(1 + 2 + 4 * 3 - 0.5f);  // the lead-in, the count-in bar and three passes of four beats
  std::vector<float> pitches;
  for (const engine::AudioCall& call : plays())
    if (call.file.find("metronome") == std::string::npos) pitches.push_back(call.pitch);
  const std::vector<long long> plucks = frames(false);
  ASSERT_EQ(plucks.size(), 12u) << "notes 2..5, three times";
  for (size_t k = 0; k < plucks.size(); ++k) EXPECT_EQ(plucks[k] - start, kRate * (3 + static_cast<long long>(k)));
  EXPECT_TRUE(teaching) << "a loop runs until stopped";
  zither->interruptEndTeach();
  EXPECT_FALSE(teaching);
  EXPECT_EQ(strip(), nullptr);
}

TEST_F(LessonStripTest, PracticeGoesRoundALoopedSpanAndAHeldBarLoopsItsPhrase) {
  startLesson(kTeachingPractice);
  EXPECT_EQ(strip()->tempoButton(), nullptr) << "practice waits for the player: no tempo";
  tapNode(strip()->loopButton());
  tapBar(1);
  tapBar(2);
  harness->step(1.1f);  // the lead-in
  // Bars 2..3 are notes 2..5 on strings 12, 13, 14 and 15: once round, and the first is marked again.
  for (int round = 0; round < 2; ++round) {
    for (int s : {12, 13, 14, 15}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", string " + std::to_string(s));
      ASSERT_TRUE(zither->xian(s).enabled);
      pluck(s);
    }
  }
  EXPECT_TRUE(zither->xian(12).enabled);
  EXPECT_TRUE(teaching);

  // Held, a bar picks its phrase: the song's one, all four bars.
  tapNode(strip()->loopButton());  // the loop off
  EXPECT_FALSE(zither->currentLessonPlan().loops());
  tapNode(strip()->loopButton());
  const engine::Vec2 world = strip()->convertToWorldSpace(engine::Vec2(strip()->stripXOfBar(1), 40));
  harness->touchesBegan({{9, engine::Vec2(world.x, 640 - world.y)}});
  harness->step(0.7f);
  harness->touchesEnded({{9, engine::Vec2(world.x, 640 - world.y)}});
  harness->step(1.0f / 60);
  ASSERT_TRUE(zither->currentLessonPlan().loops());
  EXPECT_EQ(zither->currentLessonPlan().firstBar(), 0);
  EXPECT_EQ(zither->currentLessonPlan().lastBar(), 3);
}

TEST_F(LessonStripTest, OnEveryScreenTheStripLiesAlongTheTopClearOfTheMenusWithButtonsAFingerCanHit) {
  const StretchAfterwards restore;
  startLesson(kTeachingDemonstration);
  for (const PhoneScreen& screen : kPhoneScreens) {
    SCOPED_TRACE(screen.what);
    usePhoneScreen(screen);
    harness->step();
    ASSERT_NE(strip(), nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Rect box = strip()->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxY(), win.height);
    EXPECT_LE(box.getMaxX(), win.width);
    for (int tag : {ZitherScene_iPhone::kStopTeachingTag}) {
      engine::Node* stop = zither->getChildByTag(tag);
      ASSERT_NE(stop, nullptr);
      for (const engine::TouchTarget& t : engine::touchTargetsOf(stop))
        EXPECT_LE(t.area.getMaxX(), box.getMinX()) << "the stop tab lies left of the strip";
    }
    EXPECT_EQ(touchTargetProblems(zither), std::vector<std::string>());
    EXPECT_EQ(strip()->currentNote(), 0) << "laid out again at the same note";
  }
}

}  // namespace
