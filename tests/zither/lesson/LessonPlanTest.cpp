// The lesson's timing on its own: the song as written by default, each tempo stretching every gap,
// the count-in bar and the metronome's beats, and a loop's span and restart.
#include <gtest/gtest.h>

#include <vector>

#include "zither/LessonPlan.h"

namespace {

// Four bars of 2/4 at 60 quarters a minute (a beat unit is 1/8 s): notes 0-1 in the first bar (two
// quarters), 2-4 in the second (two eighths and a quarter), 5-6 in the third, 7 in the last.
std::vector<TimedNote> fourBars() {
  const int onsets[] = {0, 8, 16, 20, 24, 32, 40, 48};
  std::vector<TimedNote> notes;
  for (int onset : onsets) notes.push_back(TimedNote{onset, onset / 8.0, 60});
  return notes;
}

std::vector<NotationBar> twoFour(int count) {
  std::vector<NotationBar> bars;
  for (int b = 0; b < count; ++b) bars.push_back(NotationBar{16 * b, 2, 4});
  return bars;
}

TEST(LessonPlanTest, ByDefaultEachNoteFallsAtTheLeadInPlusItsTimeAndTheLessonEnds) {
  const std::vector<TimedNote> notes = fourBars();
  const LessonPlan plan(notes, twoFour(4), LessonChoice{});
  ASSERT_EQ(plan.notesPerPass(), 8);
  for (long p = 0; p < 8; ++p) {
    EXPECT_EQ(plan.noteAt(p), p);
    EXPECT_DOUBLE_EQ(plan.noteDue(p), 1.0 + notes[p].time);
  }
  EXPECT_FALSE(plan.hasNote(8));
  EXPECT_FALSE(plan.hasClick(0, false)) << "no count-in unless chosen";
  EXPECT_FALSE(plan.hasClick(0, true) && plan.clickAt(0).due < 1.0);
}

TEST(LessonPlanTest, EachTempoStretchesTheGapsAndTheCountInIsOneBarOfItsBeats) {
  const std::vector<TimedNote> notes = fourBars();
  for (double factor : {1.0, 0.75, 0.5}) {
    SCOPED_TRACE(factor);
    LessonChoice choice;
    choice.tempoFactor = factor;
    choice.countIn = true;
    const LessonPlan plan(notes, twoFour(4), choice);
    const double beat = 1.0 / factor;
    // Two clicks (2/4), the first strong, then the song a bar later.
    ASSERT_TRUE(plan.hasClick(1, false));
    EXPECT_DOUBLE_EQ(plan.clickAt(0).due, 1.0);
    EXPECT_TRUE(plan.clickAt(0).strong);
    EXPECT_DOUBLE_EQ(plan.clickAt(1).due, 1.0 + beat);
    EXPECT_FALSE(plan.clickAt(1).strong);
    EXPECT_FALSE(plan.hasClick(2, false)) << "without the metronome only the count-in clicks";
    EXPECT_DOUBLE_EQ(plan.firstNoteDue(), 1.0 + 2 * beat);
    for (long p = 0; p < 8; ++p) EXPECT_NEAR(plan.noteDue(p), 1.0 + 2 * beat + notes[p].time / factor, 1e-9);
    // The metronome: a click on every beat of the song, strong on each bar's first, the first with the first note.
    ASSERT_TRUE(plan.hasClick(2 + 7, true));
    EXPECT_FALSE(plan.hasClick(2 + 8, true));
    for (long k = 0; k < 8; ++k) {
      EXPECT_NEAR(plan.clickAt(2 + k).due, plan.firstNoteDue() + k * beat, 1e-9);
      EXPECT_EQ(plan.clickAt(2 + k).strong, k % 2 == 0);
    }
  }
}

TEST(LessonPlanTest, ALoopRepeatsItsBarsNotesOnePassAfterAnotherAtTheTempo) {
  const std::vector<TimedNote> notes = fourBars();
  LessonChoice choice;
  choice.firstBar = 1;
  choice.lastBar = 2;
  choice.loop = true;
  choice.tempoFactor = 0.5;
  const LessonPlan plan(notes, twoFour(4), choice);
  // Bars 2 and 3 hold notes 2..6; a pass lasts their 4 beats at half speed.
  ASSERT_EQ(plan.notesPerPass(), 5);
  EXPECT_DOUBLE_EQ(plan.passSeconds(), 8.0);
  for (int pass = 0; pass < 3; ++pass) {
    for (long k = 0; k < 5; ++k) {
      const long p = pass * 5 + k;
      ASSERT_TRUE(plan.hasNote(p));
      EXPECT_EQ(plan.noteAt(p), 2 + k);
      EXPECT_EQ(plan.passOf(p), pass);
      EXPECT_NEAR(plan.noteDue(p), 1.0 + pass * 8.0 + (notes[2 + k].time - 2.0) * 2, 1e-9);
    }
  }
  EXPECT_EQ(plan.nextPassStart(7), 10) << "a restart from the middle of the second pass goes to the third";
  // The span's first note comes again a whole pass later: the last one's gap is its rest of the bar.
  EXPECT_DOUBLE_EQ(plan.noteDue(5) - plan.noteDue(0), plan.passSeconds());
  EXPECT_DOUBLE_EQ(plan.noteDue(5) - plan.noteDue(4), 2 * (6.0 - notes[6].time));
}

TEST(LessonPlanTest, AStartFromABarRunsToTheEndAndANoteLessSpanNeverSpins) {
  const std::vector<TimedNote> notes = fourBars();
  LessonChoice fromBar;
  fromBar.firstBar = 3;
  const LessonPlan plan(notes, twoFour(4), fromBar);
  ASSERT_EQ(plan.notesPerPass(), 1);
  EXPECT_EQ(plan.noteAt(0), 7);
  EXPECT_DOUBLE_EQ(plan.noteDue(0), 1.0);
  EXPECT_FALSE(plan.hasNote(1));

  LessonChoice silentLoop;
  silentLoop.firstBar = 5;  // past the bars: the last one
  silentLoop.loop = true;
  const LessonPlan empty(std::vector<TimedNote>{}, {}, silentLoop);
  EXPECT_FALSE(empty.hasNote(0));
  EXPECT_FALSE(empty.hasClick(0, true));
}

TEST(LessonPlanTest, SongSecondsFollowEachGapsOwnTempo) {
  // 60 quarters a minute to the second note, then 120.
  const std::vector<TimedNote> notes = {{8, 1.0, 60}, {16, 2.0, 60}, {32, 3.0, 120}};
  EXPECT_DOUBLE_EQ(songSecondsAt(notes, 0), 0.0);
  EXPECT_DOUBLE_EQ(songSecondsAt(notes, 12), 1.5);
  EXPECT_DOUBLE_EQ(songSecondsAt(notes, 24), 2.5);
  EXPECT_DOUBLE_EQ(songSecondsAt(notes, 40), 3.5);
}

}  // namespace
