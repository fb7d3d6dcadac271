// The desktop's publishing step: a finished recording's audio and score are moved into a new
// folder "recordings/<date-time>/" of the writable directory, beside a small JSON manifest.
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
  std::vector<std::string> missing;  // paths that did not exist or could not be moved, as given
};

// The folder recordings are published into: writableRoot + "recordings/" (ending in '/').
std::string recordingsFolderOf(const std::string& writableRoot);

// Moves what exists of `audioPath` and `scorePath` into writableRoot + "recordings/<date-time>/"
// (made unique with "-2", "-3" ... when taken) and writes "manifest.json" there. Only the file
// names of the given paths are used inside the folder, the score's with ".musicxml" added (unless it
// has it already); a path outside `writableRoot` counts as
// missing (a relative one is taken from it). When neither file exists no folder is made.
PublishResult publishRecording(const std::string& writableRoot, const std::string& audioPath,
                               const std::string& scorePath, int64_t seconds, const PublishInfo& info,
                               std::time_t now);

// The toast that tells the user where the recording went, or what was missing.
std::string describePublish(const PublishResult& result);

// JSON string literal of UTF-8 text (quotes, backslashes and control characters escaped).
std::string jsonString(const std::string& text);

}  // namespace desktop
