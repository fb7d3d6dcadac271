// soundmeasure: prints how recorded plucks and tremolo loops sound in numbers (decay shape, partial decays,
// inharmonicity, brightness, pick, glide, body peaks; stroke timing, levels and likeness).
//   soundmeasure plucks [--split <seconds>] <file>...   (--split: each file holds notes that many seconds apart)
//   soundmeasure tremolo <file>...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "PluckAnalysis.h"
#include "TremoloAnalysis.h"

using namespace synth;

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: soundmeasure plucks [--split <seconds>] <file>...\n"
               "       soundmeasure tremolo <file>...\n");
  return 2;
}

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Calls `measure` on each file that reads; returns 2 when one did not, else the worst code `measure` gave.
template <typename F>
int eachFile(const std::vector<std::string>& files, F measure) {
  int rc = 0;
  for (const auto& file : files) {
    Audio audio;
    std::string error;
    if (!readAudio(file, audio, error)) {
      std::fprintf(stderr, "soundmeasure: %s: %s\n", file.c_str(), error.c_str());
      rc = 2;
      continue;
    }
    rc = std::max(rc, measure(file, audio));
  }
  return rc;
}

void printPeaks(const char* what, const BodyPeaks& peaks) {
  std::printf("%s: %zu body peaks (1/12-octave bands of partials 2 dB over their neighbours) at", what,
              peaks.hz.size());
  for (size_t i = 0; i < peaks.hz.size(); ++i) std::printf(" %.0f (%.1f)", peaks.hz[i], peaks.prominenceDb[i]);
  std::printf(" Hz (dB)\n");
}

int plucks(const std::vector<std::string>& files, double split) {
  std::printf("%-24s %8s %6s %6s %6s %8s %3s %6s %6s %6s %6s %6s %5s\n", "note", "f0_Hz", "resid", "T60_1", "T60_3",
              "B", "nB", "cen0", "cen500", "pick", "burst", "glide", "peaks");
  std::vector<PartialLevel> pooled;
  int rc = eachFile(files, [&](const std::string& file, const Audio& audio) {
    int result = 0;
    size_t step = split > 0 ? (size_t)(split * audio.sampleRate) : audio.samples.size();
    for (size_t at = 0, k = 0; at + 3 * (size_t)audio.sampleRate <= audio.samples.size(); at += step, ++k) {
      std::vector<float> note(audio.samples.begin() + at,
                              audio.samples.begin() + std::min(audio.samples.size(), at + step));
      std::string name = baseName(file) + (split > 0 ? "#" + std::to_string(k + 1) : "");
      PluckMetrics m = measurePluck(note, audio.sampleRate);
      if (!m.found) {
        std::fprintf(stderr, "soundmeasure: %s: no clear fundamental\n", name.c_str());
        result = 1;
        continue;
      }
      std::vector<PartialLevel> levels = partialLevels(note, audio.sampleRate, m.f0, m.inharmonicity);
      pooled.insert(pooled.end(), levels.begin(), levels.end());
      BodyPeaks own = notePeaks(levels);
      std::printf("%-24s %8.2f %6.2f %6.2f %6.2f %8.1e %3d %6.0f %6.0f %6.1f %6.1f %+6.1f %5zu\n", name.c_str(), m.f0,
                  m.fitResidualDb, m.t60Fundamental, m.t60Third, m.inharmonicity, m.partialsFitted, m.centroidAttack,
                  m.centroidLate, m.pickDb, m.pickBurstDb, m.glideCents, own.hz.size());
    }
    return result;
  });
  if (!pooled.empty()) printPeaks("all notes", pooledPeaks(pooled));
  return rc;
}

int tremolos(const std::vector<std::string>& files) {
  std::printf("%-24s %7s %8s %8s %8s %8s\n", "loop", "rate", "jitter%", "levelSD", "corr", "corrMax");
  return eachFile(files, [](const std::string& file, const Audio& audio) {
    TremoloMetrics m = measureTremolo(audio.samples, audio.sampleRate);
    std::printf("%-24s %7.2f %8.2f %8.2f %8.4f %8.4f\n", baseName(file).c_str(), m.strokesPerSecond, m.jitterPercent,
                m.levelSpreadDb, m.correlationMean, m.correlationMax);
    if (m.onsets.size() >= 4) return 0;
    std::fprintf(stderr, "soundmeasure: %s: no steady strokes found\n", file.c_str());
    return 1;
  });
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string mode = argv[1];
  double split = 0;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--split" && i + 1 < argc && mode == "plucks") {
      split = std::atof(argv[++i]);
      if (split <= 1) {
        std::fprintf(stderr, "soundmeasure: --split needs more than one second, got \"%s\"\n", argv[i]);
        return 2;
      }
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) return usage();
  if (mode == "plucks") return plucks(files, split);
  if (mode == "tremolo") return tremolos(files);
  return usage();
}
