// Timed practice judged on played events without the engine: each kind of pluck at each tempo, repeated
// notes and chords, phrases from the rhythm, and the verdict's figures and stars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songs/LessonJudge.h"
#include "songs/LessonVerdict.h"
#include "songs/SongDifficulty.h"

// One note due at 2 s of the lesson on string 7 (written pressed or open), one pluck; offsets in
// seconds at 100 %, stretched by the tempo as the notes are.
TEST(LessonJudge, EachPluckIsJudgedAtEachTempo) {
  struct Case {
    const char* what;
    bool notePressed;
    double offsetAtFullTempo;
    int xian;
    bool pluckPressed;
    Judgement expected;
  } cases[] = {
      {"on time", false, 0.05, 7, false, Judgement::OnTime},
      {"on time, just early", false, -0.079, 7, false, Judgement::OnTime},
      {"early", false, -0.15, 7, false, Judgement::Early},
      {"late", false, 0.25, 7, false, Judgement::Late},
      {"wrong string", false, 0.0, 8, false, Judgement::Wrong},
      {"a pressed note pressed", true, 0.02, 7, true, Judgement::OnTime},
      {"a pressed note open", true, 0.02, 7, false, Judgement::Unpressed},
      {"an open note pressed", false, 0.02, 7, true, Judgement::Wrong},
      {"a pressed note late on another string", true, 0.2, 9, true, Judgement::Wrong},
  };
  constexpr double kDueAtFullTempo = 2.0;
  for (double tempo : {0.5, 0.75, 1.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(tempo));
      LessonJudge judge({{kDueAtFullTempo / tempo, 7, c.notePressed}}, tempo);
      const PluckVerdict v = judge.pluck({(kDueAtFullTempo + c.offsetAtFullTempo) / tempo, c.xian, c.pluckPressed});
      EXPECT_EQ(v.note, 0);
      EXPECT_STREQ(judgementName(v.judgement), judgementName(c.expected));
      EXPECT_STREQ(judgementName(judge.judgement(0)), judgementName(c.expected));
      EXPECT_NEAR(v.offset, c.offsetAtFullTempo / tempo, 1e-9);
      EXPECT_TRUE(judge.finished());
      // A judged note takes no second pluck and is never missed.
      EXPECT_EQ(judge.pluck({kDueAtFullTempo / tempo, 7, c.notePressed}).note, -1);
      EXPECT_TRUE(judge.passTime(100).empty());
    }
  }
}

TEST(LessonJudge, AnUnplayedNoteIsMissedOnceItsWindowHasPassed) {
  for (double tempo : {0.5, 0.75, 1.0}) {
    SCOPED_TRACE(tempo);
    const double due = 2.0 / tempo;
    LessonJudge judge({{due, 3, false}, {due + 1.0 / tempo, 4, false}}, tempo);
    EXPECT_TRUE(judge.passTime(due + 0.29 / tempo).empty());
    EXPECT_EQ(judge.judgement(0), Judgement::Pending);
    EXPECT_EQ(judge.passTime(due + 0.31 / tempo), std::vector<int>{0});
    EXPECT_EQ(judge.judgement(0), Judgement::Missed);
    EXPECT_EQ(judge.judgement(1), Judgement::Pending);
    EXPECT_FALSE(judge.finished());
    // Too late to be taken for it: a pluck nobody asked for, and the note stays missed.
    LessonJudge late({{due, 3, false}}, tempo);
    EXPECT_EQ(late.pluck({due + 0.35 / tempo, 3, false}).note, -1);
    EXPECT_EQ(late.strayPlucks(), 1);
    EXPECT_EQ(late.passTime(due + 0.35 / tempo), std::vector<int>{0});
  }
}

// The same 0.12 s: on time at half speed (the window is 160 ms), late at 75 % and 100 %.
TEST(LessonJudge, TheOnTimeWindowScalesWithTheTempo) {
  for (const auto& [tempo, expected] : std::vector<std::pair<double, Judgement>>{
           {0.5, Judgement::OnTime}, {0.75, Judgement::Late}, {1.0, Judgement::Late}}) {
    SCOPED_TRACE(tempo);
    LessonJudge judge({{3.0, 10, false}}, tempo);
    EXPECT_STREQ(judgementName(judge.pluck({3.12, 10, false}).judgement), judgementName(expected));
  }
}

TEST(LessonJudge, RepeatedNotesAndChordsTakeTheRightPluck) {
  // One string twice, 0.2 s apart: a late first pluck (on time for neither) is the first note's,
  // the next the second's.
  LessonJudge repeated({{1.0, 5, false}, {1.2, 5, false}}, 1.0);
  EXPECT_EQ(repeated.pluck({1.10, 5, false}).note, 0);
  EXPECT_EQ(repeated.judgement(0), Judgement::Late);
  EXPECT_EQ(repeated.pluck({1.21, 5, false}).note, 1);
  EXPECT_EQ(repeated.judgement(1), Judgement::OnTime);
  // The first skipped: a pluck on time for the second is the second's; the first is missed.
  LessonJudge skipped({{1.0, 5, false}, {1.2, 5, false}}, 1.0);
  EXPECT_EQ(skipped.pluck({1.19, 5, false}).note, 1);
  EXPECT_EQ(skipped.passTime(2.0), std::vector<int>{0});
  // A chord plucked in any order; a wrong string spoils the nearest note still open.
  LessonJudge chord({{1.0, 5, false}, {1.0, 7, true}, {1.0, 9, false}}, 1.0);
  EXPECT_EQ(chord.pluck({1.01, 7, true}).note, 1);
  EXPECT_EQ(chord.pluck({1.03, 5, false}).note, 0);
  const PluckVerdict wrong = chord.pluck({1.04, 12, false});
  EXPECT_EQ(wrong.note, 2);
  EXPECT_EQ(wrong.judgement, Judgement::Wrong);
  EXPECT_TRUE(chord.finished());
}

TEST(LessonVerdict, PhrasesEndAfterAHeldNoteOfFourGroupsOrMore) {
  struct Case {
    const char* what;
    std::vector<float> beats;
    std::vector<int> starts;
  } cases[] = {
      {"none", {}, {}},
      // 5 5/ 6/ | 2 - | 1 1/ 6,/ | 2 - | 5 5 | 6/ 1'/ 6/ 5/ | 1 1/ 6,/ | 2 - | 5 (the opening of 东方红)
      {"long notes", {0, 8, 12, 16, 32, 40, 44, 48, 64, 72, 80, 84, 88, 92, 96, 104, 108, 112, 128}, {0, 4, 8, 18}},
      {"held notes before four groups", {0, 16, 32, 48, 56}, {0}},
      {"a chord counts once", {0, 0, 8, 8, 16, 24, 40, 48}, {0, 6}},
      {"a note and a rest", {0, 8, 16, 24, 48, 56}, {0, 4}},
      {"no long note", {0, 8, 16, 24, 32, 40}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(phraseStarts(c.beats), c.starts);
  }
}

TEST(LessonVerdict, FiguresPerPhraseScoreAndStars) {
  // Two phrases of three notes: right on time, early, missed | on time, unpressed, late.
  LessonJudge judge({{1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false}, {5, 5, true}, {6, 6, false}}, 1.0);
  judge.pluck({1.0, 1, false});
  judge.pluck({1.85, 2, false});
  judge.pluck({4.02, 4, false});
  judge.pluck({5.0, 5, false});
  judge.pluck({6.2, 6, false});
  judge.pluck({9.0, 6, false});  // nobody asked for it
  judge.passTime(10);
  const LessonVerdict v = verdictOf(judge, {0, 3});
  EXPECT_EQ(v.whole.notes, 6);
  EXPECT_EQ(v.whole.right, 4);
  EXPECT_EQ(v.whole.onTime, 2);
  EXPECT_EQ(v.whole.early, 1);
  EXPECT_EQ(v.whole.late, 1);
  EXPECT_EQ(v.whole.missed, 1);
  EXPECT_EQ(v.whole.wrong, 1);
  EXPECT_EQ(v.strayPlucks, 1);
  ASSERT_EQ(v.phrases.size(), 2u);
  EXPECT_EQ(v.phrases[0].firstNote, 0);
  EXPECT_EQ(v.phrases[0].lastNote, 2);
  EXPECT_EQ(v.phrases[0].tally.right, 2);
  EXPECT_EQ(v.phrases[0].tally.missed, 1);
  EXPECT_EQ(v.phrases[1].firstNote, 3);
  EXPECT_EQ(v.phrases[1].tally.onTime, 1);
  EXPECT_EQ(v.phrases[1].tally.wrong, 1);
  EXPECT_EQ(v.score, 50);  // (2 + 0.5 x 2) of 6
  EXPECT_EQ(v.stars, 1);
  // Notes never judged (a lesson stopped early) are missed.
  const LessonVerdict unplayed = verdictOf(LessonJudge({{1, 1, false}}, 1.0), {0});
  EXPECT_EQ(unplayed.whole.missed, 1);
  EXPECT_EQ(unplayed.score, 0);
  for (const auto& [score, stars] :
       std::vector<std::pair<int, int>>{{100, 3}, {90, 3}, {89, 2}, {70, 2}, {69, 1}, {50, 1}, {49, 0}, {0, 0}})
    EXPECT_EQ(scoreStars(score), stars) << score;
}

TEST(SongDifficulty, PressedFastAndAllNotes) {
  // At 60 a minute a quarter is 1 s: two eighths (one fast), a chord (counted once), a pressed G (note 6).
  const std::vector<DifficultyNote> notes = {{1, 0, 60},  {3, 4, 60},   {6, 8, 60},
                                             {8, 16, 60}, {10, 16, 60}, {13, 18, 60}};
  // One pressed, one fast (0.25 s after the chord), six notes.
  EXPECT_DOUBLE_EQ(songDifficulty(notes), 1 + 1 + 0.6);
  EXPECT_DOUBLE_EQ(songDifficulty({}), 0);
}
