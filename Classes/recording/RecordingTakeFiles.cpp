// Writing a recording's companion files from its take: the transcription (MusicXML) and the
// performance as a Standard MIDI File, each beside the recorder's score.
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "recording/MidiFileWriter.h"
#include "recording/PlayedNotes.h"
#include "recording/RecordingFiles.h"
#include "recording/ScoreTranscriber.h"
#include "recording/TranscriptionWriter.h"

namespace {
const char* const kTag = "RecordFinishedLayer";

// The transcription's beats from the start of its first bar (the pickup's full bar) for the MIDI file.
MidiTimeMap midiTimeOf(const Transcription& t) {
  const BeatGrid& grid = t.grid;
  const std::vector<double>& beats = grid.beatSeconds;
  const double firstBeat = beats.size() > 1 ? beats[1] - beats[0] : grid.secondsPerBeat;
  MidiTimeMap map;
  for (int j = grid.firstDownbeat - (t.hasPickup() ? grid.beatsPerBar : 0); j < static_cast<int>(beats.size()); ++j)
    map.beatSeconds.push_back(j < 0 ? beats[0] + j * firstBeat : beats[static_cast<size_t>(j)]);
  map.quartersPerBeat = grid.compound ? 1.5 : 1;
  map.beatsPerBar = grid.beatsPerBar;
  map.timeBeats = grid.timeBeats();
  map.timeBeatType = grid.timeBeatType();
  return map;
}
}  // namespace

void saveTakeFiles(const PerformanceTake& take, const std::string& scorePath, const std::string& date) {
  const Transcription transcription = transcribe(take);
  const std::string path = transcriptionPathFor(scorePath);
  const int result = saveTranscription(transcription, path, date);
  if (result != 0)
    engine::logError(kTag, "transcription not written to %s (%d)", path.c_str(), result);
  else
    engine::log(kTag, "transcription = %s (%s = %d, %d/%d%s)", path.c_str(),
                transcription.grid.compound ? "dotted quarter" : "quarter", transcription.grid.tempo(),
                transcription.grid.timeBeats(), transcription.grid.timeBeatType(),
                transcription.hasPickup() ? ", pickup" : "");

  // The MIDI file keeps the real timing; its tempo, beats and bars are the transcription's.
  const std::string midiPath = performanceMidiPathFor(scorePath);
  const std::vector<uint8_t> midi = midiFileBytes(playedNotes(take), midiTimeOf(transcription));
  if (!engine::FileUtils::getInstance()->writeNewFile(midi, midiPath, kRecordingFilePermissions))
    engine::logError(kTag, "MIDI file not written to %s", midiPath.c_str());
  else
    engine::log(kTag, "performance MIDI = %s", midiPath.c_str());
}
