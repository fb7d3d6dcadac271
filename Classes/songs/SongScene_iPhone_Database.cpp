// The song database: the working copy refreshed from the resource when it changed (written to a
// temporary file and renamed into place), the song table and the notes of one song. A damaged or
// hostile library cannot hold the main thread: every read is bounded, and its tables must be tables.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "songs/SongBook.h"
#include "songs/SongDatabaseCopy.h"
#include "songs/SongDifficulty.h"
#include "songs/SongScene_iPhone.h"

namespace {

const char* const kTag = "songs";
const char* const kDatabaseName = "zither.sqlite";
const char* const kCopiedKey = "isDatabaseCopied";
constexpr int kFirstTempo = 60;               // stands in for a missing tempo before any valid one
constexpr float kLongestSong = 24 * 60 * 60;  // seconds; a note later than this is damaged data

// Writes `data` to `path` through a new temporary file beside it and a rename (FileUtils::replaceFile),
// so the old file stays whole when the write fails part-way. False, with a log line, on failure.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::string error;
  bool created = false;
  if (engine::FileUtils::getInstance()->replaceFile(path, data.data(), data.size(), &error, &created)) return true;
  if (!created) {
    engine::logWarning(kTag, "*****fp is NULL*******");
    engine::logWarning(kTag, "working copy %s not replaced: no temporary file can be created beside it (%s)",
                       path.c_str(), error.c_str());
  } else {
    engine::logWarning(kTag,
                       "working copy %s not replaced: its temporary file could not be written or renamed "
                       "over it (%s)",
                       path.c_str(), error.c_str());
  }
  return false;
}

// The database the reads open: the working copy, or the shipped file itself when no working copy
// could be made (a full disk, an unwritable folder). `path` is empty when SQLite could not open it.
struct OpenedDatabase {
  sqlite3* db = nullptr;
  std::string path;
  std::string shipped;          // the resource's full path; empty when it is not among the resources
  std::string openError;        // SQLite's words when db is null
  bool shippedMissing = false;  // no "zither.sqlite" among the resources: an empty copy was opened
};

// Refreshes the working copy from the shipped file unless it already holds the shipped file's bytes
// (a large library is copied only when it changed); true when the copy is there to be read.
bool refreshWorkingCopy(const std::string& dbDir, const std::string& filename) {
  if (!filename.empty() && SongDatabaseCopy::isCurrent(filename, dbDir)) {
    engine::log(kTag, "working copy %s is current with %s; not copied again", dbDir.c_str(), filename.c_str());
    return true;
  }
  engine::FileUtils* files = engine::FileUtils::getInstance();
  bool read = false;
  // By its bare name: the file utilities resolve it as they did for the path logged above.
  std::vector<uint8_t> data = filename.empty() ? std::vector<uint8_t>() : files->getDataFromFile(kDatabaseName, &read);
  if (!read) {
    engine::log(kTag, "*****filename is %s*******", filename.c_str());
    engine::logWarning(kTag, "*****data is NULL*******");
    data.clear();
  }
  engine::log(kTag, "*****data length : %d*******", static_cast<int>(data.size()));
  std::string leading;
  for (uint8_t byte : data) {
    if (byte == 0) break;
    leading.push_back(static_cast<char>(byte));
  }
  engine::log(kTag, "*****data : %s*******", leading.c_str());
  SongDatabaseCopy::forget(dbDir);
  const bool copied = replaceFile(dbDir, data);
  if (copied && read) SongDatabaseCopy::remember(filename, dbDir);
  return copied;
}

// Refreshes the working copy and opens it read-only (the shipped file when the copy cannot be made);
// db null (logged) when SQLite cannot open it.
OpenedDatabase openWorkingCopy() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string dbDir = files->getWritablePath() + kDatabaseName;
  const std::string filename = files->fullPathForFilename(kDatabaseName);
  engine::log(kTag, "*****m_DBDir : %s*******", dbDir.c_str());
  engine::log(kTag, "*****filename is %s*******", filename.c_str());

  OpenedDatabase opened;
  opened.path = dbDir;
  opened.shipped = filename;
  opened.shippedMissing = filename.empty();
  if (!refreshWorkingCopy(dbDir, filename)) {
    if (!filename.empty()) {
      engine::logWarning(kTag, "reading the shipped song library %s directly", filename.c_str());
      opened.path = filename;
    } else {
      engine::logWarning(kTag, "reading the previous working copy %s", dbDir.c_str());
    }
  }

  if (FILE* in = std::fopen(opened.path.c_str(), "rb")) {
    std::fclose(in);
  } else {
    engine::log(kTag, "*****m_DBDir is %s*******", opened.path.c_str());
    engine::logWarning(kTag, "*****in is NULL*******");
  }

  if (sqlite3_open_v2(opened.path.c_str(), &opened.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    opened.openError = opened.db != nullptr ? sqlite3_errmsg(opened.db) : "out of memory";
    std::printf("Can't open databse: %s\n", opened.openError.c_str());
    std::fflush(stdout);
    sqlite3_close(opened.db);
    opened.db = nullptr;
    engine::logError(kTag, "Can't open database");
  }
  return opened;
}

const char* textColumn(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Logs that the song library could not be read, naming the file and SQLite's words, and hands the
// words to `failure` when given.
void failed(const OpenedDatabase& opened, const std::string& sqliteMessage, std::string* failure) {
  const std::string message = opened.shippedMissing
                                  ? std::string(kDatabaseName) + " is not among the resources (" + sqliteMessage + ")"
                                  : sqliteMessage;
  const std::string copyOf = opened.shipped.empty() || opened.shipped == opened.path
                                 ? std::string()
                                 : " (the working copy of " + opened.shipped + ")";
  engine::logError(kTag, "song library %s%s could not be read: %s", opened.path.c_str(), copyOf.c_str(),
                   message.c_str());
  if (failure != nullptr && failure->empty()) *failure = message;
}

// Bounds the work of every statement on a connection: SQLite calls back every kStepsPerCheck steps
// of its virtual machine, and a read past kMaxChecks callbacks is interrupted. A read of the shipped
// library takes under 1,200 steps (about one per note scanned, sixteen per song listed); one of a
// thousand times as many songs or notes still fits.
class QueryBudget {
 public:
  static constexpr int kStepsPerCheck = 1000;
  static constexpr int kMaxChecks = 5000;  // five million steps, a fraction of a second

  // Installed on `db` for as long as it is open (close it before this goes).
  explicit QueryBudget(sqlite3* db) { sqlite3_progress_handler(db, kStepsPerCheck, &QueryBudget::onProgress, this); }
  QueryBudget(const QueryBudget&) = delete;
  QueryBudget& operator=(const QueryBudget&) = delete;

  bool exhausted() const { return checks_ > kMaxChecks; }
  // SQLite's words, or ours when the budget stopped the read.
  std::string why(sqlite3* db) const {
    return exhausted()
               ? "stopped after " + std::to_string(kStepsPerCheck * kMaxChecks) + " steps (too large, or without end)"
               : std::string(sqlite3_errmsg(db));
  }

 private:
  static int onProgress(void* self) {
    auto* budget = static_cast<QueryBudget*>(self);
    return ++budget->checks_ > kMaxChecks ? 1 : 0;
  }
  int checks_ = 0;
};

// Empty when `table` of `db` is a real table (or is not there at all: the read's own prepare says
// so); otherwise what it is instead. A view can compute rows without end, a virtual table runs code
// of its own.
std::string notARealTable(sqlite3* db, const char* table) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "select type, sql from sqlite_master where name = ?1 collate nocase", -1, &statement,
                         nullptr) != SQLITE_OK) {
    return std::string("its schema is unreadable: ") + sqlite3_errmsg(db);
  }
  sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
  std::string what;
  const int result = sqlite3_step(statement);
  if (result == SQLITE_ROW) {
    const std::string type = textColumn(statement, 0);
    std::string sql = textColumn(statement, 1);
    sql.erase(0, sql.find_first_not_of(" \t\r\n"));
    if (type != "table") {
      what = std::string(table) + " is a " + type + ", not a table";
    } else if (sqlite3_strnicmp(sql.c_str(), "create virtual", 14) == 0) {
      what = std::string(table) + " is a virtual table, not a table";
    }
  } else if (result != SQLITE_DONE) {
    what = std::string("its schema is unreadable: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return what;
}

// The bars and degree 1 of `song` into teachingBars and teachingTonic, for the lesson's strip. A
// library without them (an older one) or with bars that do not follow one another leaves no bars
// and key 1=D: the strip then counts 4/4 over the notes.
constexpr int kDefaultTonic = 25;  // D4
constexpr int kMostBars = 10000;

bool validMeter(int beats, int unit) {
  return beats >= 1 && beats <= 16 && (unit == 2 || unit == 4 || unit == 8 || unit == 16);
}

void readNotation(sqlite3* db, int song) {
  teachingBars.clear();
  teachingTonic = kDefaultTonic;
  sqlite3_stmt* statement = nullptr;
  if (!notARealTable(db, "bar").empty() ||
      sqlite3_prepare_v2(db, "select beat, beats, unit from bar where song=?1 order by number", -1, &statement,
                         nullptr) != SQLITE_OK) {
    engine::log(kTag, "song %d: no bars in the library; the strip counts 4/4", song);
  } else {
    sqlite3_bind_int(statement, 1, song);
    std::vector<NotationBar> bars;
    int result;
    bool valid = true;
    while (valid && (result = sqlite3_step(statement)) == SQLITE_ROW) {
      const NotationBar bar{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                            sqlite3_column_int(statement, 2)};
      const int expected = bars.empty() ? 0 : bars.back().onset + bars.back().units();
      valid = validMeter(bar.beats, bar.unit) && bar.onset == expected && bars.size() < kMostBars;
      if (valid) bars.push_back(bar);
    }
    if (!valid) {
      engine::logWarning(
          kTag, "song %d: bar %d does not follow the one before it (or its meter is not one); the strip counts 4/4",
          song, static_cast<int>(bars.size()) + 1);
    } else if (result != SQLITE_DONE) {
      engine::logWarning(kTag, "song %d: reading its bars stopped: %s", song, sqlite3_errmsg(db));
    } else {
      teachingBars = std::move(bars);
    }
  }
  sqlite3_finalize(statement);
  statement = nullptr;
  if (notARealTable(db, "tonic").empty() &&
      sqlite3_prepare_v2(db, "select note from tonic where song=?1", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(statement, 1, song);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const int note = sqlite3_column_int(statement, 0);
      if (note >= -36 && note <= 86)
        teachingTonic = note;
      else
        engine::logWarning(kTag, "song %d: degree 1 on note %d is off the instrument; key 1=D", song, note);
    }
  }
  sqlite3_finalize(statement);
}

// Each song's difficulty from its notes, by the rule that orders the list; a song whose notes cannot
// be read keeps none (-1). One pass over the note table.
void readDifficulties(sqlite3* db, std::vector<MySong*>& songs) {
  if (!notARealTable(db, "note").empty()) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "select song, note, beat, tempo from note order by song, id", -1, &statement, nullptr) !=
      SQLITE_OK)
    return;
  std::map<int, std::vector<DifficultyNote>> notes;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    notes[sqlite3_column_int(statement, 0)].push_back(
        DifficultyNote{sqlite3_column_int(statement, 1), static_cast<float>(sqlite3_column_double(statement, 2)),
                       sqlite3_column_int(statement, 3)});
  }
  sqlite3_finalize(statement);
  if (result != SQLITE_DONE) {
    engine::logWarning(kTag, "the songs' difficulties are not shown: the note table could not be read (%s)",
                       sqlite3_errmsg(db));
    return;
  }
  for (MySong* song : songs) {
    const auto it = notes.find(song->song);
    if (it != notes.end()) song->difficulty = songDifficulty(it->second);
  }
}

void markCopied() {
  engine::UserDefault::getInstance()->setBoolForKey(kCopiedKey, true);
  engine::UserDefault::getInstance()->flush();
}

}  // namespace

std::vector<MySong*> SongScene_iPhone::readSongTable(std::string* failure) {
  std::vector<MySong*> songs;
  const OpenedDatabase opened = openWorkingCopy();
  sqlite3* db = opened.db;
  if (db == nullptr) {
    failed(opened, opened.openError, failure);
    return songs;
  }
  const QueryBudget budget(db);
  const std::string notTable = notARealTable(db, "song");
  if (!notTable.empty()) {
    engine::logWarning(kTag, "song table unreadable: %s", notTable.c_str());
    failed(opened, budget.exhausted() ? budget.why(db) : notTable, failure);
    sqlite3_close(db);
    return songs;
  }
  sqlite3_stmt* statement = nullptr;
  // A library made before songs named their origin has no such column: its songs list without it.
  const bool hasOrigin =
      sqlite3_prepare_v2(db, "select _id, song, name_cn, name_en, type, origin from song order by _id", -1, &statement,
                         nullptr) == SQLITE_OK;
  if (!hasOrigin && sqlite3_prepare_v2(db, "select _id, song, name_cn, name_en, type from song order by _id", -1,
                                       &statement, nullptr) != SQLITE_OK) {
    engine::logWarning(kTag, "song table unreadable: %s", budget.why(db).c_str());
    failed(opened, budget.why(db), failure);
    sqlite3_close(db);
    return songs;
  }
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    MySong* song = MySong::initWithId(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                                      textColumn(statement, 2), textColumn(statement, 3), textColumn(statement, 4));
    if (hasOrigin) song->origin = MySong::cutToWholeCharacters(textColumn(statement, 5), MySong::kNameBufferSize - 1);
    songs.push_back(song);
  }
  if (result != SQLITE_DONE) {
    engine::logWarning(kTag, "reading the song table stopped: %s", budget.why(db).c_str());
    failed(opened, budget.why(db), failure);
  }
  sqlite3_finalize(statement);
  if (result == SQLITE_DONE) readDifficulties(db, songs);
  sqlite3_close(db);
  markCopied();
  return songs;
}

void SongScene_iPhone::addDatabaseList() {
  songLibraryError.clear();
  for (MySong* song : readSongTable(&songLibraryError)) localSongs.push_back(song);
}

void SongScene_iPhone::LoadDataFromDatabase(int song) {
  // Emptied first: whatever fails below, the previous song is not taught again.
  if (songNotes == nullptr) {
    songNotes = RefArray::create();
    songNotes->retain();  // the process-wide reference, as the instrument scene holds it
  }
  songNotes->clear();
  teachingBars.clear();
  teachingTonic = kDefaultTonic;
  const OpenedDatabase opened = openWorkingCopy();
  sqlite3* db = opened.db;
  if (db == nullptr) return failed(opened, opened.openError, nullptr);
  const QueryBudget budget(db);
  const std::string notTable = notARealTable(db, "note");
  if (!notTable.empty()) {
    engine::logWarning(kTag, "note table unreadable: %s", notTable.c_str());
    failed(opened, budget.exhausted() ? budget.why(db) : notTable, nullptr);
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "select id, song, note, beat, tempo, sound from note where song=?1 order by id", -1,
                         &statement, nullptr) != SQLITE_OK) {
    engine::logWarning(kTag, "note table unreadable: %s", budget.why(db).c_str());
    failed(opened, budget.why(db), nullptr);
    sqlite3_close(db);
    return;
  }
  sqlite3_bind_int(statement, 1, song);
  float lastTime = 0, lastBeat = 0;
  int lastTempo = kFirstTempo;
  SongBook* previous = nullptr;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    const int id = sqlite3_column_int(statement, 0);
    int tempo = sqlite3_column_int(statement, 4);
    if (tempo <= 0) {
      engine::logWarning(kTag, "note %d of song %d has tempo %d; taking %d", id, song, tempo, lastTempo);
      tempo = lastTempo;
    }
    SongBook* note = SongBook::initWithID(id, sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2),
                                          static_cast<float>(sqlite3_column_double(statement, 3)), tempo,
                                          sqlite3_column_int(statement, 5));
    note->caculateTimeWithLastTime(lastTime, lastBeat);
    // A damaged beat would hold the lesson for ever (or for years): such a note is left out, and the
    // lesson ends after the last note that can be played.
    if (!std::isfinite(note->time) || std::fabs(note->time) > kLongestSong) {
      engine::logWarning(kTag, "note %d of song %d skipped: beat %g puts it at %g s, beyond a day", id, song,
                         static_cast<double>(note->beat), static_cast<double>(note->time));
      continue;  // autoreleased, never held
    }
    lastTempo = tempo;
    lastTime = note->time;
    lastBeat = note->beat;
    if (previous != nullptr) previous->nextTime = note->time;
    previous = note;
    songNotes->pushBack(note);
  }
  if (result != SQLITE_DONE) {
    engine::logWarning(kTag, "reading the note table stopped: %s", budget.why(db).c_str());
    failed(opened, budget.why(db), nullptr);
  }
  sqlite3_finalize(statement);
  readNotation(db, song);
  sqlite3_close(db);
  markCopied();
}
