// Turns the recorder's events into sounded notes: onsets, ends (ring, damp, next sound of the same
// string, tremolo stop, end of recording) and glides, each given to the note its string was sounding.
#include "recording/PlayedNotes.h"

#include <algorithm>

#include "app/AppShared.h"

std::vector<PlayedNote> playedNotes(const PerformanceTake& take) {
  std::vector<PlayedNote> notes;
  int sounding[kXianCount];  // per string, index of the note it sounds, -1 for none
  std::fill(std::begin(sounding), std::end(sounding), -1);
  const double recordingEnd = take.seconds(take.endTick);
  auto stopString = [&](int xian, double at) {
    const int n = sounding[xian];
    if (n < 0) return;
    notes[n].end = std::min(notes[n].end, std::max(at, notes[n].start));
    sounding[xian] = -1;
  };
  for (const TakeEvent& e : take.events) {
    if (!validXian(e.xian)) continue;
    const double at = take.seconds(e.tick);
    switch (e.kind) {
      case TakeEvent::Pluck:
      case TakeEvent::Harmonic:
      case TakeEvent::TremoloStart: {
        stopString(e.xian, at);  // a string sounds one note at a time
        PlayedNote note;
        note.start = at;
        note.xian = e.xian;
        note.midiNote = e.midiNote;
        note.harmonic = e.kind == TakeEvent::Harmonic;
        note.tremolo = e.kind == TakeEvent::TremoloStart;
        note.end = note.tremolo ? recordingEnd : at + kPluckRingSeconds;
        sounding[e.xian] = static_cast<int>(notes.size());
        notes.push_back(note);
        break;
      }
      case TakeEvent::TremoloEnd:
        if (sounding[e.xian] >= 0 && notes[sounding[e.xian]].tremolo) {
          notes[sounding[e.xian]].end = std::max(at, notes[sounding[e.xian]].start);
          sounding[e.xian] = -1;
        }
        break;
      case TakeEvent::Damp:
        stopString(e.xian, at);
        break;
      case TakeEvent::Glide:
        if (sounding[e.xian] >= 0 && at < notes[sounding[e.xian]].end)
          notes[sounding[e.xian]].glides.push_back({at, e.pitch});
        break;
    }
  }
  for (PlayedNote& note : notes) note.end = std::min(note.end, std::max(recordingEnd, note.start));
  std::stable_sort(notes.begin(), notes.end(),
                   [](const PlayedNote& a, const PlayedNote& b) { return a.start < b.start; });
  return notes;
}
