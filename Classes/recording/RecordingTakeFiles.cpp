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
}

void saveTakeFiles(const PerformanceTake& take, const std::string& scorePath, const std::string& date) {
  const Transcription transcription = transcribe(take);
  const std::string path = transcriptionPathFor(scorePath);
  const int result = saveTranscription(transcription, path, date);
  if (result != 0)
    engine::logError(kTag, "transcription not written to %s (%d)", path.c_str(), result);
  else
    engine::log(kTag, "transcription = %s (quarter = %d, %d/4)", path.c_str(), transcription.grid.tempo(),
                transcription.grid.beatsPerBar);

  // The MIDI file keeps the real timing; only the tempo and meter come from the transcription.
  const std::string midiPath = performanceMidiPathFor(scorePath);
  const std::vector<uint8_t> midi =
      midiFileBytes(playedNotes(take), transcription.grid.secondsPerBeat, transcription.grid.beatsPerBar);
  if (!engine::FileUtils::getInstance()->writeNewFile(midi, midiPath, kRecordingFilePermissions))
    engine::logError(kTag, "MIDI file not written to %s", midiPath.c_str());
  else
    engine::log(kTag, "performance MIDI = %s", midiPath.c_str());
}
