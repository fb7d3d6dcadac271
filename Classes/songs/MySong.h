// One entry of the song list: a row of the song table with its title decoded from Base64 and
// both names split into two lines at the literal "/n" separator.
#pragma once

#include <string>

#include "engine/Ref.h"

class MySong : public engine::Ref {
 public:
  // Work buffers of the names: at most this many bytes of text each (the terminator takes one).
  static constexpr int kNameBufferSize = 2000;

  // A new record holding one reference owned by the caller. Null texts read as empty. Names longer
  // than the buffers are cut at the last whole UTF-8 character that fits, with a log line.
  static MySong* initWithId(int id, int song, const char* nameCnBase64, const char* nameEn, const char* type);
  ~MySong() override = default;

  // Line 1: the text before the first "/n"; line 2: the text after the last one (empty without one).
  static void splitLines(const std::string& text, std::string& line1, std::string& line2);
  // The longest prefix of `text` of at most `maxBytes` bytes that ends on a UTF-8 character boundary.
  static std::string cutToWholeCharacters(const std::string& text, size_t maxBytes);

  int id = 0;               // row id; the list is in ascending id order
  int song = 0;             // key of the song's notes in the note table
  std::string nameCn;       // the title shown in the list (UTF-8)
  std::string nameCnLine2;  // kept, not shown
  std::string nameEn;       // kept, not shown
  std::string nameEnLine2;  // kept, not shown
  std::string type;         // kept, not shown
  std::string origin;       // where the tune comes from (江苏民歌), shown beside the title; may be empty
  double difficulty = -1;   // by the list's ordering rule, from the song's notes; -1 when unknown

 private:
  MySong() = default;
};
