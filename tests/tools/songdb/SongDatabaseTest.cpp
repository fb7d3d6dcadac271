// The generated zither.sqlite, read with the song list's own statements: songs, titles, the note
// range, chords, pressed notes and playing times; and each song file's bars against its rows.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SongParser.h"
#include "SqliteReader.h"

namespace {

// Open-string pitch classes; every other class is played by pressing a string.
bool isOpenClass(int pitchClass) {
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 5 || pitchClass == 8 || pitchClass == 10;
}

bool isValidUtf8WithChinese(const std::string& s) {
  bool chinese = false;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    unsigned code = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    if (code >= 0x4E00 && code <= 0x9FFF) chinese = true;
    i += n;
  }
  return chinese;
}

class SongDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    songs_ = readSongs(GZ_SONG_DATABASE, error);
    ASSERT_FALSE(songs_.empty()) << error;
    for (const SongRow& s : songs_) {
      notes_[s.song] = readNotes(GZ_SONG_DATABASE, s.song, error);
      ASSERT_TRUE(error.empty()) << error;
    }
  }

  std::vector<SongRow> songs_;
  std::map<int, std::vector<NoteRow>> notes_;  // by song key
};

TEST_F(SongDatabaseTest, ListsAtLeastFifteenSongsWithDecodableTitles) {
  EXPECT_GE(songs_.size(), 15u);
  bool twoLineTitle = false;
  std::set<int> keys;
  for (const SongRow& s : songs_) {
    SCOPED_TRACE(s.nameEn);
    EXPECT_TRUE(s.typesOk);
    EXPECT_TRUE(keys.insert(s.song).second) << "song key " << s.song << " twice";
    std::string title;
    ASSERT_TRUE(decodeBase64(s.nameCn, title)) << s.nameCn;
    EXPECT_TRUE(isValidUtf8WithChinese(title)) << title;
    const size_t separator = title.find("/n");
    if (separator != std::string::npos) {
      twoLineTitle = true;
      EXPECT_GT(separator, 0u);
      EXPECT_LT(separator + 2, title.size());
    }
    EXPECT_FALSE(s.nameEn.empty());
    EXPECT_FALSE(notes_[s.song].empty());
  }
  EXPECT_TRUE(twoLineTitle);
}

TEST_F(SongDatabaseTest, NotesLieOnTheStringsInOrderAndPlayForAPlausibleTime) {
  for (const SongRow& s : songs_) {
    SCOPED_TRACE(s.nameEn);
    const std::vector<NoteRow>& notes = notes_[s.song];
    float time = 0, lastBeat = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
      const NoteRow& n = notes[i];
      ASSERT_TRUE(n.typesOk);
      ASSERT_EQ(n.song, s.song);
      ASSERT_GE(n.note, 1);
      ASSERT_LE(n.note, 50);
      ASSERT_GT(n.tempo, 0);
      ASSERT_GT(n.sound, 0);
      if (i > 0) {
        ASSERT_GT(n.id, notes[i - 1].id);
      }
      ASSERT_GE(n.beat, lastBeat) << "row " << n.id << " starts before the one taught first";
      // Onset time as teaching computes it: eighths of a beat at the note's tempo.
      time += (n.beat - lastBeat) * (60.0f / n.tempo / 8.0f);
      lastBeat = n.beat;
    }
    EXPECT_GT(time, 10.0f);
    EXPECT_LT(time, 300.0f);
  }
}

TEST_F(SongDatabaseTest, SomeSongsHaveChordsAndSomePressedNotes) {
  int withChords = 0, withPressed = 0;
  std::set<int> pressedClasses;
  for (const SongRow& s : songs_) {
    const std::vector<NoteRow>& notes = notes_[s.song];
    bool chord = false, pressed = false;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (i > 0 && notes[i].beat == notes[i - 1].beat) chord = true;
      if (!isOpenClass(notes[i].note % 12)) {
        pressed = true;
        pressedClasses.insert(notes[i].note % 12);
      }
    }
    withChords += chord;
    withPressed += pressed;
  }
  EXPECT_GE(withChords, 3);
  EXPECT_GE(withPressed, 3);
  EXPECT_GE(pressedClasses.size(), 4u);
}

// The list's order, as content/songs/README.md states it: pressed notes + fast notes (onsets less
// than 0.4 s after the one before) + notes / 10, ties shortest first.
TEST_F(SongDatabaseTest, SongsRunFromTheEasiestToTheHardest) {
  struct Difficulty {
    double score = 0;
    size_t notes = 0;
  };
  std::vector<Difficulty> list;
  for (const SongRow& s : songs_) {
    const std::vector<NoteRow>& notes = notes_[s.song];
    int pressed = 0, fast = 0;
    double time = 0, lastOnset = -1;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (!isOpenClass(notes[i].note % 12)) ++pressed;
      if (i > 0) time += (notes[i].beat - notes[i - 1].beat) * 60.0 / notes[i].tempo / 8.0;
      if (i > 0 && time == lastOnset) continue;  // a chord's other notes
      if (lastOnset >= 0 && time - lastOnset < 0.4 - 1e-6) ++fast;
      lastOnset = time;
    }
    list.push_back({pressed + fast + notes.size() / 10.0, notes.size()});
  }
  for (size_t k = 1; k < list.size(); ++k) {
    SCOPED_TRACE(songs_[k].nameEn);
    const Difficulty& before = list[k - 1];
    EXPECT_TRUE(before.score < list[k].score || (before.score == list[k].score && before.notes <= list[k].notes))
        << songs_[k - 1].nameEn << " (" << before.score << ") before " << songs_[k].nameEn << " (" << list[k].score
        << ")";
  }
}

// A chord is taught as one group: it must be playable by one left hand, so it holds one pressed note at most.
TEST_F(SongDatabaseTest, NoChordNeedsTwoPresses) {
  for (const SongRow& s : songs_) {
    SCOPED_TRACE(s.nameEn);
    const std::vector<NoteRow>& notes = notes_[s.song];
    for (size_t i = 0; i < notes.size();) {
      size_t end = i + 1;
      while (end < notes.size() && notes[end].beat == notes[i].beat) ++end;
      int pressed = 0;
      for (size_t k = i; k < end; ++k) pressed += isOpenClass(notes[k].note % 12) ? 0 : 1;
      EXPECT_LE(pressed, 1) << "chord at beat " << notes[i].beat;
      i = end;
    }
  }
}

TEST_F(SongDatabaseTest, EverySongFileHasSixteenBarsAndMatchesItsRows) {
  DIR* dir = opendir(GZ_SONGS_DIR);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> files;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".song") == 0)
      files.push_back(std::string(GZ_SONGS_DIR) + "/" + name);
  }
  closedir(dir);
  ASSERT_EQ(files.size(), songs_.size());
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    songdb::Song song;
    std::string error;
    ASSERT_TRUE(songdb::parseSongFile(path, song, error)) << error;
    EXPECT_GE(song.bars, 16);
    const std::vector<NoteRow>& notes = notes_[song.number];
    ASSERT_EQ(notes.size(), song.notes.size()) << "database older than the song file?";
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].note, song.notes[i].note);
      EXPECT_EQ(notes[i].beat, static_cast<float>(song.notes[i].onset));
    }
  }
}

}  // namespace
