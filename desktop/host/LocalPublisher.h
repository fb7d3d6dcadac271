// The desktop's publishing step: a finished recording's audio, score, transcription and MIDI file
// are moved into a new folder "recordings/<date-time>/" of the writable directory, beside a manifest.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// Facts about the recording the host cannot see in the files; empty text means unknown.
struct PublishInfo {
  std::string key;     // e.g. "D"
  std::string timbre;  // e.g. "zheng_forte"
};
// Set by the app; called at each publish.
using PublishInfoProvider = std::function<PublishInfo()>;

struct PublishResult {
  std::string folder;                // full path ending with '/'; empty when nothing was published
  std::vector<std::string> moved;    // file names now in the folder
  std::vector<std::string> missing;  // paths that did not exist, as given
  // Files that could not be moved, still in their folder under names no later recording takes
  // (the score with its extension): their full paths.
  std::vector<std::string> kept;
  std::string why;            // what stopped a file or the folder, when one was kept
  std::string transcription;  // names in the folder of the score's transcription and MIDI file,
  std::string midi;           // empty when the recording left none
};

// The folder recordings are published into: writableRoot + "recordings/" (ending in '/').
std::string recordingsFolderOf(const std::string& writableRoot);

// Moves what exists of `audioPath` and `scorePath` into writableRoot + "recordings/<date-time>/"
// (made unique with "-2", "-3" ... when taken) and writes "manifest.json" there. A file that cannot
// be moved stays where it is, renamed so that nothing overwrites it (see PublishResult::kept). Only the file
// names of the given paths are used inside the folder, the score's with ".musicxml" added (unless it
// has it already); a path outside `writableRoot` counts as
// missing (a relative one is taken from it), an empty one names no file. The transcription and MIDI
// file the hand-over leaves beside the score (RecordingFiles.h) go along under their own names. When
// neither the audio nor the score exists no folder is made.
PublishResult publishRecording(const std::string& writableRoot, const std::string& audioPath,
                               const std::string& scorePath, int64_t seconds, const PublishInfo& info, std::time_t now);

// The toast that tells the user where the recording went, or what was missing.
std::string describePublish(const PublishResult& result);

// JSON string literal of UTF-8 text (quotes, backslashes and control characters escaped).
std::string jsonString(const std::string& text);

}  // namespace desktop
