// Ordering and quantising the recorded notes (grid, note values, stable sort, chords, pushing back)
// and feeding them to the score writer; every step visits each note a bounded number of times.
#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "recording/MusicScoreManager.h"
#include "recording/NoteValues.h"
#include "recording/RecordFinishedLayer.h"

namespace {

const char* const kTag = "RecordFinishedLayer";

// True when a note among [from, to) is on `stringIndex`. A chord holds each string once, so this
// looks at no more than 21 notes.
bool stringTaken(const std::vector<Note*>& notes, size_t from, size_t to, int stringIndex) {
  for (size_t m = from; m < to; ++m)
    if (notes[m]->stringIndex == stringIndex) return true;
  return false;
}

}  // namespace

void RecordFinishedLayer::sortNotes() {
  if (noteList == nullptr) return;
  std::vector<Note*>& notes = noteList->items();
  for (Note* note : notes) {
    note->startTick -= note->startTick % kGridDivisions;
    note->durationTicks = durTrans(note->durationTicks);
    note->endTick = note->startTick + note->durationTicks;
  }
  // Equal starts keep the order in which they were appended.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Note* a, const Note* b) { return a->startTick < b->startTick; });
  for (const Note* note : notes)
    engine::log(kTag, "note1  =  %d  %d  %d  %d", note->durationTicks, note->startTick, note->endTick,
                note->stringIndex);

  const size_t count = notes.size();
  size_t i = 0;
  while (i < count) {
    Note* leader = notes[i];
    // A tremolo's window is as short as a pluck's, so a melody played over it is not swallowed.
    const int window = leader->startTick + std::min(leader->durationTicks / 2, kChordWindowMax);
    int sum = leader->durationTicks;
    int taken = 1;
    size_t k = i + 1;
    while (k < count) {
      Note* candidate = notes[k];
      if (candidate->startTick > window || candidate->stringIndex == leader->stringIndex ||
          stringTaken(notes, i + 1, k, candidate->stringIndex))
        break;
      candidate->startTick = leader->startTick;  // it keeps its own duration and end
      sum += candidate->durationTicks;
      ++taken;
      engine::log(kTag, "tempnote = %d", candidate->startTick);
      ++k;
    }
    leader->durationTicks = durTrans(sum / taken);
    leader->endTick = leader->startTick + leader->durationTicks;
    engine::log(kTag, "%d  %d    %d  %d", sum, taken, leader->durationTicks, leader->durationTicks);

    // Notes that would sound under the group follow it one after another, in their order. Once
    // pushed they do not overlap, so later groups stop at once on them: each note moves once.
    int end = leader->endTick;
    for (size_t m = k; m < count && notes[m]->startTick < end; ++m) {
      notes[m]->startTick = end;
      notes[m]->endTick = end + notes[m]->durationTicks;
      end = notes[m]->endTick;
    }
    i = k;
  }
}

void RecordFinishedLayer::recordNotes() {
  if (noteList == nullptr) return;
  const std::vector<Note*>& notes = noteList->items();
  MusicScoreManager* score = MusicScoreManager::getInstance();
  std::vector<int> pitches;
  const size_t count = notes.size();
  size_t i = 0;
  while (i < count) {
    const Note* leader = notes[i];
    size_t k = i + 1;
    while (k < count && notes[k]->startTick <= leader->startTick) ++k;

    // Measured from where the writer stands, not from the last note's end: the part of a rest or
    // note below 32 that the writer drops is made up by the next rest, so the score keeps time.
    score->addRest(leader->startTick - score->position());
    if (k - i == 1) {
      score->addNote(leader->midiNote, leader->durationTicks);  // the writer folds it into 12..127
    } else {
      pitches.clear();
      for (size_t m = i; m < k; ++m) pitches.push_back(notes[m]->midiNote);
      score->addMultiNote(pitches.data(), static_cast<int>(pitches.size()), leader->durationTicks);
    }
    i = k;
  }
}
