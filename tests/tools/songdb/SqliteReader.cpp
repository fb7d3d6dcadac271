// Test helper: song and note rows read with the song list's own statements, and a strict Base64
// decoder to check the stored titles.
#include "SqliteReader.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

std::string text(sqlite3_stmt* stmt, int column) {
  const unsigned char* value = sqlite3_column_text(stmt, column);
  return value ? reinterpret_cast<const char*>(value) : "";
}

// Opens read-only and runs `sql`, calling `row` for every result row.
template <typename Row>
bool query(const std::string& path, const std::string& sql, std::string& error, Row row) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    error = sql + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return true;
}

}  // namespace

std::vector<SongRow> readSongs(const std::string& path, std::string& error) {
  std::vector<SongRow> rows;
  query(path, "select _id, song, name_cn, name_en, type from song order by _id", error, [&](sqlite3_stmt* s) {
    SongRow r;
    r.typesOk = sqlite3_column_type(s, 0) == SQLITE_INTEGER && sqlite3_column_type(s, 1) == SQLITE_INTEGER &&
                sqlite3_column_type(s, 2) == SQLITE_TEXT && sqlite3_column_type(s, 3) == SQLITE_TEXT &&
                sqlite3_column_type(s, 4) == SQLITE_TEXT;
    r.id = sqlite3_column_int(s, 0);
    r.song = sqlite3_column_int(s, 1);
    r.nameCn = text(s, 2);
    r.nameEn = text(s, 3);
    r.type = text(s, 4);
    rows.push_back(r);
  });
  return rows;
}

std::vector<NoteRow> readNotes(const std::string& path, int song, std::string& error) {
  char sql[128];
  std::snprintf(sql, sizeof sql, "select id, song, note, beat, tempo, sound from note where song=%d order by id", song);
  std::vector<NoteRow> rows;
  query(path, sql, error, [&](sqlite3_stmt* s) {
    NoteRow r;
    r.typesOk = sqlite3_column_type(s, 0) == SQLITE_INTEGER && sqlite3_column_type(s, 1) == SQLITE_INTEGER &&
                sqlite3_column_type(s, 2) == SQLITE_INTEGER && sqlite3_column_type(s, 3) == SQLITE_FLOAT &&
                sqlite3_column_type(s, 4) == SQLITE_INTEGER && sqlite3_column_type(s, 5) == SQLITE_INTEGER;
    r.id = sqlite3_column_int(s, 0);
    r.song = sqlite3_column_int(s, 1);
    r.note = sqlite3_column_int(s, 2);
    r.beat = static_cast<float>(sqlite3_column_double(s, 3));
    r.tempo = sqlite3_column_int(s, 4);
    r.sound = sqlite3_column_int(s, 5);
    rows.push_back(r);
  });
  return rows;
}

bool decodeBase64(const std::string& in, std::string& out) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (in.size() % 4 != 0) return false;
  out.clear();
  for (size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = in[i + k];
      if (c == '=') {
        if (i + 4 != in.size() || k < 2) return false;
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return false;
      const size_t pos = kAlphabet.find(c);
      if (pos == std::string::npos) return false;
      v[k] = static_cast<int>(pos);
    }
    const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>((bits >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(bits & 0xFF);
  }
  return true;
}

std::vector<std::vector<int>> readIntRows(const std::string& path, const std::string& sql, std::string& error) {
  std::vector<std::vector<int>> rows;
  query(path, sql.c_str(), error, [&](sqlite3_stmt* s) {
    std::vector<int> row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) row.push_back(sqlite3_column_int(s, c));
    rows.push_back(row);
  });
  return rows;
}
