// Walks the frame headers of an MPEG audio (MP3) file from its tags to its end, so that a file cut
// short or damaged is named with what is wrong before the decoder sees it (and prints its own noise).
#pragma once

#include <string>

namespace engine {
namespace audio {

enum class Mp3Check {
  NotMp3,   // neither an ID3 tag nor an MPEG audio frame at its start: another format
  Whole,    // every frame is there, up to the end or a closing tag
  Damaged,  // `problem` says where and how
};

// Reads only the tags and the four-byte frame headers. Free-format streams (no bitrate in their
// headers) cannot be walked and count as Whole.
Mp3Check checkMp3Frames(const std::string& fullPath, std::string* problem);

}  // namespace audio
}  // namespace engine
