// Quantising a take: glissando runs become grace notes of their last note, notes within 30 ms are
// chords, each beat takes the subdivision its onsets fit, and each onset goes to its nearest point.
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
  for (size_t c = 0; c < clusters.size(); ++c) {
    const double gap = c + 1 < clusters.size() ? clusters[c + 1].start - clusters[c].start : 1.0;
    onsets.push_back({clusters[c].start, 1 + 0.5 * (clusters[c].notes.size() - 1) + 0.5 * std::min(gap, 2.0)});
  }
  return onsets;
}

// The beat an onset at `beats` is written in: a little before a beat already counts as that beat.
int beatOfOnset(double beats) { return static_cast<int>(std::floor(beats + 0.125)); }

// Per beat, triplets when the onsets in it sit clearly closer to the triplet grid than to sixteenths.
std::vector<bool> chooseSubdivisions(const std::vector<Cluster>& clusters, const BeatGrid& grid) {
  std::vector<double> sixteenthError, tripletError;
  for (const Cluster& c : clusters) {
    const double x = grid.beatOf(c.start);
    const int beat = beatOfOnset(x);
    if (beat < 0) continue;
    if (static_cast<size_t>(beat) >= sixteenthError.size()) {
      sixteenthError.resize(static_cast<size_t>(beat) + 1, 0);
      tripletError.resize(static_cast<size_t>(beat) + 1, 0);
    }
    const double within = x - beat;
    sixteenthError[static_cast<size_t>(beat)] += std::fabs(within - std::round(within * 4) / 4);
    tripletError[static_cast<size_t>(beat)] += std::fabs(within - std::round(within * 3) / 3);
  }
  std::vector<bool> triplet(sixteenthError.size(), false);
  for (size_t b = 0; b < triplet.size(); ++b) triplet[b] = tripletError[b] < 0.5 * sixteenthError[b];
  return triplet;
}

// The division nearest to `beats` on the grid of `beat`, the beat it is written in.
int quantise(double beats, int beat, const Transcription& t) {
  const double within = beats - beat;
  const int steps = t.isTripletBeat(beat) ? 3 : 4;
  return std::max(
      0, beat * kDivisionsPerBeat + static_cast<int>(std::lround(within * steps)) * (kDivisionsPerBeat / steps));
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

// Per staff: merges events that landed on one division and cuts each at the next one's start.
void settleStaff(std::vector<WrittenEvent>& events, std::vector<int>& ends) {
  std::vector<size_t> order(events.size());
  for (size_t n = 0; n < order.size(); ++n) order[n] = n;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return events[a].start < events[b].start; });
  std::vector<WrittenEvent> merged;
  std::vector<int> mergedEnds;
  for (size_t n : order) {
    if (!merged.empty() && merged.back().start == events[n].start) {
      WrittenEvent& into = merged.back();
      for (const WrittenNote& note : events[n].notes) {
        const bool known = std::any_of(into.notes.begin(), into.notes.end(),
                                       [&](const WrittenNote& w) { return w.midiNote == note.midiNote; });
        if (!known) into.notes.push_back(note);
      }
      into.graces.insert(into.graces.end(), events[n].graces.begin(), events[n].graces.end());
      mergedEnds.back() = std::max(mergedEnds.back(), ends[n]);
    } else {
      merged.push_back(events[n]);
      mergedEnds.push_back(ends[n]);
    }
  }
  for (size_t n = 0; n < merged.size(); ++n) {
    const int limit = n + 1 < merged.size() ? merged[n + 1].start : mergedEnds[n];
    merged[n].length = std::min(mergedEnds[n], limit) - merged[n].start;
  }
  events.swap(merged);
  ends.swap(mergedEnds);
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
  t.tripletBeat = chooseSubdivisions(clusters, t.grid);

  std::vector<int> ends[2];
  for (const Cluster& c : clusters) {
    const double x = t.grid.beatOf(c.start);
    const int beat = beatOfOnset(x);
    const int start = quantise(x, beat, t);
    const int shortest = t.isTripletBeat(beat) ? kDivisionsPerBeat / 3 : kDivisionsPerBeat / 4;
    WrittenEvent staff[2];
    int end[2] = {0, 0};
    for (const PlayedNote* played : c.notes) {
      const WrittenNote note = writtenNote(*played);
      const int s = note.midiNote >= kMiddleC ? 0 : 1;
      const double xe = t.grid.beatOf(played->end);
      const int e = std::max(start + shortest, quantise(xe, static_cast<int>(std::floor(xe)), t));
      staff[s].notes.push_back(note);
      end[s] = std::max(end[s], e);
    }
    // A glissando is written before the note it runs into, on that note's staff.
    const int graceStaff = staff[0].notes.empty() ? 1 : 0;
    staff[graceStaff].graces = c.graces;
    for (int s = 0; s < 2; ++s) {
      if (staff[s].notes.empty()) continue;
      staff[s].start = start;
      t.staves[s].push_back(staff[s]);
      ends[s].push_back(end[s]);
    }
  }
  int last = 0;
  for (int s = 0; s < 2; ++s) {
    settleStaff(t.staves[s], ends[s]);
    if (!t.staves[s].empty()) last = std::max(last, t.staves[s].back().start + t.staves[s].back().length);
  }
  t.measureCount = std::max(1, (last + t.measureLength() - 1) / t.measureLength());
  if (t.tripletBeat.size() < static_cast<size_t>(t.measureCount * t.grid.beatsPerBar))
    t.tripletBeat.resize(static_cast<size_t>(t.measureCount * t.grid.beatsPerBar), false);
  return t;
}
