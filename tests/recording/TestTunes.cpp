#include "TestTunes.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace {

int midiOfName(const std::string& name, bool& ok) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  ok = !name.empty() && name[0] >= 'A' && name[0] <= 'G';
  if (!ok) return 0;
  int midi = kSemitone[name[0] - 'A'];
  size_t at = 1;
  for (; at < name.size() && (name[at] == '#' || name[at] == 'b'); ++at) midi += name[at] == '#' ? 1 : -1;
  ok = at + 1 == name.size() && name[at] >= '0' && name[at] <= '8';
  return ok ? midi + 12 * (name[at] - '0' + 1) : 0;
}

// A string for a note: the open string at or below it in the D tuning, so neighbours are near.
int xianOf(int midi) {
  static const int kOffsets[5] = {0, 2, 4, 7, 9};
  int best = 0;
  for (int i = 0; i < 21; ++i)
    if (38 + 12 * (i / 5) + kOffsets[i % 5] <= midi) best = i;
  return best;
}

}  // namespace

std::vector<TuneToken> parseTune(const Tune& tune, std::string& fault) {
  std::vector<TuneToken> tokens;
  std::istringstream in(tune.notes);
  std::string word;
  const double bar = 4.0 * tune.beats / tune.beatType;
  double inBar = tune.pickup > 0 ? bar - tune.pickup : 0;
  int barNumber = 0;
  fault.clear();
  while (in >> word && fault.empty()) {
    if (word == "|") {
      if (std::fabs(inBar - bar) > 1e-9) fault = "bar " + std::to_string(barNumber) + " holds " + std::to_string(inBar);
      inBar = 0;
      ++barNumber;
      continue;
    }
    const size_t colon = word.find(':');
    if (colon == std::string::npos || colon + 1 >= word.size()) {
      fault = "no value in " + word;
      break;
    }
    TuneToken t;
    std::string value = word.substr(colon + 1);
    if (value.back() == 'x') {
      t.damped = true;
      value.pop_back();
    }
    const size_t kind = std::string("whqes").find(value.empty() ? '?' : value[0]);
    if (kind == std::string::npos || value.size() > 2 || (value.size() == 2 && value[1] != '.')) {
      fault = "unknown value in " + word;
      break;
    }
    const double base = 4.0 / (1 << kind);
    t.quarters = value.size() == 2 ? 1.5 * base : base;
    const std::string pitch = word.substr(0, colon);
    bool ok = true;
    t.midi = pitch == "r" ? 0 : midiOfName(pitch, ok);
    if (!ok) fault = "unknown pitch in " + word;
    inBar += t.quarters;
    tokens.push_back(t);
  }
  return tokens;
}

TunePerformance performTune(const Tune& tune, int tempo, double jitterSeconds, unsigned seed) {
  std::string fault;
  const std::vector<TuneToken> tokens = parseTune(tune, fault);
  TunePerformance p;
  p.take.biandiao = tune.biandiao;
  p.take.startedAt = "2027-01-03 08:00";
  if (tokens.empty()) return p;
  const double quartersPerSecond = tempo * (tune.beatType == 8 ? 1.5 : 1.0) / 60;
  double total = 0;
  for (const TuneToken& t : tokens) total += t.quarters;
  const double lastOnset = total - tokens.back().quarters;
  const double ritFrom =
      tune.ritardandoBar > 0 ? tune.pickup + (tune.ritardandoBar - 1) * 4.0 * tune.beats / tune.beatType : 1e9;
  const double slowest = tune.ritardandoTo;
  auto secondsAt = [&](double quarters) {  // the tempo's integral
    double seconds = 0;
    const double step = 1.0 / 64;
    for (double q = 0; q < quarters - 1e-9; q += step) {
      const double mid = q + step / 2;
      const double share = std::min(1.0, (mid - ritFrom) / std::max(1e-9, lastOnset - ritFrom));
      const double pace = mid <= ritFrom ? 1 : 1 - (1 - slowest) * share;
      seconds += std::min(step, quarters - q) / (quartersPerSecond * pace);
    }
    return seconds;
  };
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-jitterSeconds, jitterSeconds);
  const double leadIn = 0.8;
  auto tickOf = [&](double seconds) { return static_cast<int>(std::lround(seconds * p.take.ticksPerSecond)); };
  double at = 0;
  for (const TuneToken& t : tokens) {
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
const std::vector<Tune>& testTunes() {
  static const std::vector<Tune> kTunes = {
      {"Happy Birthday", 2, 3, 4,
       "D4:e. D4:s | E4:q D4:q G4:q | F#4:h D4:e. D4:s | E4:q D4:q A4:q | G4:h D4:e. D4:s | "
       "D5:q B4:q G4:q | F#4:q E4:q C5:e. C5:s | B4:q G4:q A4:q | G4:h. |", 1},
      {"Amazing Grace", 2, 3, 4,
       "D4:q | G4:h B4:e G4:e | B4:h A4:q | G4:h E4:q | D4:h D4:q | G4:h B4:e G4:e | B4:h A4:q | D5:h. |", 1},
      {"Frere Jacques", 4, 4, 4,
       "F4:q G4:q A4:q F4:q | F4:q G4:q A4:q F4:q | A4:q Bb4:q C5:h | A4:q Bb4:q C5:h | "
       "C5:e D5:e C5:e Bb4:e A4:q F4:q | C5:e D5:e C5:e Bb4:e A4:q F4:q | F4:q C4:q F4:h | F4:q C4:q F4:h |"},
      {"Frere Jacques, closing ritardando", 4, 4, 4,
       "F4:q G4:q A4:q F4:q | F4:q G4:q A4:q F4:q | A4:q Bb4:q C5:h | A4:q Bb4:q C5:h | "
       "C5:e D5:e C5:e Bb4:e A4:q F4:q | C5:e D5:e C5:e Bb4:e A4:q F4:q | F4:q C4:q F4:h | F4:q C4:q F4:h |", 0, 7},
      {"Frere Jacques, steep closing ritardando", 4, 4, 4,
       "F4:q G4:q A4:q F4:q | F4:q G4:q A4:q F4:q | A4:q Bb4:q C5:h | A4:q Bb4:q C5:h | "
       "C5:e D5:e C5:e Bb4:e A4:q F4:q | C5:e D5:e C5:e Bb4:e A4:q F4:q | F4:q C4:q F4:h | F4:q C4:q F4:h |", 0, 7, 0.5},
      {"When the Saints", 3, 4, 4,
       "C4:q E4:q F4:q | G4:w | r:q C4:q E4:q F4:q | G4:w | r:q C4:q E4:q F4:q | G4:h E4:h | C4:h E4:h | D4:w |", 3},
      {"Twinkle, Twinkle", 3, 4, 4,
       "C4:q C4:q G4:q G4:q | A4:q A4:q G4:h | F4:q F4:q E4:q E4:q | D4:q D4:q C4:h | "
       "G4:q G4:q F4:q F4:q | E4:q E4:q D4:h | G4:q G4:q F4:q F4:q | E4:q E4:q D4:h |"},
      {"Jingle Bells, closing ritardando", 3, 2, 4,
       "E4:e E4:e E4:q | E4:e E4:e E4:q | E4:e G4:e C4:e. D4:s | E4:h | F4:e F4:e F4:e. F4:s | "
       "F4:e E4:e E4:e E4:s E4:s | E4:e D4:e D4:e E4:e | D4:q G4:q | E4:e E4:e E4:q | E4:e E4:e E4:q | "
       "E4:e G4:e C4:e. D4:s | E4:h | F4:e F4:e F4:e. F4:s | F4:e E4:e E4:e E4:s E4:s | G4:e G4:e F4:e D4:e | C4:h |",
       0, 13, 0.7, 80, 120},
      {"Row, Row, Row Your Boat", 3, 6, 8,
       "C4:q. C4:q. | C4:q D4:e E4:q. | E4:q D4:e E4:q F4:e | G4:h. | C5:e C5:e C5:e G4:e G4:e G4:e | "
       "E4:e E4:e E4:e C4:e C4:e C4:e | G4:q F4:e E4:q D4:e | C4:h. |", 0, 0, 0.7, 48, 72},
      {"Fur Elise", 3, 3, 8,
       "E5:s D#5:s | E5:s D#5:s E5:s B4:s D5:s C5:s | A4:ex r:s C4:s E4:s A4:s | B4:ex r:s E4:s G#4:s B4:s | "
       "C5:ex r:s E4:s E5:s D#5:s | E5:s D#5:s E5:s B4:s D5:s C5:s | A4:ex r:s C4:s E4:s A4:s | "
       "B4:ex r:s E4:s C5:s B4:s | A4:q. |", 0.5, 0, 0.7, 44, 66},
      {"Ode to Joy", 1, 4, 4,
       "F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | F#4:q. E4:e E4:h | "
       "F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:e D4:h | "
       "E4:q E4:q F#4:q D4:q | E4:q F#4:e G4:e F#4:q D4:q | E4:q F#4:e G4:e F#4:q E4:q | D4:q E4:q A3:h | "
       "F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:e D4:h |"},
      {"Ode to Joy, steep closing ritardando", 1, 4, 4,
       "F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | F#4:q. E4:e E4:h | "
       "F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:e D4:h |", 0, 7, 0.5},
      {"London Bridge", 3, 4, 4,
       "G4:q. A4:e G4:q F4:q | E4:q F4:q G4:h | D4:q E4:q F4:h | E4:q F4:q G4:h | "
       "G4:q. A4:e G4:q F4:q | E4:q F4:q G4:h | D4:h G4:h | E4:q C4:qx r:h |"},
      {"Mary Had a Little Lamb", 1, 4, 4,
       "F#4:q E4:q D4:q E4:q | F#4:q F#4:q F#4:h | E4:q E4:q E4:h | F#4:q A4:q A4:h | "
       "F#4:q E4:q D4:q E4:q | F#4:q F#4:q F#4:q F#4:q | E4:q E4:q F#4:q E4:q | D4:w |"},
      {"Camptown Races", 1, 2, 4,
       "A4:e A4:e F#4:e A4:e | B4:e A4:e F#4:q | F#4:e E4:q. | F#4:e E4:q. | A4:e A4:e F#4:e A4:e | "
       "B4:e A4:e F#4:q | E4:e F#4:e E4:e E4:e | D4:h |", 0, 0, 0.7, 80, 120},
      {"Dong Fang Hong", 1, 2, 4,
       "A4:q A4:e B4:e | E4:h | D4:q D4:e B3:e | E4:h | A4:q A4:q | B4:e D5:e B4:e A4:e | D4:q D4:e B3:e | E4:h |"},
      {"Dong Fang Hong, closing ritardando", 1, 2, 4,
       "A4:q A4:e B4:e | E4:h | D4:q D4:e B3:e | E4:h | A4:q A4:q | B4:e D5:e B4:e A4:e | D4:q D4:e B3:e | E4:h |",
       0, 7},
      {"Hot Cross Buns", 3, 4, 4,
       "E4:q D4:q C4:h | E4:q D4:q C4:h | C4:e C4:e C4:e C4:e D4:e D4:e D4:e D4:e | E4:q D4:q C4:h |"},
  };
  return kTunes;
}
// clang-format on

unsigned tuneSeed(const Tune& tune, int tempo, int take) {
  unsigned h = 2166136261u;
  for (const char* c = tune.name; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
  return (h ^ static_cast<unsigned>(tempo)) * 16777619u + static_cast<unsigned>(take);
}

const Tune* findTune(const std::string& name) {
  for (const Tune& t : testTunes())
    if (name == t.name) return &t;
  return nullptr;
}
