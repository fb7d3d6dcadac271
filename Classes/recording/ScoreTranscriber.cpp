// Quantising a take: glissando runs become grace notes of their last note, notes within 30 ms are
// chords, each beat takes the subdivision its onsets fit, each onset goes to its nearest point and
// no two onsets share one; then staves, note lengths and rests, and the tempo changes.
#include "recording/ScoreTranscriber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recording/PlayedNotes.h"

namespace {

struct Cluster {
  double start = 0;
  std::vector<const PlayedNote*> notes;
  std::vector<int> graces;
};

// Marks the notes of glissando runs, but their last, as graces; returns per note the graces it ends.
std::vector<std::vector<int>> findGlissandi(const std::vector<PlayedNote>& notes, std::vector<bool>& isGrace) {
  std::vector<std::vector<int>> gracesOf(notes.size());
  isGrace.assign(notes.size(), false);
  auto joins = [&](size_t a, size_t b, int direction) {
    const PlayedNote &x = notes[a], &y = notes[b];
    return !x.tremolo && !y.tremolo && y.xian - x.xian == direction && y.start - x.start < kGlissandoGapSeconds;
  };
  size_t i = 0;
  while (i + 1 < notes.size()) {
    const int direction = notes[i + 1].xian - notes[i].xian;
    size_t last = i;
    if (direction == 1 || direction == -1) {
      while (last + 1 < notes.size() && joins(last, last + 1, direction)) ++last;
    }
    // Three strings or more, and not all struck at once (that is a chord).
    if (last >= i + 2 && notes[last].start > notes[i].start) {
      for (size_t g = i; g < last; ++g) {
        isGrace[g] = true;
        gracesOf[last].push_back(notes[g].midiNote);
      }
      i = last + 1;
    } else {
      ++i;
    }
  }
  return gracesOf;
}

std::vector<Cluster> clusterChords(const std::vector<PlayedNote>& notes) {
  std::vector<bool> isGrace;
  const std::vector<std::vector<int>> gracesOf = findGlissandi(notes, isGrace);
  std::vector<Cluster> clusters;
  for (size_t n = 0; n < notes.size(); ++n) {
    if (isGrace[n]) continue;
    if (clusters.empty() || notes[n].start - clusters.back().start > kChordSeconds) {
      clusters.emplace_back();
      clusters.back().start = notes[n].start;
    }
    clusters.back().notes.push_back(&notes[n]);
    clusters.back().graces.insert(clusters.back().graces.end(), gracesOf[n].begin(), gracesOf[n].end());
  }
  return clusters;
}

std::vector<BeatOnset> beatOnsets(const std::vector<Cluster>& clusters) {
  std::vector<BeatOnset> onsets;
  for (const Cluster& c : clusters) {
    int top = 0;
    for (const PlayedNote* n : c.notes) top = std::max(top, n->midiNote);
    onsets.push_back({c.start, 1 + 0.5 * (c.notes.size() - 1), top});
  }
  return onsets;
}

// Onset quantisation against the beats as played. Positions count from the beat `originBeat`.
class Quantiser {
 public:
  Quantiser(const Transcription& t, int originBeat) : t_(t), originBeat_(originBeat) {}

  // The beat (from the origin) an onset is written in: a little before a beat already counts as it.
  int beatOf(double seconds) const {
    return static_cast<int>(std::floor(t_.grid.beatOf(seconds) + (t_.grid.compound ? 1.0 / 12 : 0.125))) - originBeat_;
  }
  double within(double seconds, int beat) const { return t_.grid.beatOf(seconds) - (beat + originBeat_); }
  int steps(int beat) const { return t_.grid.compound ? 6 : t_.isTripletBeat(beat) ? 3 : 4; }
  // The division nearest to the time on its beat's grid.
  int at(double seconds) const {
    const int beat = beatOf(seconds);
    const int n = steps(beat);
    return std::max(
        0, beat * t_.beatLength() + static_cast<int>(std::lround(within(seconds, beat) * n)) * (t_.beatLength() / n));
  }
  // The grid step at a position: a triplet eighth or a sixteenth.
  int stepAt(int position) const { return t_.isTripletBeat(position / t_.beatLength()) ? 4 : 3; }

 private:
  const Transcription& t_;
  int originBeat_;
};

// Distance of a place in the beat from a grid of `steps` per beat drawn out by `stretch`.
double gridError(double within, int steps, double stretch) {
  return std::fabs(within - stretch * std::round(within / stretch * steps) / steps);
}

// Per beat, triplets when the onsets in it sit clearly closer to the triplet grid than to sixteenths,
// each grid allowed to be drawn out or in a little (a beat of a ritardando is longer than the beats
// around it say), and clearly off the plain sixteenths (a sixteenth of the beat on average); quarter
// beats only: a dotted-quarter beat is already in three.
std::vector<bool> chooseSubdivisions(const std::vector<Cluster>& clusters, const Quantiser& q, bool compound) {
  std::vector<std::vector<double>> places;
  for (const Cluster& c : clusters) {
    const int beat = q.beatOf(c.start);
    if (beat < 0 || compound) continue;
    if (static_cast<size_t>(beat) >= places.size()) places.resize(static_cast<size_t>(beat) + 1);
    places[static_cast<size_t>(beat)].push_back(q.within(c.start, beat));
  }
  std::vector<bool> triplet(places.size(), false), lone(places.size(), false);
  bool clearTriplets = false;  // a beat of two onsets or more off the beat on the triplet grid
  for (size_t b = 0; b < places.size(); ++b) {
    double sixteenths = 1e9, triplets = 1e9, offBeat = 0, plain = 0;
    for (double within : places[b]) {
      offBeat += std::fabs(within) > 0.125 ? 1 : 0;
      plain += gridError(within, 4, 1);
    }
    // One onset off the beat cannot tell a drawn-out beat from a triplet: only the plain grids.
    const double widest = offBeat >= 2 ? 0.15 : 0;
    for (double stretch = 1 - widest; stretch < 1 + widest + 1e-9; stretch += 0.05) {
      double s = 0, t = 0;
      for (double within : places[b]) {
        s += gridError(within, 4, stretch);
        t += gridError(within, 3, stretch);
      }
      sixteenths = std::min(sixteenths, s);
      triplets = std::min(triplets, t);
    }
    triplet[b] = offBeat > 0 && triplets < 0.5 * sixteenths && plain >= 0.06 * offBeat;
    lone[b] = offBeat < 2;
    clearTriplets = clearTriplets || (triplet[b] && !lone[b]);
  }
  // A lone onset off the beat is far more often a dotted rhythm played unevenly than a triplet,
  // unless the take has triplets elsewhere.
  if (!clearTriplets)
    for (size_t b = 0; b < places.size(); ++b) triplet[b] = triplet[b] && !lone[b];
  return triplet;
}

WrittenNote writtenNote(const PlayedNote& played) {
  WrittenNote note;
  note.midiNote = played.midiNote;
  note.harmonic = played.harmonic;
  note.tremolo = played.tremolo;
  // A bend is made while the note sounds; a glide in the second half of it (a press for the next
  // note, made while this one still rings) is left to the MIDI file.
  float highest = static_cast<float>(played.midiNote);
  const double bendBefore = played.start + 0.5 * (played.end - played.start);
  for (const PlayedNote::Glide& glide : played.glides)
    if (glide.at < bendBefore) highest = std::max(highest, glide.pitch);
  if (highest >= played.midiNote + 0.5f) {  // a bend up: written as the note it reached
    note.slideFrom = played.midiNote;
    note.midiNote = static_cast<int>(std::lround(highest));
  }
  return note;
}

// A bass under the tune: a chord whose lowest note, below middle C, lies a fifth or more under its top.
bool bassUnder(int pitch, int top) { return pitch < kMiddleC && top - pitch >= 7; }

// Two staves only where a bass sounds under the tune in a tenth of the onsets (twice at least).
bool needsGrandStaff(const std::vector<Cluster>& clusters) {
  size_t withBass = 0;
  for (const Cluster& c : clusters) {
    if (c.notes.size() < 2) continue;
    int top = 0, low = 127;
    for (const PlayedNote* n : c.notes) {
      top = std::max(top, n->midiNote);
      low = std::min(low, n->midiNote);
    }
    if (bassUnder(low, top)) ++withBass;
  }
  return withBass >= 2 && withBass * 10 >= clusters.size();
}

// Where the sound of an event ends, in divisions, and whether it rang out by itself (a pluck left
// to ring) rather than being stopped (a damp, the tremolo's end, the end of the recording).
struct SoundEnd {
  int at = 0;
  bool rangOut = true;
};

// How long a note is written that starts at `start` with `gap` divisions to the next onset, as a
// plucked melody is written: held to the next onset within the bar (an off-beat note at most one
// beat past the next beat, a syncopation); else to the next beat (off the beat) or the barline (on
// a beat), the rest of the gap a rest.
int heldLength(const Transcription& t, int start, int gap) {
  const int beat = t.beatLength(), bar = t.measureLength();
  const int barEnd = (start / bar + 1) * bar, beatEnd = (start / beat + 1) * beat;
  const bool onBeat = start % beat == 0;
  if (start + gap <= barEnd) return onBeat || start + gap <= beatEnd + beat ? gap : beatEnd - start;
  return (onBeat ? barEnd : beatEnd) - start;
}

// Lengths of one staff's events (sorted, starts strictly increasing): to the next onset as a
// musician holds it, never past where the sound was stopped.
void settleLengths(const Transcription& t, std::vector<WrittenEvent>& events, const std::vector<SoundEnd>& ends,
                   int shortest) {
  const int beat = t.beatLength();
  for (size_t n = 0; n < events.size(); ++n) {
    const int start = events[n].start;
    const bool last = n + 1 == events.size();
    const int next = last ? 0 : events[n + 1].start;
    const SoundEnd& end = ends[n];
    int length;
    if (!end.rangOut && (last || end.at < next)) {
      length = end.at - start;  // stopped before the next onset: the rest begins where it stopped
    } else {
      // A plucked note left to ring is written held as the rhythm makes it, however soon its sound
      // faded: the fade is the instrument's, not a rest the player made. The closing note rings to
      // its barline, as a piece's last note is written.
      const int bar = t.measureLength(), barEnd = (start / bar + 1) * bar;
      const int faded = (end.at + beat - 1) / beat * beat;
      length = heldLength(t, start, (last ? (end.rangOut ? barEnd : faded) : next) - start);
    }
    if (!last) length = std::min(length, next - start);
    events[n].length = std::max(length, std::min(shortest, last ? shortest : next - start));
  }
}

// Metronome and words over the measures where the tempo moves off the main one by more than 7 %
// for good (a "rit." or "accel." where it starts, the tempo reached where it settles or the piece
// ends, an "a tempo" where it comes back).
std::vector<TempoMark> tempoMarks(const Transcription& t, int originBeat, int lastMeasure) {
  std::vector<TempoMark> marks;
  const double main = 60.0 / t.grid.secondsPerBeat;
  const int perBar = t.grid.beatsPerBar;
  auto ratio = [&](int m) { return t.grid.tempoAt(originBeat + m * perBar, perBar) / main; };
  int state = 0;  // 0 in tempo, -1 slower, +1 faster
  for (int m = t.hasPickup() ? 1 : 0; m <= lastMeasure; ++m) {
    const double r = ratio(m);
    const bool lastOne = m == lastMeasure;
    const double nextR = lastOne ? r : ratio(m + 1);
    if (state == 0) {
      const int off = r < 0.93 && nextR < 0.93 ? -1 : r > 1.07 && nextR > 1.07 ? 1 : 0;
      if (off != 0) {
        marks.push_back({m, off < 0 ? "rit." : "accel.", 0});
        state = off;
      }
    } else if (std::fabs(r - 1) < 0.04) {
      marks.push_back({m, "a tempo", static_cast<int>(std::lround(main))});
      state = 0;
    }
    if (state != 0 && (lastOne || std::fabs(nextR - 1) < 0.04)) {
      const int reached = static_cast<int>(std::lround(r * main));
      if (marks.back().measure == m)
        marks.back().perMinute = reached;
      else
        marks.push_back({m, nullptr, reached});
    }
  }
  return marks;
}

}  // namespace

int keyFifths(int biandiao) {
  static const int kFifths[7] = {2, 1, 0, -1, -2, 3, 4};  // D G C F Bb A E
  return biandiao >= 1 && biandiao <= 7 ? kFifths[biandiao - 1] : 0;
}

Transcription transcribe(const PerformanceTake& take) {
  Transcription t;
  t.fifths = keyFifths(take.biandiao);
  t.title = !take.songTitle.empty() ? take.songTitle : "录音 " + take.startedAt;
  const std::vector<PlayedNote> notes = playedNotes(take);
  const std::vector<Cluster> clusters = clusterChords(notes);
  t.grid = estimateBeatGrid(beatOnsets(clusters));
  const int bar = t.measureLength(), perBar = t.grid.beatsPerBar;

  // Positions first count from the bar before bar 1, so a pickup lies at or after 0.
  int originBeat = t.grid.firstDownbeat - perBar;
  std::vector<int> starts;
  {
    const Quantiser plain(t, originBeat);
    t.tripletBeat = chooseSubdivisions(clusters, plain, t.grid.compound);
    const Quantiser q(t, originBeat);
    for (const Cluster& c : clusters) {
      int at = q.at(c.start);
      if (!starts.empty() && at <= starts.back()) at = starts.back() + q.stepAt(starts.back());  // never a chord
      starts.push_back(at);
    }
  }
  if (starts.empty() || starts.front() >= bar) {  // no pickup: count from bar 1
    for (int& s : starts) s -= bar;
    originBeat += perBar;
    t.tripletBeat.erase(t.tripletBeat.begin(),
                        t.tripletBeat.begin() + std::min<long>(perBar, static_cast<long>(t.tripletBeat.size())));
  } else {
    t.scoreStart = starts.front();
  }
  const Quantiser q(t, originBeat);

  t.staffCount = needsGrandStaff(clusters) ? 2 : 1;
  std::vector<SoundEnd> ends[2];
  int lastTreble = 0, lastBass = 0;  // the staves' last pitches, for single notes of a grand staff
  std::vector<int> pitches;
  for (size_t c = 0; c < clusters.size(); ++c) {
    WrittenEvent staff[2];
    SoundEnd end[2];
    int top = 0;
    for (const PlayedNote* played : clusters[c].notes) top = std::max(top, played->midiNote);
    for (const PlayedNote* played : clusters[c].notes) {
      const WrittenNote note = writtenNote(*played);
      int s = 0;
      if (t.staffCount == 2) {
        const int p = played->midiNote;
        const bool single = clusters[c].notes.size() == 1;
        const bool nearerBass = lastBass != 0 && std::abs(p - lastBass) < std::abs(p - lastTreble);
        s = single ? (p < kMiddleC - 5 || (p < kMiddleC && nearerBass)) : bassUnder(p, top);
      }
      staff[s].notes.push_back(note);
      pitches.push_back(note.midiNote);
      const bool rangOut = !played->tremolo && std::fabs(played->end - played->start - kPluckRingSeconds) < 1e-6;
      const int e = std::max(starts[c] + 1, q.at(played->end));
      if (staff[s].notes.size() == 1 || e > end[s].at) end[s] = SoundEnd{std::max(end[s].at, e), rangOut};
    }
    // A glissando is written before the note it runs into, on that note's staff.
    staff[staff[0].notes.empty() ? 1 : 0].graces = clusters[c].graces;
    for (int s = 0; s < 2; ++s) {
      if (staff[s].notes.empty()) continue;
      staff[s].start = starts[c];
      (s == 0 ? lastTreble : lastBass) = staff[s].notes.back().midiNote;
      t.staves[s].push_back(staff[s]);
      ends[s].push_back(end[s]);
    }
  }
  if (t.staffCount == 1 && !pitches.empty()) {
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<long>(pitches.size() / 2), pitches.end());
    t.bassClef = pitches[pitches.size() / 2] < kMiddleC - 5;
  }

  int last = 0;
  for (int s = 0; s < 2; ++s) {
    settleLengths(t, t.staves[s], ends[s], 3);
    if (!t.staves[s].empty()) last = std::max(last, t.staves[s].back().start + t.staves[s].back().length);
  }
  t.measureCount = std::max(1, (last + bar - 1) / bar);
  const int lastOnsetMeasure = starts.empty() ? 0 : starts.back() / bar;
  t.tempoMarks = tempoMarks(t, originBeat, lastOnsetMeasure);
  if (t.tripletBeat.size() < static_cast<size_t>(t.measureCount * perBar))
    t.tripletBeat.resize(static_cast<size_t>(t.measureCount * perBar), false);
  return t;
}
