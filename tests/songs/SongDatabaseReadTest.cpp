// The song database reads on fixture databases: _id order, NULL columns, notes by bound key in id
// order with chained onsets, the working copy refreshed (and repaired) from the resource, and failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Base64.h"
#include "SongFixture.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "engine/testing/TempDir.h"
#include "songs/SongBook.h"
#include "songs/SongScene_iPhone.h"

namespace {

class SongDatabaseReadTest : public SongHarnessTest {
 protected:
  std::string workingCopy() const { return harness->writablePath() + "zither.sqlite"; }

  std::vector<MySong*> readSongs() {
    std::vector<MySong*> songs = SongScene_iPhone::readSongTable();
    for (MySong* s : songs) s->autorelease();
    return songs;
  }
  SongBook* noteAt(size_t i) const { return songNotes->atAs<SongBook>(i); }
  static std::string fileText(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  static bool copied() { return engine::UserDefault::getInstance()->getBoolForKey("isDatabaseCopied", false); }
};

TEST_F(SongDatabaseReadTest, SongsComeInIdOrderWithNullColumnsAsEmptyText) {
  const std::string title = songdb::base64Encode("茉莉花/n江苏民歌");
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(),
                                   {{3, 30, title.c_str(), "Jasmine/nFlower", "民歌"},
                                    {1, 10, nullptr, nullptr, nullptr},
                                    {2, 20, "5bCP6LCD", "Little", "儿歌"}},
                                   {}));
  EXPECT_FALSE(copied());
  const std::vector<MySong*> songs = readSongs();
  ASSERT_EQ(songs.size(), 3u);
  EXPECT_EQ(songs[0]->id, 1);
  EXPECT_EQ(songs[0]->nameCn, "");
  EXPECT_EQ(songs[0]->nameEn, "");
  EXPECT_EQ(songs[1]->song, 20);
  EXPECT_EQ(songs[1]->nameCn, "小调");
  EXPECT_EQ(songs[2]->nameCn, "茉莉花");
  EXPECT_EQ(songs[2]->nameCnLine2, "江苏民歌");
  EXPECT_EQ(songs[2]->nameEnLine2, "Flower");
  EXPECT_TRUE(copied());
  EXPECT_TRUE(harness->logContains("*****m_DBDir : " + workingCopy() + "*******"));
  EXPECT_TRUE(harness->logContains("*****filename is " + fixture.database() + "*******"));
  EXPECT_TRUE(harness->logContains("*****data : SQLite format 3*******"));
}

TEST_F(SongDatabaseReadTest, NotesOfOneSongInIdOrderWithChainedTimesAndNextTimes) {
  std::vector<FixtureNote> notes = {
      {5, 7, 13, 16, 60}, {2, 7, 10, 0, 60}, {9, 8, 1, 0, 60}, {7, 7, 15, 16, 60}, {8, 7, 17, 24, 120}};
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 7, "", "", ""}, {2, 8, "", "", ""}}, notes));
  SongScene_iPhone::LoadDataFromDatabase(7);
  ASSERT_EQ(songNotes->size(), 4u);
  const struct {
    int id;
    float time, nextTime;
  } expected[] = {{2, 0, 2}, {5, 2, 2}, {7, 2, 2.5f}, {8, 2.5f, 0}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(noteAt(i)->id, expected[i].id);
    EXPECT_EQ(noteAt(i)->song, 7);
    EXPECT_FLOAT_EQ(noteAt(i)->time, expected[i].time);
    EXPECT_FLOAT_EQ(noteAt(i)->nextTime, expected[i].nextTime);
  }
  EXPECT_TRUE(copied());

  SongScene_iPhone::LoadDataFromDatabase(99);  // no such song
  EXPECT_TRUE(songNotes->empty());
}

TEST_F(SongDatabaseReadTest, ATempoOfZeroOrBelowTakesTheTempoBeforeIt) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}},
                                   {{1, 1, 1, 8, 0}, {2, 1, 3, 16, 120}, {3, 1, 5, 24, -4}}));
  SongScene_iPhone::LoadDataFromDatabase(1);
  ASSERT_EQ(songNotes->size(), 3u);
  EXPECT_EQ(noteAt(0)->tempo, 60);
  EXPECT_FLOAT_EQ(noteAt(0)->time, 1.0f);
  EXPECT_EQ(noteAt(2)->tempo, 120);
  EXPECT_FLOAT_EQ(noteAt(2)->time, 2.0f);
  EXPECT_TRUE(harness->logContains("note 1 of song 1 has tempo 0; taking 60"));
  EXPECT_TRUE(harness->logContains("note 3 of song 1 has tempo -4; taking 120"));
}

TEST_F(SongDatabaseReadTest, ACorruptWorkingCopyIsRepairedByTheNextRead) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {{1, 1, 1, 0, 60}}));
  ASSERT_EQ(readSongs().size(), 1u);
  std::ofstream(workingCopy(), std::ios::binary | std::ios::trunc) << "not a database";
  EXPECT_EQ(readSongs().size(), 1u);
  std::remove(workingCopy().c_str());
  SongScene_iPhone::LoadDataFromDatabase(1);
  EXPECT_EQ(songNotes->size(), 1u);
  EXPECT_TRUE(engine::testing::temporariesBeside(workingCopy()).empty()) << "no temporary file is left behind";
}

// A large library would cost a whole copy at every opening of the list or a lesson: the copy is made
// again only when the shipped file changed (even to the same size within one clock tick) or the
// record of the last copy is gone.
TEST_F(SongDatabaseReadTest, TheWorkingCopyIsMadeAgainOnlyWhenTheShippedFileChanged) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "5bCP6LCD", "One", ""}}, {{1, 1, 1, 0, 60}}));
  ASSERT_EQ(readSongs().size(), 1u);
  EXPECT_TRUE(harness->logContains("*****data length : "));
  struct stat first {};
  ASSERT_EQ(stat(workingCopy().c_str(), &first), 0);

  harness->clearLog();
  EXPECT_EQ(readSongs().size(), 1u);
  SongScene_iPhone::LoadDataFromDatabase(1);
  EXPECT_EQ(songNotes->size(), 1u);
  EXPECT_EQ(harness->logCount("is current with " + fixture.database() + "; not copied again"), 2u);
  EXPECT_FALSE(harness->logContains("*****data length : "));
  struct stat again {};
  ASSERT_EQ(stat(workingCopy().c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino) << "the copy was written again";

  // Same size, same moment: only the bytes differ.
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "5bCP6LCD", "Two", ""}}, {{1, 1, 1, 0, 60}}));
  harness->clearLog();
  const std::vector<MySong*> changed = readSongs();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->nameEn, "Two");
  EXPECT_TRUE(harness->logContains("*****data length : "));

  std::remove((workingCopy() + ".source").c_str());
  harness->clearLog();
  EXPECT_EQ(readSongs().size(), 1u);
  EXPECT_TRUE(harness->logContains("*****data length : ")) << "without its record the copy is not trusted";
}

// A library whose tables compute rows (a view without end, a virtual table) is refused, and one
// that holds more than a read may take is read as far as the read went; both with words saying so,
// and the read ends: the main thread stays free.
TEST_F(SongDatabaseReadTest, ViewsVirtualTablesAndEndlessReadsAreRefused) {
  const char* const kEndless =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS _id, n AS song, "
      "'5bCP6LCD' AS name_cn, 'x' AS name_en, 'x' AS type, n AS id, 1 AS note, n AS beat, 60 AS tempo, 0 AS sound "
      "FROM r";
  struct Case {
    const char* what;
    std::string schema;
    const char* songsFailure;  // empty: the song list reads
    const char* notesLog;      // what the note read logs; empty: it reads
  };
  const Case cases[] = {
      {"the song table is an endless view",
       std::string("CREATE VIEW song AS ") + kEndless + "; CREATE TABLE note (id, song, note, beat, tempo, sound);",
       "song is a view, not a table", ""},
      {"the note table is an endless view",
       std::string("CREATE TABLE song (_id, song, name_cn, name_en, type); INSERT INTO song VALUES (1, 1, '', '', '');"
                   "CREATE VIEW note AS ") +
           kEndless,
       "", "note table unreadable: note is a view, not a table"},
      {"the song table is virtual",
       "CREATE VIRTUAL TABLE song USING rtree(_id, song, name_cn, name_en, type);"
       "CREATE TABLE note (id, song, note, beat, tempo, sound);",
       "song is a virtual table, not a table", ""},
      {"the song table is larger than a read may take",
       "CREATE TABLE song (_id, song, name_cn, name_en, type); CREATE TABLE note (id, song, note, beat, tempo, sound);"
       "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 400000) "
       "INSERT INTO song SELECT n, n, '', '', '' FROM r;",
       "stopped after 5000000 steps (too large, or without end)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(fixture.database().c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.database().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    harness->clearLog();

    std::string failure;
    std::vector<MySong*> songs = SongScene_iPhone::readSongTable(&failure);
    for (MySong* song : songs) song->autorelease();
    EXPECT_EQ(failure, c.songsFailure);
    if (failure.find("not a table") != std::string::npos) {
      EXPECT_TRUE(songs.empty()) << "a refused table is not read at all";
    }
    SongScene_iPhone::LoadDataFromDatabase(1);
    EXPECT_TRUE(songNotes->empty());
    if (*c.notesLog != '\0') {
      EXPECT_TRUE(harness->logContains(c.notesLog));
    }
  }
}

TEST_F(SongDatabaseReadTest, AnUnreadableResourceGivesAnEmptyListAndNoNotes) {
  // No zither.sqlite anywhere on the search paths.
  harness.reset();
  harness = std::make_unique<engine::testing::Harness>(fixture.path());
  EXPECT_TRUE(readSongs().empty());
  EXPECT_TRUE(harness->logContains("*****data is NULL*******"));
  EXPECT_TRUE(harness->logContains("*****data length : 0*******"));
  SongScene_iPhone::LoadDataFromDatabase(1);
  EXPECT_TRUE(songNotes->empty());
}

TEST_F(SongDatabaseReadTest, AResourceRootGivenRelativeToTheWorkingDirectoryIsRead) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {}));
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir("/tmp"), 0);
  harness.reset();
  harness = std::make_unique<engine::testing::Harness>(fixture.path().substr(5));  // "songs_fixture_..."
  EXPECT_EQ(readSongs().size(), 1u);
  EXPECT_FALSE(harness->logContains("*****data is NULL*******"));
  EXPECT_EQ(chdir(cwd), 0);
  std::free(cwd);
}

TEST_F(SongDatabaseReadTest, AFailedOpenAfterASongWasLoadedLeavesNoNotesToTeach) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {{1, 1, 1, 0, 60}, {2, 1, 3, 8, 60}}));
  SongScene_iPhone::LoadDataFromDatabase(1);
  ASSERT_EQ(songNotes->size(), 2u);
  // The shipped file gone (only the fixture folder is searched) and the working copy's place taken
  // by a folder: nothing to read.
  std::remove(fixture.database().c_str());
  harness.reset();
  harness = std::make_unique<engine::testing::Harness>(fixture.path());
  std::remove(workingCopy().c_str());
  ASSERT_EQ(mkdir(workingCopy().c_str(), 0700), 0);
  testing::internal::CaptureStdout();
  SongScene_iPhone::LoadDataFromDatabase(1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(songNotes->empty());
  EXPECT_NE(out.find("Can't open databse: "), std::string::npos) << out;
  EXPECT_TRUE(harness->logContains("Can't open database"));
  EXPECT_TRUE(harness->logContains("not replaced"));
  EXPECT_TRUE(harness->logContains("song library " + workingCopy() +
                                   " could not be read: zither.sqlite is not among "
                                   "the resources"));
  rmdir(workingCopy().c_str());
}

TEST_F(SongDatabaseReadTest, AnUnwritableWorkingCopyKeepsThePreviousCopyWholeAndTheShippedFileIsRead) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {}));
  ASSERT_EQ(readSongs().size(), 1u);
  const std::string previous = fileText(workingCopy());
  // The temporary file cannot be made: the old copy stays as it was, the shipped file is read.
  engine::injectWriteFault("zither.sqlite", engine::WriteFault::Unwritable);
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}, {2, 2, "", "", ""}}, {}));
  EXPECT_EQ(readSongs().size(), 2u);
  EXPECT_TRUE(harness->logContains("*****fp is NULL*******"));
  EXPECT_TRUE(harness->logContains("reading the shipped song library " + fixture.database() + " directly"));
  EXPECT_EQ(fileText(workingCopy()), previous);
  engine::clearWriteFaults();
  EXPECT_EQ(readSongs().size(), 2u);
  EXPECT_NE(fileText(workingCopy()), previous) << "the copy is made again once it can be";
}

// What was once the fixed temporary name, taken by a link to another file or by a folder: the copy
// is refreshed all the same and the link's target is left as it was.
TEST_F(SongDatabaseReadTest, ALinkOrFolderAtTheOldTemporaryNameIsNeitherFollowedNorInTheWay) {
  const std::string victim = harness->writablePath() + "victim.txt";
  std::ofstream(victim) << "precious";
  ASSERT_EQ(symlink(victim.c_str(), (workingCopy() + ".tmp").c_str()), 0);
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}}, {}));
  EXPECT_EQ(readSongs().size(), 1u);
  std::stringstream kept;
  kept << std::ifstream(victim).rdbuf();
  EXPECT_EQ(kept.str(), "precious");
  unlink((workingCopy() + ".tmp").c_str());
  ASSERT_EQ(mkdir((workingCopy() + ".tmp").c_str(), 0700), 0);
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}, {2, 2, "", "", ""}}, {}));
  EXPECT_EQ(readSongs().size(), 2u);
  rmdir((workingCopy() + ".tmp").c_str());
}

// An unwritable or full disk when the working copy is refreshed: the previous copy stays whole and
// the songs come from the shipped file itself.
TEST_F(SongDatabaseReadTest, AWorkingCopyThatCannotBeReplacedIsKeptAndTheShippedFileIsRead) {
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}, {2, 2, "", "", ""}}, {{1, 1, 1, 0, 60}}));
  ASSERT_EQ(readSongs().size(), 2u);
  const std::string previous = fileText(workingCopy());
  ASSERT_TRUE(writeFixtureDatabase(fixture.database(), {{1, 1, "", "", ""}, {2, 2, "", "", ""}, {3, 3, "", "", ""}},
                                   {{1, 1, 1, 0, 60}}));
  for (engine::WriteFault fault : {engine::WriteFault::Unwritable, engine::WriteFault::DiskFull}) {
    engine::injectWriteFault("zither.sqlite", fault);
    harness->clearLog();
    EXPECT_EQ(readSongs().size(), 3u);
    SongScene_iPhone::LoadDataFromDatabase(1);
    EXPECT_EQ(songNotes->size(), 1u);
    engine::clearWriteFaults();
    EXPECT_TRUE(
        harness->logContains(fault == engine::WriteFault::DiskFull ? "No space left on device" : "Permission denied"));
    EXPECT_TRUE(harness->logContains("working copy " + workingCopy() + " not replaced"));
    EXPECT_EQ(fileText(workingCopy()), previous) << "the previous copy was damaged";
    EXPECT_TRUE(engine::testing::temporariesBeside(workingCopy()).empty()) << "no temporary file is left behind";
  }
  EXPECT_EQ(readSongs().size(), 3u);
}

}  // namespace
