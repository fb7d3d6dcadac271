// A recovered take handed over as the recorder would have at its stop: the notes it appends (a
// pluck or harmonic of fixed length, a tremolo from its start to its end) made again from the events.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "recording/MusicScoreManager.h"
#include "recording/RecordFinishedLayer.h"
#include "recording/TakeJournal.h"

namespace {

const char* const kTag = "TakeJournal";
constexpr int kPluckTicks = 100;  // as the recorder writes every pluck
constexpr int kLevel = 255;
constexpr int kXianCount = 21;

}  // namespace

void handOverRecoveredTake(RecoveredTake* recovered, float seconds) {
  PerformanceTake& take = recovered->take;
  int endTick = static_cast<int>(std::lround(seconds * take.ticksPerSecond));
  for (const TakeEvent& e : take.events) endTick = std::max(endTick, e.tick);
  if (!recovered->finished || take.endTick < endTick) take.endTick = endTick;

  NoteList notes;
  int tremoloStart[kXianCount] = {};
  int tremoloNote[kXianCount] = {};
  bool sounding[kXianCount] = {};
  const auto endTremolo = [&](int xian, int tick) {
    const int s = tremoloStart[xian];
    notes.pushBack(
        Note::create(s, tick - s, tick, xian, kLevel, tremoloNote[xian] ? tremoloNote[xian] : sampleMidiNote(xian)));
    tremoloStart[xian] = 0;
    sounding[xian] = false;
  };
  const size_t recorded = take.events.size();
  for (size_t k = 0; k < recorded; ++k) {
    const TakeEvent e = take.events[k];
    switch (e.kind) {
      case TakeEvent::Pluck:
      case TakeEvent::Harmonic:
        notes.pushBack(Note::create(e.tick, kPluckTicks, e.tick + kPluckTicks, e.xian, kLevel, e.midiNote));
        break;
      case TakeEvent::TremoloStart:
        tremoloStart[e.xian] = e.tick;
        tremoloNote[e.xian] = e.midiNote;
        sounding[e.xian] = true;
        break;
      case TakeEvent::TremoloEnd:
        endTremolo(e.xian, e.tick);
        break;
      default:
        break;
    }
  }
  // A stop ends what still sounds, and keeps it.
  for (int xian = 0; xian < kXianCount; ++xian) {
    if (!sounding[xian]) continue;
    endTremolo(xian, take.endTick);
    take.add(TakeEvent::TremoloEnd, take.endTick, xian);
  }
  engine::log(kTag, "a recovered take of %.1f s: %zu events, %zu notes", static_cast<double>(seconds),
              take.events.size(), notes.size());
  MusicScoreManager::getInstance()->createScore(recovered->tempo, recovered->timeSig);
  RecordFinishedLayer::create(seconds, &notes, &take);
}
