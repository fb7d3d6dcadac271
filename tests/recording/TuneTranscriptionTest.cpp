// Well-known tunes played into the recorder as raw events with a hand's timing (onsets up to 30 ms
// off, seeded), each at two or three tempos: the transcription must read as the tune as written:
// tempo at the written level, meter, pickup, every note's place in its bar and length, the rests,
// one staff, and a closing ritardando marked.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "ScoreReader.h"
#include "TranscriptionReader.h"
#include "engine/testing/TempDir.h"
#include "recording/ScoreTranscriber.h"
#include "recording/TranscriptionWriter.h"

namespace {

struct Tune {
  const char* name;
  int biandiao;
  int beats, beatType;      // the time signature
  std::vector<int> tempos;  // per minute of the beat written (a quarter, a dotted quarter in x/8)
  // "C#5:e." is a dotted eighth C sharp; "r:q" a quarter rest; a trailing "x" damps the note at its end.
  // Values: w h q e s (whole .. sixteenth), a dot adds half. Barlines are checked.
  const char* notes;
  double pickup = 0;      // quarters before the first barline
  int ritardandoBar = 0;  // from this bar (1 = the first full bar) the tempo falls to 70 % at the end
};

struct Token {
  int midi = 0;  // 0 for a rest
  double quarters = 0;
  bool damped = false;
};

int midiOfName(const std::string& name) {
  const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int midi = semitone[name[0] - 'A'];
  size_t at = 1;
  for (; at < name.size() && (name[at] == '#' || name[at] == 'b'); ++at) midi += name[at] == '#' ? 1 : -1;
  return midi + 12 * (std::stoi(name.substr(at)) + 1);
}

std::vector<Token> parse(const Tune& tune) {
  std::vector<Token> tokens;
  std::istringstream in(tune.notes);
  std::string word;
  const double bar = 4.0 * tune.beats / tune.beatType;
  double inBar = bar - tune.pickup;
  if (tune.pickup == 0) inBar = 0;
  while (in >> word) {
    if (word == "|") {
      EXPECT_NEAR(inBar, bar, 1e-9) << tune.name << ": a bar of " << inBar;
      inBar = 0;
      continue;
    }
    Token t;
    const size_t colon = word.find(':');
    const std::string pitch = word.substr(0, colon);
    std::string value = word.substr(colon + 1);
    if (!value.empty() && value.back() == 'x') {
      t.damped = true;
      value.pop_back();
    }
    const double base =
        std::string("whqes").find(value[0]) == std::string::npos ? 0 : 4.0 / (1 << std::string("whqes").find(value[0]));
    t.quarters = value.size() > 1 && value[1] == '.' ? 1.5 * base : base;
    t.midi = pitch == "r" ? 0 : midiOfName(pitch);
    inBar += t.quarters;
    tokens.push_back(t);
  }
  return tokens;
}

// A string for a note: the open string at or below it in the D tuning, so neighbours are near.
int xianOf(int midi) {
  static const int kOffsets[5] = {0, 2, 4, 7, 9};
  int best = 0;
  for (int i = 0; i < 21; ++i)
    if (38 + 12 * (i / 5) + kOffsets[i % 5] <= midi) best = i;
  return best;
}

struct Performance {
  PerformanceTake take;
  double endQuarters = 0;
};

// Plays the tune at `tempo` beats a minute: each onset off by up to 30 ms; from the ritardando's bar
// the tempo falls linearly to 70 % at the last onset; a damped note is stopped at its end.
Performance perform(const Tune& tune, int tempo, unsigned seed) {
  const std::vector<Token> tokens = parse(tune);
  const double quartersPerSecond = tempo * (tune.beatType == 8 ? 1.5 : 1.0) / 60;
  double total = 0;
  for (const Token& t : tokens) total += t.quarters;
  const double lastOnset = total - tokens.back().quarters;
  const double ritFrom =
      tune.ritardandoBar > 0 ? tune.pickup + (tune.ritardandoBar - 1) * 4.0 * tune.beats / tune.beatType : 1e9;
  auto secondsAt = [&](double quarters) {  // the tempo's integral
    double seconds = 0;
    const double step = 1.0 / 64;
    for (double q = 0; q < quarters - 1e-9; q += step) {
      const double mid = q + step / 2;
      const double slowing = mid <= ritFrom ? 1 : 1 - 0.3 * std::min(1.0, (mid - ritFrom) / (lastOnset - ritFrom));
      seconds += std::min(step, quarters - q) / (quartersPerSecond * slowing);
    }
    return seconds;
  };
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-0.03, 0.03);
  Performance p;
  p.take.biandiao = tune.biandiao;
  p.take.startedAt = "2027-01-03 08:00";
  const double leadIn = 0.8;
  auto tickOf = [&](double seconds) { return static_cast<int>(std::lround(seconds * p.take.ticksPerSecond)); };
  double at = 0;
  for (const Token& t : tokens) {
    if (t.midi != 0) {
      const int xian = xianOf(t.midi);
      p.take.add(TakeEvent::Pluck, tickOf(leadIn + secondsAt(at) + jitter(random)), xian, t.midi);
      if (t.damped) p.take.add(TakeEvent::Damp, tickOf(leadIn + secondsAt(at + t.quarters) - 0.02), xian);
    }
    at += t.quarters;
  }
  std::stable_sort(p.take.events.begin(), p.take.events.end(),
                   [](const TakeEvent& a, const TakeEvent& b) { return a.tick < b.tick; });
  p.take.endTick = tickOf(leadIn + secondsAt(total) + 2.5);
  p.endQuarters = total;
  return p;
}

// clang-format off
const std::vector<Tune>& tunes() {
  static const std::vector<Tune> kTunes = {
      {"Happy Birthday (3/4, a pickup of a dotted eighth and a sixteenth)", 2, 3, 4, {84, 104, 120},
       "D4:e. D4:s | E4:q D4:q G4:q | F#4:h D4:e. D4:s | E4:q D4:q A4:q | G4:h D4:e. D4:s | "
       "D5:q B4:q G4:q | F#4:q E4:q C5:e. C5:s | B4:q G4:q A4:q | G4:h. |", 1},
      {"Amazing Grace (3/4, a pickup of a beat)", 2, 3, 4, {72, 96},
       "D4:q | G4:h B4:e G4:e | B4:h A4:q | G4:h E4:q | D4:h D4:q | G4:h B4:e G4:e | B4:h A4:q | D5:h. |", 1},
      {"Frere Jacques (4/4, eighths)", 4, 4, 4, {80, 100, 116},
       "F4:q G4:q A4:q F4:q | F4:q G4:q A4:q F4:q | A4:q Bb4:q C5:h | A4:q Bb4:q C5:h | "
       "C5:e D5:e C5:e Bb4:e A4:q F4:q | C5:e D5:e C5:e Bb4:e A4:q F4:q | F4:q C4:q F4:h | F4:q C4:q F4:h |"},
      {"Frere Jacques (4/4, closing ritardando)", 4, 4, 4, {92},
       "F4:q G4:q A4:q F4:q | F4:q G4:q A4:q F4:q | A4:q Bb4:q C5:h | A4:q Bb4:q C5:h | "
       "C5:e D5:e C5:e Bb4:e A4:q F4:q | C5:e D5:e C5:e Bb4:e A4:q F4:q | F4:q C4:q F4:h | F4:q C4:q F4:h |", 0, 7},
      {"When the Saints (4/4, a pickup of three beats, rests)", 3, 4, 4, {100, 116},
       "C4:q E4:q F4:q | G4:w | r:q C4:q E4:q F4:q | G4:w | r:q C4:q E4:q F4:q | G4:h E4:h | C4:h E4:h | D4:w |", 3},
      {"Twinkle, Twinkle (2/4)", 3, 2, 4, {80, 100, 116},
       "C4:q C4:q | G4:q G4:q | A4:q A4:q | G4:h | F4:q F4:q | E4:q E4:q | D4:q D4:q | C4:h | "
       "G4:q G4:q | F4:q F4:q | E4:q E4:q | D4:h | G4:q G4:q | F4:q F4:q | E4:q E4:q | D4:h |"},
      {"Jingle Bells (2/4, eighths and sixteenths, closing ritardando)", 3, 2, 4, {88, 96, 104},
       "E4:e E4:e E4:q | E4:e E4:e E4:q | E4:e G4:e C4:e. D4:s | E4:h | F4:e F4:e F4:e. F4:s | "
       "F4:e E4:e E4:e E4:s E4:s | E4:e D4:e D4:e E4:e | D4:q G4:q | E4:e E4:e E4:q | E4:e E4:e E4:q | "
       "E4:e G4:e C4:e. D4:s | E4:h | F4:e F4:e F4:e. F4:s | F4:e E4:e E4:e E4:s E4:s | G4:e G4:e F4:e D4:e | C4:h |",
       0, 13},
      {"Row, Row, Row Your Boat (6/8)", 3, 6, 8, {52, 66},
       "C4:q. C4:q. | C4:q D4:e E4:q. | E4:q D4:e E4:q F4:e | G4:h. | C5:e C5:e C5:e G4:e G4:e G4:e | "
       "E4:e E4:e E4:e C4:e C4:e C4:e | G4:q F4:e E4:q D4:e | C4:h. |"},
      {"Fur Elise (3/8, a sixteenth pickup, sixteenth rests)", 3, 3, 8, {46, 50},
       "E5:s D#5:s | E5:s D#5:s E5:s B4:s D5:s C5:s | A4:ex r:s C4:s E4:s A4:s | B4:ex r:s E4:s G#4:s B4:s | "
       "C5:ex r:s E4:s E5:s D#5:s | E5:s D#5:s E5:s B4:s D5:s C5:s | A4:ex r:s C4:s E4:s A4:s | "
       "B4:ex r:s E4:s C5:s B4:s | A4:q. |", 0.5},
  };
  return kTunes;
}
// clang-format on

class TuneTranscriptionTest : public ::testing::Test {
 protected:
  engine::testing::TempDir temp{"gz-tunes"};
};

// A seed of its own for each take, so that every take's timing stays what it was as the table grows.
unsigned seedOf(const Tune& tune, int tempo) {
  unsigned h = 2166136261u;
  for (const char* c = tune.name; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
  return h ^ static_cast<unsigned>(tempo);
}

TEST_F(TuneTranscriptionTest, TunesReadAsWritten) {
  for (const Tune& tune : tunes()) {
    const std::vector<Token> tokens = parse(tune);
    // What a musician reads: notes at their places from bar 1's downbeat, rests where written.
    std::vector<HeardNote> expected;
    std::vector<double> rests;
    double at = -tune.pickup;
    bool inRest = false;
    for (const Token& t : tokens) {
      if (t.midi == 0 && !inRest) rests.push_back(at);
      inRest = t.midi == 0;
      if (t.midi != 0) {
        HeardNote n;
        n.midi = t.midi;
        n.onset = at;
        n.duration = t.quarters;
        expected.push_back(n);
      }
      at += t.quarters;
    }
    for (int tempo : tune.tempos) {
      SCOPED_TRACE(std::string(tune.name) + " at " + std::to_string(tempo));
      const Performance played = perform(tune, tempo, seedOf(tune, tempo));
      const std::string path = temp.path() + "/tune.musicxml";
      ASSERT_EQ(saveTranscription(transcribe(played.take), path, "2027-01-03"), 0);
      EXPECT_EQ(xmllintErrors(path, true), "") << "DTD";
      EXPECT_EQ(xmllintErrors(path, false), "") << "XSD";
      const HeardScore heard = readTranscription(path);
      ASSERT_TRUE(heard.loaded);
      EXPECT_EQ(heard.faults, std::vector<std::string>{});
      EXPECT_NEAR(heard.tempo, tempo, tempo * 0.05);
      EXPECT_EQ(heard.tempoDotted, tune.beatType == 8);
      EXPECT_EQ(heard.beats, tune.beats);
      EXPECT_EQ(heard.beatType, tune.beatType);
      EXPECT_NEAR(heard.pickup, tune.pickup, 1e-9);
      EXPECT_EQ(heard.staves, 1);
      std::string wrong;  // every note read otherwise than written, with what was read
      for (size_t n = 0; n < std::max(expected.size(), heard.notes.size()); ++n) {
        const HeardNote none;
        const HeardNote& e = n < expected.size() ? expected[n] : none;
        const HeardNote& h = n < heard.notes.size() ? heard.notes[n] : none;
        if (e.midi != h.midi || std::fabs(e.onset - h.onset) > 1e-6 || std::fabs(e.duration - h.duration) > 1e-6) {
          std::ostringstream line;
          line << " #" << n << " " << e.midi << "@" << e.onset << "/" << e.duration << " read " << h.midi << "@"
               << h.onset << "/" << h.duration;
          wrong += line.str();
        }
      }
      EXPECT_EQ(wrong, "");
      std::vector<double> heardRests;  // the rests within the tune, not those filling the last bar
      for (double r : heard.rests)
        if (r < played.endQuarters - tune.pickup - 1e-6) heardRests.push_back(r);
      EXPECT_EQ(heardRests, rests);
      if (tune.ritardandoBar > 0) {
        EXPECT_FALSE(heard.tempoMarks.empty()) << "no rit.";
        if (!heard.tempoMarks.empty()) {
          EXPECT_EQ(heard.tempoMarks.front().words, "rit.");
          EXPECT_GE(heard.tempoMarks.front().measure, tune.ritardandoBar - 1);
          EXPECT_NEAR(heard.tempoMarks.back().perMinute, 0.75 * tempo, 0.1 * tempo) << "the tempo reached";
        }
      } else {
        EXPECT_TRUE(heard.tempoMarks.empty()) << heard.tempoMarks.front().words;
      }
    }
  }
}

}  // namespace
