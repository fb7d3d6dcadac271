// The lesson's notes in songNotes, by index, for the teaching and demonstration steps.
#pragma once

#include "app/AppShared.h"
#include "songs/SongBook.h"

// Note `index` of the lesson, or nullptr past either end or with no song loaded.
inline SongBook* lessonNoteAt(int index) {
  return songNotes != nullptr && index >= 0 && index < static_cast<int>(songNotes->size())
             ? dynamic_cast<SongBook*>(songNotes->at(static_cast<size_t>(index)))
             : nullptr;
}

inline int lessonNoteCount() { return songNotes != nullptr ? static_cast<int>(songNotes->size()) : 0; }
