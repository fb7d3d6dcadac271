// Song and note records: the "/n" split of both names, NULL texts, over-long titles cut on a
// character boundary, onset times, and the note-to-string and pitch-factor tables.
#include <gtest/gtest.h>

#include <string>

#include "Base64.h"
#include "engine/testing/Harness.h"
#include "songs/MySong.h"
#include "songs/SongBook.h"
#include "zither/ZitherTuning.h"

namespace {

struct SplitCase {
  std::string text;
  std::string line1;
  std::string line2;
};

TEST(MySongRecord, BothNamesSplitAtTheFirstAndLastSeparator) {
  const SplitCase cases[] = {
      {"一/n二", "一", "二"}, {"一/n二/n三", "一", "三"}, {"一", "一", ""}, {"/nEnglish", "", "English"},
      {"a/n", "a", ""},       {"a\nb", "a\nb", ""},  // a line-feed byte is not the separator
      {"", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    MySong* song = MySong::initWithId(4, 9, songdb::base64Encode(c.text).c_str(), c.text.c_str(), "民歌");
    EXPECT_EQ(song->id, 4);
    EXPECT_EQ(song->song, 9);
    EXPECT_EQ(song->nameCn, c.line1);
    EXPECT_EQ(song->nameCnLine2, c.line2);
    EXPECT_EQ(song->nameEn, c.line1);
    EXPECT_EQ(song->nameEnLine2, c.line2);
    EXPECT_EQ(song->type, "民歌");
    song->release();
  }
}

TEST(MySongRecord, NullTextsReadAsEmpty) {
  MySong* song = MySong::initWithId(1, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(song->nameCn, "");
  EXPECT_EQ(song->nameEnLine2, "");
  EXPECT_EQ(song->type, "");
  song->release();
}

TEST(MySongRecord, OverLongNamesAreCutOnAWholeCharacterAndLogged) {
  engine::testing::Harness harness;  // captures the log
  std::string title = "a";
  for (int i = 0; i < 1000; ++i) title += "曲";  // 3001 bytes: the 2000-byte buffer ends mid-character
  const std::string english(2500, 'e');
  MySong* song = MySong::initWithId(1, 1, songdb::base64Encode(title + "/n二").c_str(), english.c_str(), "");
  // The decoder fills 1998 bytes: "a", 665 whole characters and two bytes of the next one.
  EXPECT_EQ(song->nameCn, title.substr(0, 1 + 665 * 3));
  EXPECT_EQ(song->nameCnLine2, "") << "the separator lay beyond the cut";
  EXPECT_EQ(song->nameEn, std::string(1999, 'e'));
  EXPECT_TRUE(harness.logContains("song 1: title of 3006 bytes cut to 1996"));
  EXPECT_TRUE(harness.logContains("song 1: name_en of 2500 bytes cut to 1999"));
  song->release();

  EXPECT_EQ(MySong::cutToWholeCharacters("a曲", 3), "a");
  EXPECT_EQ(MySong::cutToWholeCharacters("a曲", 4), "a曲");
}

SongBook* noteOf(int note, float beat = 0, int tempo = 60) { return SongBook::initWithID(1, 1, note, beat, tempo, 0); }

TEST(SongBookRecord, OnsetTimesChainFromThePreviousNote) {
  engine::testing::Harness harness;  // drains the records' autorelease pool
  SongBook* first = noteOf(1, 0, 60);
  first->caculateTimeWithLastTime(0, 0);
  SongBook* second = noteOf(1, 16, 60);
  second->caculateTimeWithLastTime(first->time, first->beat);
  EXPECT_FLOAT_EQ(second->time, 2.0f) << "16 eighths at 60 beats a minute";
  SongBook* chord = noteOf(1, 16, 120);
  chord->caculateTimeWithLastTime(second->time, second->beat);
  EXPECT_EQ(chord->time, second->time) << "equal beats, equal times";
  SongBook* faster = noteOf(1, 24, 120);
  faster->caculateTimeWithLastTime(chord->time, chord->beat);
  EXPECT_FLOAT_EQ(faster->time, 2.5f) << "the note's own tempo times the gap before it";
  EXPECT_EQ(faster->nextTime, 0.0f);
}

TEST(SongBookRecord, XianAndPitchTables) {
  engine::testing::Harness harness;
  const struct {
    int note;
    int xian;
    float pitch;
    bool open;
  } cases[] = {
      {1, 0, 1.0f, true},
      {2, 0, semitoneRatio[1], false},
      {7, 2, semitoneRatio[2], false},
      {10, 4, 1.0f, true},
      {11, 4, 1.05946f, false},
      {12, 4, 1.12246f, false},
      {13, 5, 1.0f, true},
      {24, 9, 1.12246f, false},
      {48, 19, 1.12246f, false},
      {49, 20, 1.0f, true},
      {50, 20, 1.05946f, false},
      {51, 20, semitoneRatio[2], true},
      {60, 20, semitoneRatio[11], false},
      {61, 20, 2.0f, true},
      {73, 20, 4.0f, true},
      {84, 20, 4 * semitoneRatio[11], false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("note " + std::to_string(c.note));
    SongBook* note = noteOf(c.note);
    EXPECT_EQ(note->Xian(), c.xian);
    EXPECT_FLOAT_EQ(note->Pitch(), c.pitch);
    EXPECT_EQ(note->isOpenNote(), c.open);
    EXPECT_EQ(note->isTeachable(), c.note <= 50);
  }
  EXPECT_FALSE(noteOf(0)->isTeachable());
  EXPECT_EQ(noteOf(0)->Xian(), 4) << "below the range the string table still stays on the board";
}

}  // namespace
