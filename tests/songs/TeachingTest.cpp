// Teaching on the headless harness: demonstration in time (also for a long song and late frames),
// groups of at most 11, practice marks kept on screen for every shipped song, silenced strings, presses
// at the taught pitch, the stop button and where it sits, the end's notice and scroll, a cancelled
// lesson, an empty song and damaged beats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhoneScreen.h"
#include "SongFixture.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "songs/MySong.h"
#include "songs/SongBook.h"
#include "songs/SongScene_iPhone.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr float kFrame = 1.0f / 60;

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

class TeachingTest : public LessonSceneTest {
 protected:
  // Loads `notes` as song 1 the way the song list does, then brings the instrument back to the
  // screen over which another scene was shown: the lesson starts in that frame, with no time passing.
  void startLesson(int mode, const std::vector<FixtureNote>& notes) {
    ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, notes));
    SongScene_iPhone::LoadDataFromDatabase(1);
    teachingMode = mode;
    teaching = true;
    coverAndReturn();
    audio()->clearCallRecord();
  }

  // A demonstrated pluck: the lesson time it sounds at (its frame on the audio clock, which starts at
  // the lesson's start on the null back end), when it was sent, and the frame its string showed it.
  struct Play {
    double soundsAt = -1, sentAt = -1, shownAt = -1;
    int xian = -1;
  };
  // Steps frames of `dt` (every seventh `lateDt` when set) until `seconds` have passed; returns every
  // new play. A practice pluck (no scheduled frame) sounds when it is sent.
  std::vector<Play> playTimes(double seconds, float dt = kFrame, float lateDt = 0) {
    std::vector<Play> out;
    std::vector<engine::AudioCall> calls;
    double now = 0;
    size_t seen = plays().size();
    for (int frame = 0; now < seconds; ++frame) {
      const float step = lateDt > 0 && frame % 7 == 3 ? lateDt : dt;
      harness->step(step);
      now += step;
      const std::vector<engine::AudioCall> all = plays();
      for (; seen < all.size(); ++seen) {
        Play p;
        p.sentAt = now;
        p.soundsAt = all[seen].startFrame >= 0 ? all[seen].startFrame / 48000.0 : now;
        out.push_back(p);
        calls.push_back(all[seen]);
      }
      // The frame a string takes a pluck as its own is the frame it shows it.
      for (size_t k = 0; k < out.size(); ++k) {
        for (int i = 0; i < kXianCount && out[k].shownAt < 0; ++i) {
          if (zither->lastPluckIdOf(i) == calls[k].id) {
            out[k].shownAt = now;
            out[k].xian = i;
          }
        }
      }
    }
    return out;
  }

  std::vector<engine::Node*> biaoji() const {
    std::vector<engine::Node*> out;
    for (engine::Node* child : board()->getChildren())
      if (child->getLocalZOrder() == ZitherScene_iPhone::kBiaojiZ) out.push_back(child);
    return out;
  }
  // Presses string i on its left part, plucks it, lets go.
  void pressAndPluck(int i) {
    const engine::Vec2 left(((xianGeometry[i].left + xianGeometry[i].bridge) / 2 + 44) * 2, viewYOf(i));
    harness->touchesBegan({{2, left}});
    harness->step(kFrame);
    pluck(i);
    harness->touchesEnded({{2, left}});
    harness->step(kFrame);
  }
  bool stopButtonShown() const { return zither->getChildByTag(ZitherScene_iPhone::kStopTeachingTag)->isVisible(); }
  // The stop button's area in window units (origin bottom left).
  engine::Rect stopTab() const {
    engine::Node* item = zither->getChildByTag(ZitherScene_iPhone::kStopTeachingTag)->getChildren().front();
    const engine::Rect box = item->getBoundingBox();
    const engine::Vec2 origin = item->getParent()->convertToWorldSpace(box.origin);
    return engine::Rect(origin.x, origin.y, box.size.width, box.size.height);
  }
  // Centre of each ring of a mark (the mark and, for a pressed note, its second ring), window units.
  static std::vector<engine::Vec2> ringsOf(engine::Node* mark) {
    std::vector<engine::Vec2> rings = {mark->getParent()->convertToWorldSpace(mark->getPosition())};
    for (engine::Node* ring : mark->getChildren()) rings.push_back(mark->convertToWorldSpace(ring->getPosition()));
    return rings;
  }
  // Every ring of `mark` lies wholly inside the window, left of the scroll strip, clear of the stop button.
  ::testing::AssertionResult onScreen(engine::Node* mark) const {
    const float radius = mark->getContentSize().width * mark->getScaleX() / 2;
    const float stripLeft = 1136 - zither->getChildByTag(ZitherScene_iPhone::kScrollStripTag)->getContentSize().width;
    for (const engine::Vec2& c : ringsOf(mark)) {
      const engine::Rect ring(c.x - radius, c.y - radius, 2 * radius, 2 * radius);
      if (ring.getMinX() < 0 || ring.getMaxX() > stripLeft || ring.getMinY() < 0 || ring.getMaxY() > 640 ||
          overlaps(ring, stopTab()))
        return ::testing::AssertionFailure()
               << "string " << mark->getTag() << "'s ring at (" << c.x << ", " << c.y << ") is not wholly on screen";
    }
    return ::testing::AssertionSuccess();
  }
  // Plucks a mark where its ring is seen, holding the second ring of a pressed note's mark down.
  void pluckRing(engine::Node* mark) {
    const std::vector<engine::Vec2> rings = ringsOf(mark);
    const engine::Vec2 c = rings.front();
    if (rings.size() > 1) {
      harness->touchesBegan({{4, engine::Vec2(rings[1].x, 640 - rings[1].y)}});
      harness->step(kFrame);
    }
    harness->tap(c.x, 640 - c.y, 3);
    harness->step(kFrame);
    if (rings.size() > 1) {
      harness->touchesEnded({{4, engine::Vec2(rings[1].x, 640 - rings[1].y)}});
      harness->step(kFrame);
    }
  }
  float thumbY() const { return zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag)->getPositionY(); }
  bool anyStringLit() const {
    for (int i = 0; i < kXianCount; ++i) {
      for (int tag : {101 + i, 131 + i})
        if (board()->getChildByTag(tag)->getColor().r != 255) return true;
    }
    return false;
  }
  void expectEnded() const {
    EXPECT_FALSE(teaching);
    EXPECT_FALSE(zither->isLessonRunning());
    EXPECT_FALSE(stopButtonShown());
    EXPECT_TRUE(biaoji().empty());
    EXPECT_FALSE(anyStringLit());
    for (int i = 0; i < kXianCount; ++i) EXPECT_TRUE(zither->xian(i).enabled) << i;
  }
};

TEST_F(TeachingTest, DemonstrationPlaysThreeGroupsHalfASecondApartAndEndsOnTheNextFrame) {
  // Times 0, 0.5 and 1.0 s at 60 beats a minute (4 eighths = half a second).
  startLesson(0, {{1, 1, 1, 0, 60}, {2, 1, 11, 4, 60}, {3, 1, 13, 8, 60}, {4, 1, 15, 8, 60}});
  EXPECT_TRUE(stopButtonShown());
  const std::vector<Play> times = playTimes(2.0 - kFrame / 2);
  ASSERT_EQ(times.size(), 4u);
  const double due[] = {1.0, 1.5, 2.0, 2.0};
  const int xian[] = {0, 4, 5, 6};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(times[k].soundsAt, due[k]) << "note " << k << " on its exact frame";
    EXPECT_LE(times[k].sentAt, due[k] - kFrame) << "note " << k << " sent at least a frame ahead";
    EXPECT_NEAR(times[k].shownAt, due[k], 1e-4) << "note " << k << " shown on its frame";
    EXPECT_EQ(times[k].xian, xian[k]);
  }
  const std::vector<engine::AudioCall> calls = plays();
  EXPECT_EQ(calls[0].file, soundFiles[0]);
  EXPECT_FLOAT_EQ(calls[0].pitch, 1.0f);
  EXPECT_EQ(calls[1].file, soundFiles[4]) << "note 11 is string 4 pressed";
  EXPECT_FLOAT_EQ(calls[1].pitch, 1.05946f);
  EXPECT_EQ(calls[2].file, soundFiles[5]);
  EXPECT_EQ(calls[3].file, soundFiles[6]);
  EXPECT_TRUE(teaching) << "still on the frame of the last group";
  EXPECT_NE(board()->getChildByTag(131 + 6)->getNumberOfRunningActions(), 0u) << "the chord's strings vibrate";
  harness->step(kFrame);
  expectEnded();
}

TEST_F(TeachingTest, EveryNoteOfALongSongSoundsOnItsFrameAndShowsOnTheNearestFrameWhateverTheFrameRate) {
  std::vector<FixtureNote> notes;
  double beat = 0;
  for (int i = 0; i < 200; ++i) {
    notes.push_back({i + 1, 1, 1 + (i * 7) % 49, beat, 97});
    beat += 1 + i % 3;  // gaps of 1, 2 and 3 eighths at 97 beats a minute: not whole frames
  }
  struct Frames {
    float dt, lateDt;
  };
  for (const Frames f : {Frames{kFrame, 0}, Frames{kFrame, 2.5f * kFrame}, Frames{0.1f, 0}, Frames{1.0f / 15, 0.2f}}) {
    SCOPED_TRACE(::testing::Message() << "frames of " << f.dt << " s, every seventh " << f.lateDt);
    startLesson(0, notes);
    const float lastTime = songNotes->atAs<SongBook>(199)->time;
    const std::vector<Play> times = playTimes(1.0 + lastTime + 0.5, f.dt, f.lateDt);
    ASSERT_EQ(times.size(), 200u);
    const float longest = std::max(f.dt, f.lateDt);
    for (size_t i = 0; i < times.size(); ++i) {
      const double due = 1.0 + songNotes->atAs<SongBook>(i)->time;
      ASSERT_EQ(times[i].soundsAt, std::llround(due * 48000) / 48000.0) << "note " << i;
      ASSERT_LE(times[i].sentAt, due - f.dt) << "note " << i << " sent a frame ahead";
      // On even frames the nearest to its sound; frames of uneven length may miss that by a frame.
      ASSERT_GE(times[i].shownAt, due - longest / 2 - 1e-4) << "note " << i;
      ASSERT_LE(times[i].shownAt, due + (f.lateDt > 0 ? longest : f.dt / 2) + 1e-4) << "note " << i;
    }
    EXPECT_FALSE(teaching);
  }
  EXPECT_EQ(audio()->getLateStartCount(), 0);
}

TEST_F(TeachingTest, TwelveEqualNotesMakeGroupsOfElevenAndOne) {
  std::vector<FixtureNote> notes;
  for (int i = 0; i < 12; ++i) notes.push_back({i + 1, 1, i % 2 == 0 ? 1 + 2 * i : 2 + 2 * i, 0, 60});
  startLesson(0, notes);
  const std::vector<Play> times = playTimes(1.0 + 2.5 * kFrame);
  ASSERT_EQ(times.size(), 12u);
  for (const Play& p : times) EXPECT_EQ(p.soundsAt, 1.0) << "all twelve sound together";
  // (Notes that share a string leave it the last one's pluck: only those are seen.)
  for (int i = 0; i < 11; ++i) {
    if (times[static_cast<size_t>(i)].shownAt >= 0) {
      EXPECT_NEAR(times[static_cast<size_t>(i)].shownAt, 1.0, 1e-4);
    }
  }
  EXPECT_NEAR(times[11].shownAt, 1.0 + kFrame, 1e-4) << "the group of one shows on the next frame";

  startLesson(1, notes);
  harness->advance(1.0f);
  EXPECT_EQ(biaoji().size(), 11u);
}

TEST_F(TeachingTest, PracticeMarksTheGroupSilencesOtherStringsAndMovesOnWithTheLastPluck) {
  // A chord of an open note (string 5) and a pressed one (note 16: string 6, a semitone up), then
  // note 25 (string 10).
  startLesson(1, {{1, 1, 13, 0, 60}, {2, 1, 16, 0, 60}, {3, 1, 25, 8, 60}});
  harness->advance(1.0f);
  std::vector<engine::Node*> marks = biaoji();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->getTag(), 5);
  EXPECT_EQ(marks[0]->getChildrenCount(), 0u) << "an open note has one ring";
  EXPECT_EQ(marks[1]->getTag(), 6);
  EXPECT_EQ(marks[1]->getChildrenCount(), 1u) << "a pressed note shows where to press";
  EXPECT_FLOAT_EQ(marks[1]->getOpacity(), 180);
  EXPECT_FLOAT_EQ(marks[1]->getPositionX(), ((xianGeometry[6].bridge + xianGeometry[6].right) * 0.5f + 44) * 2);

  audio()->clearCallRecord();
  pluck(9);
  EXPECT_TRUE(plays().empty()) << "an unmarked string is silent";
  EXPECT_EQ(biaoji().size(), 2u);
  pluck(5);
  EXPECT_EQ(plays().size(), 1u);
  EXPECT_EQ(biaoji().size(), 1u);
  pluck(5);
  EXPECT_EQ(plays().size(), 2u) << "a marked string whose mark is gone sounds";
  EXPECT_EQ(biaoji().size(), 1u);

  // The pressed note's string plucked open sounds the open note: its mark stays and asks for a press,
  // from a touch and from the keys alike.
  for (bool fromKeys : {false, true}) {
    SCOPED_TRACE(fromKeys ? "keys" : "touch");
    board()->removeChildByTag(ZitherScene_iPhone::kPressHintTagBase + 6, true);
    if (fromKeys) {
      zither->pluckFromKey(6, false);
      harness->step(kFrame);
    } else {
      pluck(6);
    }
    ASSERT_EQ(biaoji().size(), 1u);
    EXPECT_EQ(biaoji()[0]->getTag(), 6);
    auto* hint = dynamic_cast<engine::Label*>(board()->getChildByTag(ZitherScene_iPhone::kPressHintTagBase + 6));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getString(), "先按住左边再弹");
  }
  EXPECT_EQ(plays().size(), 4u);
  EXPECT_FLOAT_EQ(plays()[3].pitch, 1.0f) << "it sounded open";

  pressAndPluck(6);
  ASSERT_EQ(plays().size(), 5u);
  EXPECT_FLOAT_EQ(plays()[4].pitch, 1.05946f) << "the press sounds the note taught";
  marks = biaoji();
  ASSERT_EQ(marks.size(), 1u) << "the next group is marked at once";
  EXPECT_EQ(marks[0]->getTag(), 10);
  EXPECT_FALSE(zither->xian(6).enabled);
  pluck(10);
  expectEnded();
}

// The window changes shape during practice (a desktop window widened, the screen fit changed): the
// marks move with their strings and plucks there still clear them.
TEST_F(TeachingTest, PracticeMarksFollowTheirStringsWhenTheWindowChangesShape) {
  const StretchAfterwards restore;
  startLesson(1, {{1, 1, 13, 0, 60}, {2, 1, 25, 8, 60}});
  harness->advance(1.0f);
  usePhoneScreen(kPhoneScreens[4]);
  harness->step();
  std::vector<engine::Node*> marks = biaoji();
  ASSERT_EQ(marks.size(), 1u);
  const float widen = engine::Director::getInstance()->getWinSize().width / 1136;
  EXPECT_FLOAT_EQ(marks[0]->getPositionX(), ((xianGeometry[5].bridge + xianGeometry[5].right) * 0.5f + 44) * 2 * widen);
  EXPECT_TRUE(zither->getChildByTag(ZitherScene_iPhone::kStopTeachingTag)->isVisible()) << "the lesson goes on";
  const engine::Vec2 at(marks[0]->getPositionX(), viewYOf(5));
  harness->tap(at.x, at.y);
  EXPECT_EQ(plays().size(), 1u);
  harness->advance(0.1f);
  ASSERT_EQ(biaoji().size(), 1u);
  EXPECT_EQ(biaoji()[0]->getTag(), 10) << "the next group, marked on the widened board";
}

TEST_F(TeachingTest, APracticePressOfAWholeToneNoteSoundsItsPitchAndOnePluckClearsTwoMarks) {
  // Note 12 (class 0) lies two semitones above string 4, where the key's press gives one; note 10
  // is string 4 open. Then an out-of-range note, which is skipped.
  startLesson(1, {{1, 1, 12, 0, 60}, {2, 1, 10, 0, 60}, {3, 1, 70, 8, 60}, {4, 1, 1, 16, 60}});
  harness->advance(1.0f);
  ASSERT_EQ(biaoji().size(), 2u);
  audio()->clearCallRecord();
  pressAndPluck(4);
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_FLOAT_EQ(plays()[0].pitch, 1.12246f);
  ASSERT_EQ(biaoji().size(), 1u);
  EXPECT_EQ(biaoji()[0]->getTag(), 0) << "note 70 was passed over";
  EXPECT_TRUE(harness->logContains("teaching skips note 70 (id 3): outside 1..50"));
}

TEST_F(TeachingTest, TheStopButtonEndsEitherMode) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    startLesson(mode, {{1, 1, 11, 0, 60}, {2, 1, 13, 8, 60}});
    harness->advance(1.0f);
    EXPECT_TRUE(mode == 0 ? anyStringLit() : !biaoji().empty());
    const engine::Rect tab = stopTab();
    harness->tap(tab.origin.x + tab.size.width / 2, 640 - (tab.origin.y + tab.size.height / 2), 5);
    harness->step(kFrame);
    EXPECT_TRUE(harness->logContains("***interruptEndTeach ..."));
    expectEnded();
    audio()->clearCallRecord();
    harness->advance(2.0f);
    EXPECT_TRUE(plays().empty()) << "no step is left scheduled";
  }
}

TEST_F(TeachingTest, PracticeThenTheSongListThenDemonstrationSoundsEveryGroup) {
  startLesson(1, {{1, 1, 1, 0, 60}, {2, 1, 3, 4, 60}});
  harness->advance(1.0f);
  ASSERT_FALSE(biaoji().empty());
  // The song list over the lesson; demonstration of the same song is chosen.
  teachingMode = 0;
  coverAndReturn();
  audio()->clearCallRecord();
  EXPECT_TRUE(biaoji().empty());
  const std::vector<Play> times = playTimes(1.6);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1].soundsAt, 1.5);
}

TEST_F(TeachingTest, CancelInTheSongListEndsTheRunningLessonOnTheReturn) {
  startLesson(0, {{1, 1, 1, 0, 60}, {2, 1, 3, 40, 60}});
  harness->advance(1.1f);
  ASSERT_TRUE(anyStringLit());
  teaching = false;  // the song list's cancel
  coverAndReturn();
  expectEnded();
  audio()->clearCallRecord();
  harness->advance(6.0f);
  EXPECT_TRUE(plays().empty());
}

TEST_F(TeachingTest, AnEmptySongEndsOneSecondAfterTheStart) {
  startLesson(0, {});
  harness->advance(1.0f - kFrame);
  EXPECT_TRUE(teaching);
  harness->step(kFrame);
  expectEnded();
}

TEST_F(TeachingTest, EveryGroupOfEveryShippedSongIsMarkedOnScreenAndPlayedToItsEndByItsRings) {
  // No fixture database: the song list's own.
  const std::vector<MySong*> songs = SongScene_iPhone::readSongTable();
  ASSERT_FALSE(songs.empty());
  for (MySong* song : songs) {
    SCOPED_TRACE(song->nameCn);
    SongScene_iPhone::LoadDataFromDatabase(song->song);
    teachingSongTitle = song->nameCn;
    const int notes = static_cast<int>(songNotes->size());
    teachingMode = 1;
    teaching = true;
    coverAndReturn();
    harness->advance(1.0f);
    int plucks = 0;
    while (teaching && plucks <= notes) {
      const std::vector<engine::Node*> marks = biaoji();
      ASSERT_FALSE(marks.empty()) << "a lesson waits for a pluck with nothing marked";
      for (engine::Node* mark : marks) ASSERT_TRUE(onScreen(mark)) << "after " << plucks << " plucks";
      pluckRing(marks.front());
      ++plucks;
    }
    EXPECT_FALSE(teaching) << "the lesson ended";
    EXPECT_EQ(zither->teachIndex, notes) << "every note was taught";
    EXPECT_TRUE(harness->logContains("《" + song->nameCn + "》练习完成"));
    song->release();
  }
}

// A lesson plays in key 1, where a press raises each string by its own amount (a semitone, or a
// whole tone on the B strings): a note is playable only as its string open or pressed that far.
TEST_F(TeachingTest, EveryNoteOfEveryShippedSongIsItsStringOpenOrPressedAsFarAsKeyOnePresses) {
  const int kDegreeSemitones[7] = {0, 0, 2, 4, 0, 7, 9};  // by sample degree 1, 2, 3, 5, 6
  const std::vector<MySong*> songs = SongScene_iPhone::readSongTable();
  ASSERT_FALSE(songs.empty());
  for (MySong* song : songs) {
    SCOPED_TRACE(song->nameCn);
    SongScene_iPhone::LoadDataFromDatabase(song->song);
    for (size_t k = 0; k < songNotes->size(); ++k) {
      const SongBook* n = songNotes->atAs<SongBook>(k);
      const int s = n->Xian();
      const int open = 1 + 12 * (sampleOctaveOf(s) - 1) + kDegreeSemitones[sampleDegreeOf(s)] + keyYinOf(1, s);
      EXPECT_TRUE(n->note == open || n->note == open + keyAnyinOf(1, s))
          << "note " << n->note << " (row " << n->id << ") on string " << s << ", which sounds " << open << " open and "
          << open + keyAnyinOf(1, s) << " pressed";
    }
    song->release();
  }
}

TEST_F(TeachingTest, AGroupTallerThanTheWindowShowsWhatIsLeftToPlayAsItIsPlayed) {
  // One chord on strings 5, 0 and 10 (notes 13, 1, 25): 0 and 10 do not fit in one window.
  startLesson(1, {{1, 1, 13, 0, 60}, {2, 1, 1, 0, 60}, {3, 1, 25, 0, 60}});
  harness->advance(1.0f);
  for (int left = 3; left > 0; --left) {
    std::vector<engine::Node*> marks = biaoji();
    ASSERT_EQ(marks.size(), static_cast<size_t>(left));
    std::vector<engine::Node*> shown;
    for (engine::Node* mark : marks)
      if (onScreen(mark)) shown.push_back(mark);
    ASSERT_FALSE(shown.empty()) << left << " marks left, none on screen";
    EXPECT_EQ(shown.size() == marks.size(), left < 3) << "the top string and those below it that fit";
    // The player starts at the top of what is shown.
    engine::Node* top = *std::min_element(shown.begin(), shown.end(),
                                          [](engine::Node* a, engine::Node* b) { return a->getTag() < b->getTag(); });
    if (left == 3) {
      EXPECT_EQ(top->getTag(), 0);
    }
    pluckRing(top);
  }
  EXPECT_FALSE(teaching);
}

TEST_F(TeachingTest, ALessonEndsWithItsTitleFinishedAndTheBoardWhereThePlayerLeftIt) {
  struct Case {
    int mode;
    bool stopped;  // by the stop button instead of playing to the end
    const char* notice;
  };
  const Case cases[] = {{0, false, "《小路》演示完成"}, {1, false, "《小路》练习完成"}, {1, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << (c.stopped ? " stopped" : ""));
    zither->scrollBoardBy(-300);  // the player's own scroll, a little way from the top
    const float before = thumbY(), boardBefore = board()->getPositionY();
    harness->clearLog();
    startLesson(c.mode, {{1, 1, 1, 0, 60}, {2, 1, 49, 4, 60}});
    teachingSongTitle = "小路";
    harness->advance(1.0f);
    ASSERT_NE(thumbY(), before) << "the lesson scrolled to its first group";
    if (c.stopped) {
      const engine::Rect tab = stopTab();
      harness->tap(tab.origin.x + tab.size.width / 2, 640 - (tab.origin.y + tab.size.height / 2), 5);
      harness->step(kFrame);
    } else if (c.mode == 1) {
      pluckRing(biaoji().front());
      pluckRing(biaoji().front());
    } else {
      harness->advance(0.6f);
    }
    expectEnded();
    EXPECT_FLOAT_EQ(thumbY(), before);
    EXPECT_FLOAT_EQ(board()->getPositionY(), boardBefore);
    EXPECT_EQ(harness->logContains("完成"), c.notice != nullptr);
    if (c.notice != nullptr) {
      EXPECT_TRUE(harness->logContains(c.notice));
    }
  }
}

TEST_F(TeachingTest, TheStopButtonHidesNoStringPegOrBridgeAtAnyScroll) {
  startLesson(1, {{1, 1, 1, 0, 60}});
  ASSERT_TRUE(stopButtonShown());
  const engine::Rect tab = stopTab();
  // The board picture draws each string from its peg, 38 units left of the string's end with a
  // radius of 7.5, to its pin beyond the right end; bridges and string parts lie between.
  for (float thumb = 52; thumb <= 588; thumb += 8) {
    zither->moveScreen(engine::Vec2(1136, thumb));
    for (int i = 0; i < kXianCount; ++i) {
      const float y = (743.0f - xianY[i]) * 2 + board()->getPositionY();
      const float pegLeft = (xianGeometry[i].left + 44) * 2 - 38 - 7.5f;
      const engine::Rect line(pegLeft, y - 7.5f, 1136 - pegLeft, 15);
      ASSERT_FALSE(overlaps(tab, line)) << "string " << i << " at thumb " << thumb;
    }
  }
}

// A damaged beat (far beyond a day, or infinite) would hold a demonstration for ever: such notes are
// left out with a log line and the lesson ends after the last note that can be played.
TEST_F(TeachingTest, NotesBeyondADayAreSkippedAndTheLessonEndsAfterTheLastRealNote) {
  startLesson(0, {{1, 1, 1, 0, 60},
                  {2, 1, 3, 1e30, 60},
                  {3, 1, 5, 8, 60},
                  {4, 1, 6, HUGE_VAL, 60},
                  {5, 1, 8, 8 * 60 * 60 * 25, 60}});
  ASSERT_EQ(songNotes->size(), 2u);
  for (int id : {2, 4, 5}) {
    EXPECT_TRUE(harness->logContains("note " + std::to_string(id) + " of song 1 skipped")) << id;
  }
  const std::vector<Play> times = playTimes(2.0 - kFrame / 2);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1].soundsAt, 2.0) << "the note after the damaged one keeps its own time";
  harness->step(kFrame);
  expectEnded();
}

}  // namespace
