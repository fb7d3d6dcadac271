// The tuner's accuracy benchmark, the program's side: writes the test files (synthetic plucks of every
// string of two keys at seven detunings, clean and at 20 dB SNR, and the app's own plucks as WAV) with
// a list of their true pitches, and reads files with the tuner's tracker, printing a reading per hop
// as aubiopitch does ("seconds hz", 0 for none). aubio-compare.sh runs both tools on the same files.
//   tuner_files generate DIR RESOURCES_SOUND_DIR
//   tuner_files read FILE...
//   tuner_files pluck HZ SECONDS OUT   a pluck every 2.5 s, as a WAV, or raw 16-bit mono at 48 kHz
//                                      when OUT ends in .raw (SDL's disk capture device reads that)
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PluckedTone.h"
#include "tuner/PitchTracker.h"
#include "zither/XianPitch.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr int kRate = 48000;

bool writeWav(const std::string& path, const std::vector<float>& x, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  sf_write_float(file, x.data(), static_cast<sf_count_t>(x.size()));
  sf_close(file);
  return true;
}

bool readMono(const std::string& path, std::vector<float>* mono, int* rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  mono->assign(static_cast<size_t>(info.frames), 0.0f);
  for (size_t f = 0; f < mono->size(); ++f) {
    for (int c = 0; c < info.channels; ++c)
      (*mono)[f] += frames[f * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
    (*mono)[f] /= static_cast<float>(info.channels);
  }
  *rate = info.samplerate;
  return true;
}

int generate(const std::string& dir, const std::string& soundDir) {
  const std::string listPath = dir + "/files.csv";
  FILE* list = std::fopen(listPath.c_str(), "w");
  if (list == nullptr) {
    std::perror(listPath.c_str());
    return 1;
  }
  std::fprintf(list, "file,group,key,string,hz,attack\n");
  const double detunings[] = {-40, -10, -3, 0, 3, 10, 40};
  const char* const groups[2] = {"clean", "snr20"};
  for (int key : {1, 5}) {
    for (int i = 0; i < kXianCount; ++i) {
      const double nominal = 440.0 * std::pow(2.0, (xianPitch[i].midiNote + keyYinOf(key, i) - 69) / 12.0);
      for (double cents : detunings) {
        for (int g = 0; g < 2; ++g) {
          PluckedTone tone;
          tone.hz = detuned(nominal, cents);
          tone.snrDb = g == 1 ? 20 : 0;
          tone.seed = static_cast<uint32_t>(key * 100000 + i * 1000 + static_cast<int>(cents + 100) * 2 + g);
          char name[96];
          std::snprintf(name, sizeof name, "k%d-s%02d-%+03.0f-%s.wav", key, i, cents, groups[g]);
          if (!writeWav(dir + "/" + name, pluckedTone(tone, kRate), kRate)) return 1;
          std::fprintf(list, "%s,%s,%d,%d,%.6f,%.3f\n", name, groups[g], key, i, tone.hz, tone.leadSeconds);
        }
      }
    }
  }
  // The app's own plucks, both timbres, at their strings' pitches in key D (A4 = 440 Hz).
  for (int timbre : {0, 1}) {
    for (int i = 0; i < kXianCount; ++i) {
      std::vector<float> mono;
      int rate = 0;
      const std::string source = pluckFileName(timbre, i);
      if (!readMono(soundDir + "/" + source, &mono, &rate)) return 1;
      const std::string name = source.substr(0, source.size() - 4) + ".wav";
      if (!writeWav(dir + "/" + name, mono, rate)) return 1;
      const double hz = 440.0 * std::pow(2.0, (xianPitch[i].midiNote - 69) / 12.0);
      std::fprintf(list, "%s,sample,1,%d,%.6f,0\n", name.c_str(), i, hz);
    }
  }
  std::fclose(list);
  return 0;
}

int read(int count, char** paths) {
  for (int k = 0; k < count; ++k) {
    std::vector<float> mono;
    int rate = 0;
    if (!readMono(paths[k], &mono, &rate)) return 1;
    std::printf("# %s\n", paths[k]);
    PitchTracker tracker(rate);
    TrackedPitch reading;
    const size_t piece = static_cast<size_t>(rate / 100);  // 10 ms, as a microphone brings it
    for (size_t at = 0; at < mono.size(); at += piece) {
      tracker.push(mono.data() + at, std::min(piece, mono.size() - at));
      while (tracker.next(&reading))
        std::printf("%.6f %.4f\n", static_cast<double>(reading.endSample) / rate, reading.heard ? reading.hz : 0.0);
    }
  }
  return 0;
}

int pluck(double hz, double seconds, const std::string& out) {
  std::vector<float> x(static_cast<size_t>(seconds * kRate), 0.0f);
  for (double at = 0.3; at + 0.5 < seconds; at += 2.5) {
    PluckedTone tone;
    tone.hz = hz;
    tone.leadSeconds = 0;
    tone.seconds = std::min(2.5, seconds - at);
    tone.decaySeconds = 1.5;
    addPluckedTone(x, static_cast<size_t>(at * kRate), tone, kRate);
  }
  x.resize(static_cast<size_t>(seconds * kRate));
  if (out.size() < 4 || out.compare(out.size() - 4, 4, ".raw") != 0) return writeWav(out, x, kRate) ? 0 : 1;
  FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr) {
    std::perror(out.c_str());
    return 1;
  }
  for (float v : x) {
    const int16_t s = static_cast<int16_t>(std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767));
    std::fwrite(&s, sizeof s, 1, file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "pluck") == 0) return pluck(std::atof(argv[2]), std::atof(argv[3]), argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "generate") == 0) return generate(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return read(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: %s generate DIR SOUND_DIR | read FILE... | pluck HZ SECONDS OUT\n", argv[0]);
  return 2;
}
