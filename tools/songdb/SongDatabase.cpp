// Song database writer: fixed schema, every value through bound parameters, one transaction,
// built beside the target and renamed into place.
#include "SongDatabase.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Base64.h"

namespace songdb {
namespace {

const char kSchema[] =
    "CREATE TABLE song (_id INTEGER PRIMARY KEY, song INTEGER NOT NULL UNIQUE,"
    " name_cn TEXT NOT NULL, name_en TEXT NOT NULL, type TEXT NOT NULL, origin TEXT NOT NULL);"
    "CREATE TABLE note (id INTEGER PRIMARY KEY, song INTEGER NOT NULL,"
    " note INTEGER NOT NULL, beat REAL NOT NULL, tempo INTEGER NOT NULL, sound INTEGER NOT NULL);"
    "CREATE INDEX note_by_song ON note (song, id);"
    // The notation of each song for the lesson's strip: its bars (onset in beat units, meter) and
    // the note of its unmarked degree 1.
    "CREATE TABLE bar (song INTEGER NOT NULL, number INTEGER NOT NULL, beat INTEGER NOT NULL,"
    " beats INTEGER NOT NULL, unit INTEGER NOT NULL, PRIMARY KEY (song, number));"
    "CREATE TABLE tonic (song INTEGER PRIMARY KEY, note INTEGER NOT NULL);";

class Writer {
 public:
  explicit Writer(std::string& error) : error_(error) {}
  ~Writer() {
    sqlite3_finalize(insertSong_);
    sqlite3_finalize(insertNote_);
    sqlite3_finalize(insertBar_);
    sqlite3_finalize(insertTonic_);
    if (db_) sqlite3_close(db_);
  }

  bool open(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return fail("cannot create " + path);
    return exec(kSchema) && exec("BEGIN") &&
           prepare("INSERT INTO song (_id, song, name_cn, name_en, type, origin) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   &insertSong_) &&
           prepare(
               "INSERT INTO note (id, song, note, beat, tempo, sound)"
               " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               &insertNote_) &&
           prepare("INSERT INTO bar (song, number, beat, beats, unit) VALUES (?1, ?2, ?3, ?4, ?5)", &insertBar_) &&
           prepare("INSERT INTO tonic (song, note) VALUES (?1, ?2)", &insertTonic_);
  }

  bool addSong(const Song& song, int& noteId) {
    const std::string nameCn = base64Encode(joinTitleLines(song.titleCn));
    const std::string nameEn = joinTitleLines(song.titleEn);
    sqlite3_bind_int(insertSong_, 1, song.number);
    sqlite3_bind_int(insertSong_, 2, song.number);
    sqlite3_bind_text(insertSong_, 3, nameCn.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insertSong_, 4, nameEn.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insertSong_, 5, song.type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insertSong_, 6, song.origin.c_str(), -1, SQLITE_TRANSIENT);
    if (!step(insertSong_, song.path)) return false;
    for (const SongNote& n : song.notes) {
      sqlite3_bind_int(insertNote_, 1, ++noteId);
      sqlite3_bind_int(insertNote_, 2, song.number);
      sqlite3_bind_int(insertNote_, 3, n.note);
      sqlite3_bind_double(insertNote_, 4, n.onset);
      sqlite3_bind_int(insertNote_, 5, n.tempo);
      sqlite3_bind_int(insertNote_, 6, n.length);
      if (!step(insertNote_, song.path)) return false;
    }
    for (size_t k = 0; k < song.barList.size(); ++k) {
      const SongBar& bar = song.barList[k];
      sqlite3_bind_int(insertBar_, 1, song.number);
      sqlite3_bind_int(insertBar_, 2, static_cast<int>(k) + 1);
      sqlite3_bind_int(insertBar_, 3, bar.onset);
      sqlite3_bind_int(insertBar_, 4, bar.beats);
      sqlite3_bind_int(insertBar_, 5, bar.unit);
      if (!step(insertBar_, song.path)) return false;
    }
    sqlite3_bind_int(insertTonic_, 1, song.number);
    sqlite3_bind_int(insertTonic_, 2, song.tonic);
    return step(insertTonic_, song.path);
  }

  bool commit() { return exec("COMMIT"); }

 private:
  bool fail(const std::string& what) {
    error_ = what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
    return false;
  }
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(sql); }
  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK || fail(sql);
  }
  bool step(sqlite3_stmt* stmt, const std::string& songPath) {
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    if (!done) fail("cannot store " + songPath);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return done;
  }

  std::string& error_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insertSong_ = nullptr;
  sqlite3_stmt* insertNote_ = nullptr;
  sqlite3_stmt* insertBar_ = nullptr;
  sqlite3_stmt* insertTonic_ = nullptr;
};

}  // namespace

bool writeSongDatabase(const std::vector<Song>& songs, const std::string& path, std::string& error) {
  // A fresh, exclusively created name: never an existing file or a link planted beside the target.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a temporary file beside " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = ::fchmod(fd, 0644) == 0;  // mkstemp's 0600 would keep the shipped file from other readers
  ::close(fd);
  if (!ok) error = "cannot set the permissions of " + temp;
  if (ok) {
    Writer writer(error);
    ok = writer.open(temp);
    int noteId = 0;
    for (size_t i = 0; ok && i < songs.size(); ++i) ok = writer.addSong(songs[i], noteId);
    ok = ok && writer.commit();
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path;
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace songdb
