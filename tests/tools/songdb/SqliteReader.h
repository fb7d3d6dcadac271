// Test helper: reads the song database with the two statements the song list uses, columns by
// position, and decodes the Base64 titles.
#pragma once

#include <string>
#include <vector>

struct SongRow {
  int id = 0;
  int song = 0;
  std::string nameCn;  // as stored (Base64)
  std::string nameEn;
  std::string type;
  bool typesOk = false;  // every column held the storage class the reader expects
};

struct NoteRow {
  int id = 0;
  int song = 0;
  int note = 0;
  float beat = 0;  // read as double, narrowed like the app does
  int tempo = 0;
  int sound = 0;
  bool typesOk = false;
};

// Empty on any failure; `error` then says why.
std::vector<SongRow> readSongs(const std::string& path, std::string& error);
std::vector<NoteRow> readNotes(const std::string& path, int song, std::string& error);

// Every row of `sql`, its columns read as integers (a trusted statement of the test's own).
std::vector<std::vector<int>> readIntRows(const std::string& path, const std::string& sql, std::string& error);

// Strict RFC 4648 decoding; false on any character outside the alphabet or bad padding.
bool decodeBase64(const std::string& text, std::string& out);
