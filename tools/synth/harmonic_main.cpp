// gz_synth_harmonic: writes the harmonic (fanyin) sample of one string.
//   gz_synth_harmonic <zheng_forte|zitherA> <string 0..20> <out.mp3>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AudioFile.h"
#include "Harmonic.h"
#include "Timbre.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gz_synth_harmonic <zheng_forte|zitherA> <string 0..20> <out>\n");
    return 2;
  }
  const auto timbre = synth::timbreByName(argv[1]);
  if (!timbre) {
    std::fprintf(stderr, "gz_synth_harmonic: unknown timbre \"%s\" (zheng_forte or zitherA)\n", argv[1]);
    return 2;
  }
  char* end = nullptr;
  const long string = std::strtol(argv[2], &end, 10);
  if (*argv[2] == 0 || *end != 0 || string < 0 || string >= synth::kStringCount) {
    std::fprintf(stderr, "gz_synth_harmonic: string must be 0..20, got \"%s\"\n", argv[2]);
    return 2;
  }
  const std::string error =
      synth::writeAudio(argv[3], synth::renderHarmonic(*timbre, (int)string), (int)synth::kSampleRate);
  if (!error.empty()) {
    std::fprintf(stderr, "gz_synth_harmonic: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  return 0;
}
