// The song database: the working copy refreshed from the resource before each read (written to a
// temporary file and renamed into place), the song table and the notes of one song.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SongBook.h"
#include "SongScene_iPhone.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

const char* const kTag = "songs";
const char* const kDatabaseName = "zither.sqlite";
const char* const kCopiedKey = "isDatabaseCopied";
constexpr int kFirstTempo = 60;  // stands in for a missing tempo before any valid one

// Writes `data` to `path` through a new temporary file beside it and a rename (FileUtils::replaceFile),
// so the old file stays whole when the write fails part-way. False, with a log line, on failure.
bool replaceFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::string error;
  bool created = false;
  if (engine::FileUtils::getInstance()->replaceFile(path, data.data(), data.size(), &error, &created)) return true;
  if (!created) {
    engine::logWarning(kTag, "*****fp is NULL*******");
    engine::logWarning(kTag, "working copy %s not replaced: no temporary file can be created beside it (%s); "
                       "the previous copy is read", path.c_str(), error.c_str());
  } else {
    engine::logWarning(kTag, "working copy %s not replaced: its temporary file could not be written or renamed "
                       "over it (%s); the previous copy is read", path.c_str(), error.c_str());
  }
  return false;
}

// Refreshes the working copy and opens it read-only; null (logged) when SQLite cannot open it.
sqlite3* openWorkingCopy() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string dbDir = files->getWritablePath() + kDatabaseName;
  const std::string filename = files->fullPathForFilename(kDatabaseName);
  engine::log(kTag, "*****m_DBDir : %s*******", dbDir.c_str());
  engine::log(kTag, "*****filename is %s*******", filename.c_str());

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
  replaceFile(dbDir, data);
  data = std::vector<uint8_t>();

  if (FILE* in = std::fopen(dbDir.c_str(), "rb")) {
    std::fclose(in);
  } else {
    engine::log(kTag, "*****m_DBDir is %s*******", dbDir.c_str());
    engine::logWarning(kTag, "*****in is NULL*******");
  }

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbDir.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::printf("Can't open databse: %s\n", db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    std::fflush(stdout);
    sqlite3_close(db);
    engine::logError(kTag, "Can't open database");
    return nullptr;
  }
  return db;
}

const char* textColumn(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Logs why stepping stopped when it was not the end of the rows.
void logStepEnd(sqlite3* db, int result, const char* what) {
  if (result != SQLITE_DONE) engine::logWarning(kTag, "reading %s stopped: %s", what, sqlite3_errmsg(db));
}

void markCopied() {
  engine::UserDefault::getInstance()->setBoolForKey(kCopiedKey, true);
  engine::UserDefault::getInstance()->flush();
}

}  // namespace

std::vector<MySong*> SongScene_iPhone::readSongTable() {
  std::vector<MySong*> songs;
  sqlite3* db = openWorkingCopy();
  if (db == nullptr) return songs;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "select _id, song, name_cn, name_en, type from song order by _id", -1, &statement,
                         nullptr) != SQLITE_OK) {
    engine::logWarning(kTag, "song table unreadable: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return songs;
  }
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    songs.push_back(MySong::initWithId(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                                       textColumn(statement, 2), textColumn(statement, 3),
                                       textColumn(statement, 4)));
  }
  logStepEnd(db, result, "the song table");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  markCopied();
  return songs;
}

void SongScene_iPhone::addDatabaseList() {
  for (MySong* song : readSongTable()) localSongs.push_back(song);
}

void SongScene_iPhone::LoadDataFromDatabase(int song) {
  // Emptied first: whatever fails below, the previous song is not taught again.
  if (songNotes == nullptr) {
    songNotes = RefArray::create();
    songNotes->retain();  // the process-wide reference, as the instrument scene holds it
  }
  songNotes->clear();
  sqlite3* db = openWorkingCopy();
  if (db == nullptr) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "select id, song, note, beat, tempo, sound from note where song=?1 order by id", -1,
                         &statement, nullptr) != SQLITE_OK) {
    engine::logWarning(kTag, "note table unreadable: %s", sqlite3_errmsg(db));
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
    lastTempo = tempo;
    SongBook* note = SongBook::initWithID(id, sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2),
                                          static_cast<float>(sqlite3_column_double(statement, 3)), tempo,
                                          sqlite3_column_int(statement, 5));
    note->caculateTimeWithLastTime(lastTime, lastBeat);
    lastTime = note->time;
    lastBeat = note->beat;
    if (previous != nullptr) previous->nextTime = note->time;
    previous = note;
    songNotes->pushBack(note);
  }
  logStepEnd(db, result, "the note table");
  sqlite3_finalize(statement);
  sqlite3_close(db);
  markCopied();
}
