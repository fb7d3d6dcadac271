// Song file parser: header fields, then the melody scanned symbol by symbol into notes with onsets.
// Any fault stops the parse with "file:line: what is wrong"; no partial song is returned.
#include "SongParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace songdb {
namespace {

constexpr int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};  // semitones of degrees 1..7 above the tonic
constexpr int kMaxTitleBytes = 1990;                    // the song list decodes titles into a 2000-byte buffer

struct Fail {
  int line;
  std::string what;
};

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool parseWhole(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::stoi(s);
  return out >= lo && out <= hi;
}

// The song number is the file name's leading digits ("07-songbie.song" is song 7).
bool numberFromPath(const std::string& path, int& number) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t n = 0;
  while (n < name.size() && std::isdigit(static_cast<unsigned char>(name[n]))) ++n;
  if (n == 0 || n > 6 || n >= name.size() || (name[n] != '-' && name[n] != '_')) return false;
  number = std::stoi(name.substr(0, n));
  return number > 0;
}

// One symbol of the melody as written, for messages: a whole UTF-8 sequence when it is one.
std::string symbolAt(const std::string& s, size_t i) {
  size_t n = 1;
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c >= 0xF0)
    n = 4;
  else if (c >= 0xE0)
    n = 3;
  else if (c >= 0xC0)
    n = 2;
  return s.substr(i, n);
}

class Parser {
 public:
  explicit Parser(Song& song) : song_(song) {}

  void run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
      ++lineNo;
      if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
      const size_t comment = raw.find(';');
      const std::string line = trim(comment == std::string::npos ? raw : raw.substr(0, comment));
      lastLine_ = lineNo;
      if (line.empty()) continue;
      if (!inMelody_)
        headerLine(line, lineNo);
      else
        bodyLine(line, lineNo);
    }
    finish();
  }

 private:
  void headerLine(const std::string& line, int lineNo) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) throw Fail{lineNo, "expected 'field: value' before the melody, got '" + line + "'"};
    const std::string field = trim(line.substr(0, colon));
    const std::string value = trim(line.substr(colon + 1));
    if (field == "melody") {
      startMelody(lineNo);
      if (!value.empty()) bodyLine(value, lineNo);
    } else if (field == "title_cn" || field == "title_en") {
      titleLine(field == "title_cn" ? song_.titleCn : song_.titleEn, field, value, lineNo);
    } else if (field == "type") {
      song_.type = value;
    } else if (field == "origin") {
      song_.origin = value;
    } else if (field == "source") {
      // Where the melody comes from; documentation only.
    } else if (field == "key") {
      parseKey(value, lineNo);
    } else if (field == "meter") {
      parseMeter(value, lineNo);
    } else if (field == "tempo") {
      parseTempo(value, lineNo);
    } else {
      throw Fail{lineNo, "unknown field '" + field + "'"};
    }
  }

  void titleLine(std::vector<std::string>& lines, const std::string& field, const std::string& value, int lineNo) {
    if (value.empty()) throw Fail{lineNo, "empty " + field};
    if (value.find("/n") != std::string::npos)
      throw Fail{lineNo, "'/n' in " + field + ": write the second line as another " + field + ": line"};
    if (lines.size() == 2) throw Fail{lineNo, field + " has more than two lines"};
    lines.push_back(value);
    if (joinTitleLines(lines).size() > static_cast<size_t>(kMaxTitleBytes))
      throw Fail{lineNo, field + " is longer than " + std::to_string(kMaxTitleBytes) + " bytes"};
  }

  // "1=D", "1=bB", "1=F#", "1=G3": the pitch of the unmarked degree 1 (octave 4 unless given).
  void parseKey(const std::string& value, int lineNo) {
    static const int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G as pitch classes
    const Fail bad{lineNo, "bad key '" + value + "': write 1=D, 1=bB, 1=F# or 1=G3"};
    if (value.compare(0, 2, "1=") != 0 || value.size() < 3) throw bad;
    size_t i = 2;
    int accidental = 0;
    if (value[i] == '#' || value[i] == 'b') accidental = value[i++] == '#' ? 1 : -1;
    if (i >= value.size() || value[i] < 'A' || value[i] > 'G') throw bad;
    const int letter = kLetter[value[i++] - 'A'];
    if (accidental == 0 && i < value.size() && (value[i] == '#' || value[i] == 'b'))
      accidental = value[i++] == '#' ? 1 : -1;
    int octave = 4;
    if (i < value.size()) {
      if (i + 1 != value.size() || value[i] < '1' || value[i] > '6') throw bad;
      octave = value[i] - '0';
    }
    tonicMidi_ = 12 * (octave + 1) + letter + accidental;
  }

  void parseMeter(const std::string& value, int lineNo) {
    const size_t slash = value.find('/');
    int beats = 0, unit = 0;
    if (slash == std::string::npos || !parseWhole(trim(value.substr(0, slash)), 1, 16, beats) ||
        !parseWhole(trim(value.substr(slash + 1)), 2, 16, unit) || (unit != 2 && unit != 4 && unit != 8 && unit != 16))
      throw Fail{lineNo, "bad meter '" + value + "': write 2/4, 3/4, 4/4 or 6/8"};
    meterText_ = value;
    meterBeats_ = beats;
    meterUnit_ = unit;
    barUnits_ = beats * kUnitsPerQuarter * 4 / unit;
  }

  void parseTempo(const std::string& value, int lineNo) {
    if (!parseWhole(value, 20, 300, tempo_))
      throw Fail{lineNo, "bad tempo '" + value + "': quarter notes per minute, 20..300"};
  }

  void startMelody(int lineNo) {
    if (song_.titleCn.empty()) throw Fail{lineNo, "missing title_cn (the Chinese title)"};
    if (song_.titleEn.empty()) throw Fail{lineNo, "missing title_en (the English title)"};
    if (tonicMidi_ == 0) throw Fail{lineNo, "missing key (for example key: 1=D)"};
    if (barUnits_ == 0) throw Fail{lineNo, "missing meter (for example meter: 2/4)"};
    if (tempo_ == 0) throw Fail{lineNo, "missing tempo (quarter notes per minute)"};
    inMelody_ = true;
    melodyLine_ = lineNo;
    song_.tonic = tonicMidi_ - kMidiOfNoteZero;
  }

  void bodyLine(const std::string& line, int lineNo) {
    if (line.compare(0, 6, "tempo:") == 0) {
      parseTempo(trim(line.substr(6)), lineNo);
      return;
    }
    if (line.compare(0, 6, "meter:") == 0) {
      // A change of meter (5/4 then 4/4 ...) takes effect with the bar it starts.
      if (position_ != barStart_) throw Fail{lineNo, "meter: inside a bar; put it after a bar line"};
      parseMeter(trim(line.substr(6)), lineNo);
      return;
    }
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (c == '|') {
        while (i < line.size() && line[i] == '|') ++i;
        closeBar(lineNo);
      } else if (c == '-') {
        ++i;
        extend(lineNo);
      } else if (c == '~') {
        ++i;
        if (last_.empty()) throw Fail{lineNo, "tie '~' must follow a note"};
        if (tiePending_) throw Fail{lineNo, "two ties '~' in a row"};
        tiePending_ = true;
      } else if (c == '[') {
        chord(line, ++i, lineNo);
      } else if (c == '#' || c == 'b' || (c >= '0' && c <= '9')) {
        std::vector<int> pitch(1, pitchAt(line, i, lineNo, false));
        sound(pitch, durationAt(line, i, lineNo), lineNo);
      } else {
        throw Fail{lineNo, "unknown symbol '" + symbolAt(line, i) + "'"};
      }
    }
  }

  // Returns the note number, or 0 for a rest; `i` moves past the pitch and its octave marks.
  int pitchAt(const std::string& s, size_t& i, int lineNo, bool inChord) {
    int accidental = 0;
    if (s[i] == '#' || s[i] == 'b') {
      accidental = s[i] == '#' ? 1 : -1;
      ++i;
      if (i >= s.size() || s[i] < '1' || s[i] > '7')
        throw Fail{lineNo, std::string("'") + (accidental > 0 ? '#' : 'b') + "' must be followed by a degree 1..7"};
    }
    const size_t start = i;
    const char digit = s[i++];
    if (digit > '7') throw Fail{lineNo, std::string("unknown symbol '") + digit + "'"};
    int octave = 0;
    while (i < s.size() && (s[i] == '\'' || s[i] == ',')) octave += s[i++] == '\'' ? 1 : -1;
    if (digit == '0') {
      if (inChord) throw Fail{lineNo, "a rest '0' cannot be part of a chord"};
      if (i != start + 1) throw Fail{lineNo, "a rest '0' cannot take octave marks"};
      return 0;
    }
    const int midi = tonicMidi_ + kMajorScale[digit - '1'] + accidental + 12 * octave;
    const int note = midi - kMidiOfNoteZero;
    if (note < kLowestNote || note > kHighestNote)
      throw Fail{lineNo, "note '" + s.substr(start - (accidental != 0), i - start + (accidental != 0)) + "' is note " +
                             std::to_string(note) + ", outside " + std::to_string(kLowestNote) + ".." +
                             std::to_string(kHighestNote)};
    return note;
  }

  // "/" halves the quarter note (up to three times), a following "." adds half again.
  int durationAt(const std::string& s, size_t& i, int lineNo) {
    int units = kUnitsPerQuarter;
    int slashes = 0;
    while (i < s.size() && s[i] == '/') {
      if (++slashes > 3) throw Fail{lineNo, "more than three '/' (a 32nd note is the shortest)"};
      units /= 2;
      ++i;
    }
    if (i < s.size() && s[i] == '.') {
      if (units == 1) throw Fail{lineNo, "a 32nd note cannot be dotted"};
      units += units / 2;
      ++i;
    }
    return units;
  }

  void chord(const std::string& s, size_t& i, int lineNo) {
    std::vector<int> pitches;
    while (true) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (i >= s.size()) throw Fail{lineNo, "chord '[' not closed on its line"};
      if (s[i] == ']') break;
      if (s[i] == '|') throw Fail{lineNo, "chord '[' not closed before the bar line"};
      const char c = s[i];
      if (c != '#' && c != 'b' && !(c >= '0' && c <= '9'))
        throw Fail{lineNo, "unknown symbol '" + symbolAt(s, i) + "' in a chord"};
      pitches.push_back(pitchAt(s, i, lineNo, true));
    }
    ++i;
    if (pitches.size() < 2) throw Fail{lineNo, "a chord needs at least two notes"};
    sound(pitches, durationAt(s, i, lineNo), lineNo);
  }

  // A note, chord or rest (pitch {0}) of `units` at the current position.
  void sound(const std::vector<int>& pitches, int units, int lineNo) {
    const bool rest = pitches.size() == 1 && pitches[0] == 0;
    if (tiePending_) {
      if (rest) throw Fail{lineNo, "tie '~' followed by a rest"};
      std::vector<int> held;
      for (size_t k : last_) held.push_back(song_.notes[k].note);
      if (held != pitches) throw Fail{lineNo, "tie '~' joins different pitches"};
      for (size_t k : last_) song_.notes[k].length += units;
      tiePending_ = false;
    } else {
      last_.clear();
      if (!rest) {
        const int tempo = gapTempo();
        for (int note : pitches) {
          last_.push_back(song_.notes.size());
          song_.notes.push_back(SongNote{note, position_, units, tempo, lineNo});
        }
        lastOnset_ = position_;
        lastOnsetSeconds_ = seconds_;
      }
    }
    lastWasRest_ = rest;
    anything_ = true;
    advance(units);
  }

  void advance(int units) {
    position_ += units;
    seconds_ += units * 60.0 / (kUnitsPerQuarter * tempo_);
  }

  // The tempo that plays the gap from the previous note's onset to the current position in its
  // time: the tempo in force when the gap has one, the nearest whole tempo when it spans a change.
  // A note without a gap (a chord's, or the first at the start) keeps the tempo before it.
  int gapTempo() const {
    const int units = position_ - lastOnset_;
    if (units == 0) return song_.notes.empty() ? tempo_ : song_.notes.back().tempo;
    const double tempo = units * 60.0 / (kUnitsPerQuarter * (seconds_ - lastOnsetSeconds_));
    return std::max(1, static_cast<int>(std::lround(tempo)));
  }

  // "-" holds the last note, chord or rest one quarter longer.
  void extend(int lineNo) {
    if (!anything_) throw Fail{lineNo, "'-' with no note before it"};
    if (tiePending_) throw Fail{lineNo, "tie '~' followed by '-'"};
    if (!lastWasRest_)
      for (size_t k : last_) song_.notes[k].length += kUnitsPerQuarter;
    advance(kUnitsPerQuarter);
  }

  void closeBar(int lineNo) {
    const int length = position_ - barStart_;
    if (length == 0) return;  // a leading or doubled bar line
    if (length != barUnits_) {
      std::ostringstream what;
      what << "bar " << song_.bars + 1 << " lasts " << beats(length) << " beats; meter " << meterText_ << " needs "
           << beats(barUnits_);
      throw Fail{lineNo, what.str()};
    }
    ++song_.bars;
    song_.barList.push_back(SongBar{barStart_, meterBeats_, meterUnit_});
    barStart_ = position_;
  }

  static std::string beats(int units) {
    std::ostringstream out;
    out << static_cast<double>(units) / kUnitsPerQuarter;
    return out.str();
  }

  void finish() {
    if (!inMelody_) {
      startMelody(lastLine_);  // names the first missing field, if any
      throw Fail{lastLine_, "missing melody: line"};
    }
    if (tiePending_) throw Fail{lastLine_, "tie '~' at the end of the melody"};
    closeBar(lastLine_);
    if (song_.notes.empty()) throw Fail{melodyLine_, "the melody has no notes"};
  }

  Song& song_;
  bool inMelody_ = false;
  int melodyLine_ = 0;
  int lastLine_ = 0;
  int tonicMidi_ = 0;  // MIDI pitch of the unmarked degree 1
  int barUnits_ = 0;
  int meterBeats_ = 0;
  int meterUnit_ = 0;
  std::string meterText_;
  int tempo_ = 0;
  int position_ = 0;    // beat units from the start
  double seconds_ = 0;  // time of position_ at the tempos in force so far
  int lastOnset_ = 0;   // position of the last sounding note or chord
  double lastOnsetSeconds_ = 0;
  int barStart_ = 0;
  std::vector<size_t> last_;  // indices of the notes of the last sounding note or chord
  bool lastWasRest_ = false;
  bool anything_ = false;
  bool tiePending_ = false;
};

}  // namespace

bool parseSongText(const std::string& path, const std::string& text, Song& song, std::string& error) {
  Song parsed;
  parsed.path = path;
  if (!numberFromPath(path, parsed.number)) {
    error = path + ":1: the file name must start with the song number, as in 16-name.song";
    return false;
  }
  try {
    Parser parser(parsed);
    parser.run(text);
  } catch (const Fail& fail) {
    error = path + ":" + std::to_string(fail.line) + ": " + fail.what;
    return false;
  }
  song = std::move(parsed);
  return true;
}

bool parseSongFile(const std::string& path, Song& song, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ":0: cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseSongText(path, text.str(), song, error);
}

}  // namespace songdb
