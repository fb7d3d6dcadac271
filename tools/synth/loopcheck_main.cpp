// loopcheck: prints how a looping audio file wraps (step and curvature across the wrap against the
// file's own 99.9th percentiles) and the levels of its start and end.   loopcheck <file>...
#include <cstdio>
#include <string>

#include "AudioFile.h"
#include "LoopAnalysis.h"

using namespace synth;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: loopcheck <file>...\n");
    return 2;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    Audio audio;
    std::string error;
    if (!readAudio(argv[i], audio, error)) {
      std::fprintf(stderr, "loopcheck: %s: %s\n", argv[i], error.c_str());
      rc = 2;
      continue;
    }
    LoopMetrics m = measureLoop(audio.samples, audio.sampleRate);
    std::printf(
        "%s: %zu samples, wrap step %.5f (p99.9 %.5f, max %.5f), wrap curvature %.5f (p99.9 %.5f), "
        "start %.2f dB, end %.2f dB\n",
        argv[i], audio.samples.size(), m.wrapStep, m.stepP999, m.stepMax, m.wrapCurvature, m.curvatureP999, m.startDb,
        m.endDb);
  }
  return rc;
}
