// The recorder's take: every sound of a recording as it happened (plucks, harmonics, tremolos,
// glides, damps) with its tick, beside the note list, for the transcription and the MIDI file.
#include <cstdio>

#include "engine/Clock.h"
#include "zither/ZitherScene_iPhone.h"

void ZitherScene_iPhone::beginTake(const std::string& songTitle) {
  recordedTake.clear();
  recordedTake.ticksPerSecond = ticksPerSecond;
  recordedTake.biandiao = biandiao;
  recordedTake.songTitle = songTitle;
  const engine::LocalTime now = engine::localTimeNow();
  char startedAt[32];
  std::snprintf(startedAt, sizeof startedAt, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute);
  recordedTake.startedAt = startedAt;
}

void ZitherScene_iPhone::recordTakeEvent(TakeEvent::Kind kind, int i, int midiNote, float pitch) {
  if (!isRecording || !validXian(i)) return;
  recordedTake.add(kind, currentTick(), i, midiNote, pitch);
}
