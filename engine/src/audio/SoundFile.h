// Opens a sound file for reading through libsndfile and checks that it holds an audio stream.
// Shared by whole-file decoding and the music stream.
#pragma once

#include <sndfile.h>

#include <string>

namespace engine {
namespace audio {

// The open file (close it with sf_close), or null with `error` saying why.
inline SNDFILE* openSoundFile(const std::string& fullPath, SF_INFO* info, std::string* error) {
  *info = SF_INFO{};
  SNDFILE* file = sf_open(fullPath.c_str(), SFM_READ, info);
  if (!file) {
    // libsndfile blames a format it cannot guess on the file not being regular; the file was found,
    // so say what really failed.
    *error = std::string("the file could not be decoded as audio (unknown or damaged format; libsndfile: ") +
             sf_strerror(nullptr) + ")";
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
