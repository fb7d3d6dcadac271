// The local host's publishing step: a finished recording's audio, score, transcription and MIDI file
// are moved into a new folder "recordings/<date-time>/" of the writable directory, beside a manifest;
// resumably: a publish cut short (the program killed, a hung disk at quit) is finished at the next start.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "PublishManifest.h"

namespace host {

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
// neither the audio nor the score exists no folder is made. Files are taken only when they are
// regular files (a link is no recording). The folder is made 0700; its manifest says "publishing",
// with where each file comes from, before anything is moved (see mendUnfinishedPublishes).
// `afterwards` are removed once the publish is done (the take's journal it was made from).
PublishResult publishRecording(const std::string& writableRoot, const std::string& audioPath,
                               const std::string& scorePath, int64_t seconds, const PublishInfo& info, std::time_t now,
                               const std::vector<std::string>& afterwards = {});

// What one start did to a publish it found cut short.
struct MendedPublish {
  std::string folder;              // full path ending with '/'
  std::vector<std::string> moved;  // names now in the folder (moved before or now)
  std::vector<std::string> missing;
  bool rolledBack = false;  // nothing could be published: the folder was removed
};

// Finishes every publish in writableRoot + "recordings/" whose manifest still says "publishing":
// the files still at their old place are moved in (a copy across file systems that was cut short
// is made again; a whole copy whose original was not yet removed loses the original), the manifest
// `afterwards` are removed and the manifest is written finished; a folder left with nothing in it is removed. Also
// removes an empty folder (a publish killed before its manifest) and the temporary file of a
// manifest write cut short. Each mend is logged. Call once at start, before any recording.
std::vector<MendedPublish> mendUnfinishedPublishes(const std::string& writableRoot);

// Recordings an earlier build left unpublished, adopted whole: a score stranded in the data folder
// ("MyNotation<date-time>", with its transcription and MIDI file) is moved into the folder that holds
// one of them, or the folder without a manifest whose sound was published moments after the score
// was saved, or a new folder named by the score's time; a folder of recordings/ without a manifest
// gets one listing what it holds. Nothing is deleted; a file that cannot be moved stays (logged).
// Scores a take journal names are left to its hand-over. Call at start, after the mending and the
// hand-over of a killed take. The folders that files were moved into, with their names there.
struct AdoptedRecording {
  std::string folder;  // full path ending with '/'
  std::vector<std::string> names;
};
std::vector<AdoptedRecording> adoptStrandedRecordings(const std::string& writableRoot);

// Test seam: `beforeStep` is called before each step of a publish or of its mending with the
// step's name ("recordings", "folder", "manifest publishing", "move <name>", "copy <name>" (whole
// in "<name>.part"), "copied <name>" (renamed, the original not yet removed),
// "afterwards", "manifest"), so that a test can end the process there. With
// `renameCrossesFileSystems` every move is taken as one to another file system (copy and delete).
struct PublishSeams {
  void (*beforeStep)(const std::string& step) = nullptr;
  bool renameCrossesFileSystems = false;
};
void setPublishSeams(const PublishSeams& seams);

// The toast that tells the user where the recording went, or what was missing.
std::string describePublish(const PublishResult& result);

}  // namespace host
