// The songdb tool on small song files: what a good file stores, row by row, and the
// "file:line: what is wrong" stop for each kind of malformed file, with the database untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SqliteReader.h"
#include "engine/testing/TempDir.h"

namespace {

const char kHeader[] =
    "title_cn: 小调\n"
    "title_en: Little Tune\n"
    "key: 1=D\n"
    "meter: 2/4\n"
    "tempo: 90\n";

class SongToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    db_ = dir_ + "/zither.sqlite";
  }

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs the tool on `files` writing `output`; returns its exit status, stderr in `errors`.
  int run(const std::vector<std::string>& files, std::string& errors, std::string output = "") {
    if (output.empty()) output = db_;
    std::string command = std::string("'") + SONGDB_TOOL + "' -o '" + output + "'";
    for (const std::string& f : files) command += " '" + f + "'";
    const std::string errFile = dir_ + "/stderr.txt";
    const int status = std::system((command + " >/dev/null 2>'" + errFile + "'").c_str());
    errors = readFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  engine::testing::TempDir temp_{"gz-songdb"};
  std::string dir_;
  std::string db_;
};

struct StoredNote {
  int note, beat, tempo, sound;
};

TEST_F(SongToolTest, GoodFileStoresEveryNoteWithOnsetLengthAndTempo) {
  // Key G3: degree 1 is G3 = note 18. Covers octave marks, sharp, flat, dots, slashes, dash
  // (also across a bar line), tie, chord, rests, comments and a tempo change.
  const std::string song = write("07-test.song",
                                 "; a comment line\n"
                                 "title_cn: 小调\n"
                                 "title_cn: 第二行\n"
                                 "title_en: Little Tune\n"
                                 "type: 测试\n"
                                 "key: 1=G3\n"
                                 "meter: 2/4\n"
                                 "tempo: 90\n"
                                 "melody:\n"
                                 "| 1 3/ #4/ | 5. b7,/ |   ; bars 1 and 2\n"
                                 "[1 5,] 0 | 2' ~ 2'/ 0/ |\n"
                                 "tempo: 60\n"
                                 "| 6//. 6/// 6/ 1' | - - ||\n");
  std::string errors;
  ASSERT_EQ(run({song}, errors), 0) << errors;

  std::string error;
  const std::vector<SongRow> songs = readSongs(db_, error);
  ASSERT_EQ(songs.size(), 1u) << error;
  EXPECT_TRUE(songs[0].typesOk);
  EXPECT_EQ(songs[0].id, 7);
  EXPECT_EQ(songs[0].song, 7);
  EXPECT_EQ(songs[0].nameCn, "5bCP6LCDL27nrKzkuozooYw=");  // Base64 of "小调/n第二行"
  EXPECT_EQ(songs[0].nameEn, "Little Tune");
  EXPECT_EQ(songs[0].type, "测试");

  const std::vector<StoredNote> expected = {{18, 0, 90, 8},
                                            {22, 8, 90, 4},
                                            {24, 12, 90, 4},
                                            {25, 16, 90, 12},
                                            {16, 28, 90, 4},
                                            {18, 32, 90, 8},
                                            {13, 32, 90, 8},
                                            {32, 48, 90, 12},
                                            // The note after "tempo: 60" ends a gap played at 90, so it carries 90.
                                            {27, 64, 90, 3},
                                            {27, 67, 60, 1},
                                            {27, 68, 60, 4},
                                            {30, 72, 60, 24}};
  const std::vector<NoteRow> notes = readNotes(db_, 7, error);
  ASSERT_EQ(notes.size(), expected.size()) << error;
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note row " + std::to_string(i + 1));
    EXPECT_TRUE(notes[i].typesOk);
    EXPECT_EQ(notes[i].id, static_cast<int>(i + 1));
    EXPECT_EQ(notes[i].song, 7);
    EXPECT_EQ(notes[i].note, expected[i].note);
    EXPECT_EQ(notes[i].beat, static_cast<float>(expected[i].beat));
    EXPECT_EQ(notes[i].tempo, expected[i].tempo);
    EXPECT_EQ(notes[i].sound, expected[i].sound);
  }
}

TEST_F(SongToolTest, EachNoteCarriesTheTempoOfTheGapBeforeItSoOnsetsChainToTheirTimes) {
  // 2/4 at 90, then 60 from the rest at beat unit 16: the gap 8..24 is half at 90, half at 60.
  const std::string song = write("03-tempo.song",
                                 "title_cn: 小调\ntitle_en: T\nkey: 1=D\nmeter: 2/4\ntempo: 90\n"
                                 "melody:\n| 1 [2 5,] |\ntempo: 60\n| 0 3 | 1 - ||\n");
  std::string errors;
  ASSERT_EQ(run({song}, errors), 0) << errors;
  std::string error;
  const std::vector<NoteRow> notes = readNotes(db_, 3, error);
  ASSERT_EQ(notes.size(), 5u) << error;
  const int tempos[5] = {90, 90, 90, 72, 60};
  const float seconds[5] = {0, 2.0f / 3, 2.0f / 3, 7.0f / 3, 10.0f / 3};  // as played
  float time = 0, lastBeat = 0;
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note row " + std::to_string(i + 1));
    EXPECT_EQ(notes[i].tempo, tempos[i]);
    time += (notes[i].beat - lastBeat) * (60.0f / notes[i].tempo / 8.0f);
    lastBeat = notes[i].beat;
    EXPECT_NEAR(time, seconds[i], 1e-4);
  }
}

TEST_F(SongToolTest, AMeterLineChangesTheBarLengthFromTheNextBarOn) {
  // Two bars of 5/4, then 4/4 (as in songs of mixed meter); onsets run on across the change.
  const std::string song = write("04-meter.song",
                                 "title_cn: 小调\ntitle_en: T\nkey: 1=D\nmeter: 5/4\ntempo: 60\n"
                                 "melody:\n| 5 3 3 2 - | 5 5/ 3/ 3/ 2/ 1 - |\nmeter: 4/4\n| 6, 1/ 6,/ 5, - ||\n");
  std::string errors;
  ASSERT_EQ(run({song}, errors), 0) << errors;
  std::string error;
  const std::vector<NoteRow> notes = readNotes(db_, 4, error);
  ASSERT_EQ(notes.size(), 14u) << error;
  EXPECT_EQ(notes[4].beat, 40.0f) << "the second 5/4 bar starts five beats in";
  EXPECT_EQ(notes[10].beat, 80.0f) << "the 4/4 bar starts ten beats in";
  EXPECT_EQ(notes[13].beat, 96.0f);
  EXPECT_EQ(notes[13].sound, 16);
  // The bars the lesson's strip draws: onset and meter of each, in order.
  const std::vector<std::vector<int>> bars =
      readIntRows(db_, "select number, beat, beats, unit from bar where song=4 order by number", error);
  const std::vector<std::vector<int>> expected = {{1, 0, 5, 4}, {2, 40, 5, 4}, {3, 80, 4, 4}};
  EXPECT_EQ(bars, expected) << error;
}

TEST_F(SongToolTest, TheTonicRowHoldsTheNoteOfTheUnmarkedDegreeOne) {
  const struct {
    const char* key;
    int note;
  } cases[] = {{"1=D", 25}, {"1=G3", 18}, {"1=bB", 33}, {"1=F#", 29}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string song = write("05-key.song", std::string("title_cn: 小调\ntitle_en: T\nkey: ") + c.key +
                                                      "\nmeter: 2/4\ntempo: 60\nmelody:\n| 1 1 ||\n");
    std::string errors;
    ASSERT_EQ(run({song}, errors), 0) << errors;
    std::string error;
    const std::vector<std::vector<int>> rows = readIntRows(db_, "select song, note from tonic", error);
    const std::vector<std::vector<int>> expected = {{5, c.note}};
    EXPECT_EQ(rows, expected) << error;
  }
}

TEST_F(SongToolTest, SameSongsGiveTheSameBytesAndNoteIdsRunAcrossSongs) {
  const std::string a = write("02-a.song", std::string(kHeader) + "melody:\n| 1 2 | 3 - |\n");
  const std::string b = write("05-b.song", std::string(kHeader) + "melody:\n| [1 5,] 6, |\n");
  std::string errors;
  ASSERT_EQ(run({a, b}, errors, dir_ + "/one.sqlite"), 0) << errors;
  ASSERT_EQ(run({a, b}, errors, dir_ + "/two.sqlite"), 0) << errors;
  EXPECT_EQ(readFile(dir_ + "/one.sqlite"), readFile(dir_ + "/two.sqlite"));

  std::string error;
  const std::vector<NoteRow> second = readNotes(dir_ + "/one.sqlite", 5, error);
  ASSERT_EQ(second.size(), 3u) << error;
  EXPECT_EQ(second[0].id, 4);  // after the three notes of song 2
  EXPECT_EQ(second[0].beat, second[1].beat);
}

struct BadSong {
  const char* name;
  std::string text;  // whole file
  int line;          // where the fault is reported
  const char* what;  // the message after "file:line: "
};

void PrintTo(const BadSong& bad, std::ostream* os) { *os << bad.name; }

class MalformedSongTest : public SongToolTest, public ::testing::WithParamInterface<BadSong> {};

TEST_P(MalformedSongTest, StopsWithFileLineAndWritesNothing) {
  const BadSong& bad = GetParam();
  const std::string path = write("09-bad.song", bad.text);
  std::string errors;
  EXPECT_EQ(run({path}, errors), 1);
  EXPECT_NE(errors.find(path + ":" + std::to_string(bad.line) + ": " + bad.what), std::string::npos) << errors;
  EXPECT_FALSE(exists(db_));
  EXPECT_TRUE(engine::testing::temporariesBeside(db_).empty());
}

const std::string H = kHeader;  // header lines 1..5; "melody:" is line 6 below

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSongTest,
    ::testing::Values(
        BadSong{"UnknownLetter", H + "melody:\n| 1 2 |\n| 3 x |\n", 8, "unknown symbol 'x'"},
        BadSong{"DegreeEight", H + "melody:\n| 1 8 |\n", 7, "unknown symbol '8'"},
        BadSong{"WideDigit", H + "melody:\n| 1 ３ |\n", 7, "unknown symbol '３'"},
        // bytes from 0x80 on where a degree or key letter is due: rejected whether char is signed or not
        BadSong{"SharpBeforeAWideDigit", H + "melody:\n| 1 #３ |\n", 7, "'#' must be followed by a degree 1..7"},
        BadSong{"WideKeyLetter", "title_cn: 小调\ntitle_en: T\nkey: 1=Ｄ\n", 3, "bad key '1=Ｄ'"},
        BadSong{"WideKeyOctave", "title_cn: 小调\ntitle_en: T\nkey: 1=D３\n", 3, "bad key '1=D３'"},
        BadSong{"NoteAboveRange", H + "melody:\n| 1 3'' |\n", 7, "note '3''' is note 53, outside 1..50"},
        BadSong{"NoteBelowRange", H + "melody:\n| 1 7,,, |\n", 7, "note '7,,,' is note 0, outside 1..50"},
        BadSong{"SharpAboveRange", H + "melody:\n| 1 #2'' |\n", 7, "note '#2''' is note 52, outside 1..50"},
        BadSong{"ShortBar", H + "melody:\n| 1 2 |\n| 3 |\n", 8, "bar 2 lasts 1 beats; meter 2/4 needs 2"},
        BadSong{"LongBar", H + "melody:\n| 1 2 3/ |\n", 7, "bar 1 lasts 2.5 beats; meter 2/4 needs 2"},
        BadSong{"MeterInsideABar", H + "melody:\n| 1 2 | 3\nmeter: 3/4\n", 8, "meter: inside a bar"},
        BadSong{"BarAfterAMeterChange", H + "melody:\n| 1 2 |\nmeter: 5/4\n| 1 2 3 4 |\n", 9,
                "bar 2 lasts 4 beats; meter 5/4 needs 5"},
        BadSong{"UnfinishedLastBar", H + "melody:\n| 1 2 |\n3\n", 8, "bar 2 lasts 1 beats"},
        BadSong{"MissingChineseTitle", "title_en: T\nkey: 1=D\nmeter: 2/4\ntempo: 90\nmelody:\n| 1 2 |\n", 5,
                "missing title_cn"},
        BadSong{"MissingEnglishTitle", "title_cn: 小调\nkey: 1=D\nmeter: 2/4\ntempo: 90\nmelody:\n| 1 2 |\n", 5,
                "missing title_en"},
        BadSong{"MissingTempo", "title_cn: 小调\ntitle_en: T\nkey: 1=D\nmeter: 2/4\nmelody:\n| 1 2 |\n", 5,
                "missing tempo"},
        BadSong{"NoMelody", H, 5, "missing melody: line"},
        BadSong{"EmptyMelody", H + "melody:\n| 0 0 |\n", 6, "the melody has no notes"},
        BadSong{"UnknownField", "titel_cn: 小调\n" + H, 1, "unknown field 'titel_cn'"},
        BadSong{"ThreeTitleLines", H + "title_cn: 二\ntitle_cn: 三\n", 7, "title_cn has more than two lines"},
        BadSong{"BadKey", "title_cn: 小调\ntitle_en: T\nkey: 1=H\n", 3, "bad key '1=H'"},
        BadSong{"BadMeter", "title_cn: 小调\ntitle_en: T\nmeter: 5/3\n", 3, "bad meter '5/3'"},
        BadSong{"TieToOtherPitch", H + "melody:\n| 1 ~ 2 |\n", 7, "tie '~' joins different pitches"},
        BadSong{"ChordNotClosedAtLineEnd", H + "melody:\n| [1 3\n", 7, "chord '[' not closed on its line"},
        BadSong{"ChordNotClosed", H + "melody:\n| [1 3 |\n", 7, "chord '[' not closed before the bar line"},
        BadSong{"DashFirst", H + "melody:\n| - 1 |\n", 7, "'-' with no note before it"},
        BadSong{"RestInChord", H + "melody:\n| [1 0] 2 |\n", 7, "a rest '0' cannot be part of a chord"}),
    [](const ::testing::TestParamInfo<BadSong>& info) { return std::string(info.param.name); });

TEST_F(SongToolTest, ABadFileAmongGoodOnesLeavesThePreviousDatabase) {
  const std::string good = write("01-good.song", H + "melody:\n| 1 2 | 3 - |\n");
  std::string errors;
  ASSERT_EQ(run({good}, errors), 0) << errors;
  const std::string before = readFile(db_);

  const std::string bad = write("02-bad.song", H + "melody:\n| 1 2 |\n| 3 5 6 |\n");
  const std::string other = write("03-good.song", H + "melody:\n| 5 6 | 1' - |\n");
  EXPECT_EQ(run({good, bad, other}, errors), 1);
  EXPECT_NE(errors.find(bad + ":8: bar 2 lasts 3 beats"), std::string::npos) << errors;
  EXPECT_EQ(readFile(db_), before);
  EXPECT_TRUE(engine::testing::temporariesBeside(db_).empty());
}

TEST_F(SongToolTest, FileNamesMustCarryADistinctSongNumber) {
  const std::string body = H + "melody:\n| 1 2 |\n";
  const std::string unnumbered = write("song.song", body);
  std::string errors;
  EXPECT_EQ(run({unnumbered}, errors), 1);
  EXPECT_NE(errors.find(unnumbered + ":1: the file name must start with the song number"), std::string::npos) << errors;

  const std::string first = write("04-one.song", body);
  const std::string second = write("4_two.song", body);
  EXPECT_EQ(run({first, second}, errors), 1);
  EXPECT_NE(errors.find(second + ":1: song number 4 is used by another file"), std::string::npos) << errors;
  EXPECT_FALSE(exists(db_));
}

}  // namespace
