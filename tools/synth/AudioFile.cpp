// libsndfile wrapper for the synthesizer's output and the analysis tools' input.
// MP3 quality is fixed (VBR, near-transparent) so every file of the bank sounds alike.
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>

namespace synth {

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::string writeAudio(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  bool mp3 = endsWith(path, ".mp3");
  info.format = mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return std::string("cannot open for writing: ") + sf_strerror(nullptr);
  if (mp3) {
    int mode = SF_BITRATE_MODE_VARIABLE;
    sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = 0.35;  // 0 best quality .. 1 smallest file
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
  std::vector<float> clipped(samples.size());
  std::transform(samples.begin(), samples.end(), clipped.begin(), [](float v) { return std::clamp(v, -1.0f, 1.0f); });
  sf_count_t written = sf_write_float(f, clipped.data(), (sf_count_t)clipped.size());
  std::string err;
  if (written != (sf_count_t)clipped.size()) err = std::string("short write: ") + sf_strerror(f);
  if (sf_close(f) != 0 && err.empty()) err = "error while closing the file";
  return err;
}

bool readAudio(const std::string& path, Audio& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    error = std::string("cannot open: ") + sf_strerror(nullptr);
    return false;
  }
  std::vector<float> interleaved;
  std::vector<float> block(4096 * std::max(1, info.channels));
  sf_count_t got;
  while ((got = sf_readf_float(f, block.data(), 4096)) > 0)
    interleaved.insert(interleaved.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(f);
  out.sampleRate = info.samplerate;
  out.samples.clear();
  for (size_t i = 0; i < interleaved.size(); i += info.channels) out.samples.push_back(interleaved[i]);
  if (out.samples.empty()) {
    error = "no audio frames";
    return false;
  }
  return true;
}

}  // namespace synth
