// Parser of the melody text format: header lines "key: value", then "voice: name level" sections
// of tokens (notes, rests, "-" extensions, chords joined by "+", bar lines that are checked).
#include "Melody.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace synth {

namespace {
const int kDegree[8] = {0, 0, 2, 4, 5, 7, 9, 11};  // degree 1..7 -> semitones above the tonic
constexpr int kLowestMidi = 38;                    // the open lowest string, D2
constexpr int kHighestMidi = 88;                   // the highest string pressed a whole tone, E6

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool parseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  size_t slash = s.find('/');
  char* end = nullptr;
  if (slash != std::string::npos) {
    const std::string num = s.substr(0, slash), den = s.substr(slash + 1);
    if (num.empty() || den.empty()) return false;
    double a = std::strtod(num.c_str(), &end);
    if (*end) return false;
    double b = std::strtod(den.c_str(), &end);
    if (*end || b <= 0) return false;
    v = a / b;
    return true;
  }
  v = std::strtod(s.c_str(), &end);
  return *end == 0;
}

bool parseKey(const std::string& s, int& tonic) {
  static const std::map<char, int> names = {{'C', 60}, {'D', 62}, {'E', 64}, {'F', 65},
                                            {'G', 67}, {'A', 57}, {'B', 59}};
  if (s.empty() || !names.count(s[0])) return false;
  tonic = names.at(s[0]);
  if (s.size() == 2 && s[1] == '#')
    ++tonic;
  else if (s.size() == 2 && s[1] == 'b')
    --tonic;
  else if (s.size() != 1)
    return false;
  return true;
}

struct Voice {
  std::string name;
  double level = 1.0;
  double beat = 0;                // running position
  double barStart = 0;            // position of the last bar line
  int line = 0;                   // where the voice was declared
  std::vector<size_t> lastNotes;  // indexes of the previous event's notes, for "-"
};

class Parser {
 public:
  Parser(const std::string& file, Melody& out, std::string& error) : file_(file), out_(out), error_(error) {}

  bool run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      ++line_;
      std::string s = trim(raw.substr(0, commentStart(raw)));
      if (s.empty()) continue;
      if (!(voice_ ? body(s) : header(s))) return false;
    }
    return finish();
  }

 private:
  static size_t commentStart(const std::string& s) {
    // "#" starts a comment unless it is a sharp sign directly before a degree (e.g. "#4").
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == '#' && !(i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '7')) return i;
    return s.size();
  }

  bool fail(const std::string& what) {
    error_ = file_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }

  bool header(const std::string& s) {
    size_t colon = s.find(':');
    if (colon == std::string::npos) return fail("expected \"name: value\" or \"voice: name level\", got \"" + s + "\"");
    std::string key = trim(s.substr(0, colon)), value = trim(s.substr(colon + 1));
    double v = 0;
    if (key == "voice") return startVoice(value);
    if (value.empty()) return fail("\"" + key + "\" has no value");
    if (key == "title")
      out_.title = value;
    else if (key == "tempo") {
      if (!parseNumber(value, v) || v < 20 || v > 300)
        return fail("tempo must be 20..300 beats per minute, got \"" + value + "\"");
      out_.tempo = v;
    } else if (key == "meter") {
      if (!parseNumber(value, v) || v < 1 || v > 12 || v != std::floor(v))
        return fail("meter must be a whole number of beats 1..12, got \"" + value + "\"");
      out_.meter = (int)v;
    } else if (key == "key") {
      if (!parseKey(value, out_.tonicMidi))
        return fail("unknown key \"" + value + "\" (use C, D, E, F, G, A, B with an optional # or b)");
    } else if (key == "timbre") {
      if (value != "zheng_forte" && value != "zitherA")
        return fail("unknown timbre \"" + value + "\" (zheng_forte or zitherA)");
      out_.timbre = value;
    } else if (key == "loop") {
      if (value != "yes" && value != "no") return fail("loop must be yes or no, got \"" + value + "\"");
      out_.loop = value == "yes";
    } else if (key == "repeat") {
      if (!parseNumber(value, v) || v < 1 || v > 8 || v != std::floor(v))
        return fail("repeat must be 1..8, got \"" + value + "\"");
      out_.repeat = (int)v;
    } else {
      return fail("unknown header \"" + key + "\"");
    }
    return true;
  }

  bool startVoice(const std::string& value) {
    if (out_.title.empty()) return fail("missing \"title:\" before the first voice");
    if (!closeVoice()) return false;
    std::istringstream in(value);
    Voice v;
    std::string level;
    in >> v.name >> level;
    if (v.name.empty()) return fail("a voice needs a name");
    v.level = 1.0;
    if (!level.empty() && (!parseNumber(level, v.level) || v.level <= 0 || v.level > 2))
      return fail("voice level must be a number in (0, 2], got \"" + level + "\"");
    v.line = line_;
    voices_.push_back(v);
    voice_ = &voices_.back();
    return true;
  }

  bool body(const std::string& s) {
    if (s.rfind("voice:", 0) == 0) return startVoice(trim(s.substr(6)));
    std::istringstream in(s);
    std::string tok;
    while (in >> tok)
      if (!token(tok)) return false;
    return true;
  }

  bool token(const std::string& tok) {
    Voice& v = *voice_;
    if (tok == "|") {
      double len = v.beat - v.barStart;
      if (len < 1e-9) return true;  // an opening bar line, or the closing one repeated at a line start
      if (std::fabs(len - out_.meter) > 1e-9) {
        std::ostringstream m;
        m << "bar of voice \"" << v.name << "\" holds " << len << " beats, the meter is " << out_.meter;
        return fail(m.str());
      }
      v.barStart = v.beat;
      return true;
    }
    if (tok == "-") {
      if (v.lastNotes.empty()) return fail("\"-\" with no note before it to extend");
      for (size_t i : v.lastNotes) out_.notes[i].beats += 1;
      v.beat += 1;
      return true;
    }
    std::string pitches = tok, dur;
    bool tremolo = false;
    if (!pitches.empty() && pitches.back() == '~') {
      tremolo = true;
      pitches.pop_back();
    }
    size_t colon = pitches.find(':');
    if (colon != std::string::npos) {
      dur = pitches.substr(colon + 1);
      pitches = pitches.substr(0, colon);
    }
    double beats = 1;
    if (!dur.empty() && (!parseNumber(dur, beats) || beats <= 0 || beats > 64))
      return fail("bad duration \"" + dur + "\" in \"" + tok + "\"");
    if (pitches == "0") {
      if (tremolo) return fail("a rest cannot be a tremolo: \"" + tok + "\"");
      v.lastNotes.clear();
      v.beat += beats;
      return true;
    }
    std::vector<size_t> chord;
    std::istringstream parts(pitches);
    std::string part;
    int index = 0;
    while (std::getline(parts, part, '+')) {
      int midi = 0;
      if (!pitch(part, midi, tok)) return false;
      MelodyNote n;
      n.beat = v.beat;
      n.beats = beats;
      n.midi = midi;
      n.level = v.level;
      n.tremolo = tremolo;
      n.chordIndex = index++;
      chord.push_back(out_.notes.size());
      out_.notes.push_back(n);
    }
    v.lastNotes = chord;
    v.beat += beats;
    return true;
  }

  bool pitch(const std::string& part, int& midi, const std::string& tok) {
    size_t i = 0;
    int shift = 0;
    if (i < part.size() && (part[i] == '#' || part[i] == 'b')) shift = part[i++] == '#' ? 1 : -1;
    if (i >= part.size() || part[i] < '1' || part[i] > '7')
      return fail("unknown symbol \"" + tok + "\" (expected a degree 1..7, 0 for a rest, \"-\" or \"|\")");
    midi = out_.tonicMidi + kDegree[part[i++] - '0'] + shift;
    for (; i < part.size(); ++i) {
      if (part[i] == '\'')
        midi += 12;
      else if (part[i] == ',')
        midi -= 12;
      else
        return fail("unknown symbol '" + std::string(1, part[i]) + "' in \"" + tok + "\"");
    }
    if (midi < kLowestMidi || midi > kHighestMidi)
      return fail("note \"" + part + "\" (MIDI " + std::to_string(midi) + ") is outside the instrument, MIDI " +
                  std::to_string(kLowestMidi) + ".." + std::to_string(kHighestMidi));
    return true;
  }

  bool closeVoice() {
    if (!voice_) return true;
    if (voice_->beat - voice_->barStart > 1e-9)
      return fail("voice \"" + voice_->name + "\" does not end with a bar line");
    return true;
  }

  bool finish() {
    if (out_.title.empty()) return fail("missing \"title:\"");
    if (voices_.empty()) return fail("no voice");
    if (!closeVoice()) return false;
    double total = voices_.front().beat;
    for (const auto& v : voices_) {
      if (std::fabs(v.beat - total) > 1e-9) {
        std::ostringstream m;
        m << "voice \"" << v.name << "\" (from line " << v.line << ") lasts " << v.beat << " beats, voice \""
          << voices_.front().name << "\" lasts " << total;
        return fail(m.str());
      }
    }
    if (total <= 0) return fail("the melody has no music");
    out_.totalBeats = total;
    return true;
  }

  std::string file_;
  Melody& out_;
  std::string& error_;
  int line_ = 0;
  std::vector<Voice> voices_;
  Voice* voice_ = nullptr;
};
}  // namespace

bool parseMelody(const std::string& text, const std::string& fileName, Melody& out, std::string& error) {
  Melody m;
  Parser p(fileName, m, error);
  if (!p.run(text)) return false;
  out = std::move(m);
  return true;
}

}  // namespace synth
