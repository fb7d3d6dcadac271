// Opens a sound file for reading through libsndfile and checks that it holds an audio stream; an MP3
// has its frames walked first. Shared by whole-file decoding and the music stream.
#pragma once

#include <sndfile.h>

#include <cstring>
#include <string>

#include "audio/Mp3Frames.h"

namespace engine {
namespace audio {

// The open file (close it with sf_close), or null with `error` saying why.
inline SNDFILE* openSoundFile(const std::string& fullPath, SF_INFO* info, std::string* error) {
  *info = SF_INFO{};
  // A damaged MP3 never reaches the decoder: it would print its own notes on the terminal ("a
  // one-frame stream? Duh...") and then fail with words about something else.
  std::string problem;
  if (checkMp3Frames(fullPath, &problem) == Mp3Check::Damaged) {
    *error = "the file could not be decoded as MP3 (" + problem + ")";
    return nullptr;
  }
  SNDFILE* file = sf_open(fullPath.c_str(), SFM_READ, info);
  if (!file) {
    // libsndfile blames a format it cannot guess on the file not being regular; the file was found,
    // so say what really failed, and pass on libsndfile's words only when they say something else.
    const char* words = sf_strerror(nullptr);
    const bool misleading = std::strstr(words, "is not a regular file") != nullptr;
    *error = std::string("the file could not be decoded as audio (unknown or damaged format") +
             (misleading ? std::string(")") : std::string("; libsndfile: ") + words + ")");
    return nullptr;
  }
  if (info->channels <= 0 || info->samplerate <= 0) {
    sf_close(file);
    *error = "no audio stream";
    return nullptr;
  }
  return file;
}

}  // namespace audio
}  // namespace engine
