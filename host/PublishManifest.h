// The "manifest.json" of a published recording, written twice: first as "publishing" (what is to
// be moved, from where, and what to remove afterwards), so that a publish cut short can be finished
// at the next start, then as the finished manifest. One key per line, so this reader reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PublishManifest {
  bool publishing = false;  // written before the files are moved; false once they are
  std::string audio;        // names in the folder, empty when there is none
  std::string score;
  std::string transcription;
  std::string midi;
  int64_t duration = 0;  // seconds
  std::string key;       // empty: unknown
  std::string timbre;
  std::vector<std::string> files;    // names in the folder
  std::vector<std::string> missing;  // full paths of files that did not get there
  // While publishing: where each of `files` comes from (full paths, in the same order), and the
  // files to remove once they are all moved (the take's journal).
  std::vector<std::string> from;
  std::vector<std::string> afterwards;
};

std::string manifestText(const PublishManifest& manifest);
// Reads what manifestText wrote; false when `text` is not such a manifest (left unread).
bool readManifest(const std::string& text, PublishManifest* manifest);

// JSON string literal of UTF-8 text (quotes, backslashes and control characters escaped).
std::string jsonString(const std::string& text);

}  // namespace host
