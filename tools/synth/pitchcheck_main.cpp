// pitchcheck: measures the fundamental of an audio file and prints its error in cents against a note.
//   pitchcheck <file> --midi <note> [--max-cents <c>]   (exit 1 when |error| exceeds c)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AudioFile.h"
#include "PitchAnalysis.h"

using namespace synth;

int main(int argc, char** argv) {
  std::string file;
  double midi = -1, maxCents = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--midi" && i + 1 < argc)
      midi = std::atof(argv[++i]);
    else if (a == "--max-cents" && i + 1 < argc)
      maxCents = std::atof(argv[++i]);
    else if (file.empty() && a.rfind("--", 0) != 0)
      file = a;
    else {
      std::fprintf(stderr, "pitchcheck: unexpected argument \"%s\"\n", a.c_str());
      return 2;
    }
  }
  if (file.empty() || midi < 0) {
    std::fprintf(stderr, "usage: pitchcheck <file> --midi <note> [--max-cents <c>]\n");
    return 2;
  }
  Audio audio;
  std::string error;
  if (!readAudio(file, audio, error)) {
    std::fprintf(stderr, "pitchcheck: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  PitchResult r = measureFundamental(audio.samples, audio.sampleRate);
  if (!r.found) {
    std::fprintf(stderr, "pitchcheck: %s: no clear fundamental\n", file.c_str());
    return 1;
  }
  double cents = centsFromMidi(r.hz, midi);
  std::printf("%s: %.4f Hz, expected MIDI %g (%.4f Hz): %+.3f cents\n", file.c_str(), r.hz, midi,
              440.0 * std::pow(2.0, (midi - 69) / 12.0), cents);
  if (maxCents >= 0 && std::fabs(cents) > maxCents) {
    std::fprintf(stderr, "pitchcheck: %s: error %+.3f cents exceeds %.3f\n", file.c_str(), cents, maxCents);
    return 1;
  }
  return 0;
}
