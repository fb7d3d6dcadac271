// The bars and degree 1 a lesson's strip reads with a song's notes: the shipped library's, and a
// library without them or with bars that do not follow one another (no bars, key 1=D).
#include <gtest/gtest.h>

#include "SongFixture.h"
#include "songs/MySong.h"
#include "songs/SongScene_iPhone.h"

namespace {

class NotationReadTest : public SongHarnessTest {
 protected:
  void addNotation(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.database().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(NotationReadTest, TheShippedEastIsRedHasItsTwoFourBarsInKeyD) {
  // The fixture folder holds no library: the resources' own is read.
  SongScene_iPhone::LoadDataFromDatabase(6);
  ASSERT_GT(songNotes->size(), 0u);
  ASSERT_EQ(teachingBars.size(), 34u);
  EXPECT_EQ(teachingBars[1].onset, 16);
  EXPECT_EQ(teachingBars[33].beats, 2);
  EXPECT_EQ(teachingBars[33].unit, 4);
  EXPECT_EQ(teachingTonic, 25);
}

TEST_F(NotationReadTest, BarsMustFollowOneAnotherElseTheStripCountsItself) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, notesAt(1, {{25, 0}, {27, 8}}, 60)));
  SongScene_iPhone::LoadDataFromDatabase(1);
  EXPECT_TRUE(teachingBars.empty()) << "a library without the table";
  EXPECT_EQ(teachingTonic, 25);

  addNotation(
      "CREATE TABLE bar (song, number, beat, beats, unit); CREATE TABLE tonic (song, note);"
      "INSERT INTO bar VALUES (1, 1, 0, 3, 4), (1, 2, 24, 3, 4); INSERT INTO tonic VALUES (1, 18);");
  SongScene_iPhone::LoadDataFromDatabase(1);
  ASSERT_EQ(teachingBars.size(), 2u);
  EXPECT_EQ(teachingBars[1].onset, 24);
  EXPECT_EQ(teachingTonic, 18);

  for (const char* bad : {"UPDATE bar SET beat = 20 WHERE number = 2", "UPDATE bar SET unit = 3 WHERE number = 2",
                          "UPDATE bar SET beat = 24, beats = 0 WHERE number = 2"}) {
    SCOPED_TRACE(bad);
    addNotation(bad);
    SongScene_iPhone::LoadDataFromDatabase(1);
    EXPECT_TRUE(teachingBars.empty());
    EXPECT_EQ(songNotes->size(), 2u) << "the notes are read all the same";
    addNotation("UPDATE bar SET beat = 24, beats = 3, unit = 4 WHERE number = 2");
  }
}

}  // namespace
