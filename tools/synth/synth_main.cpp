// gz_synth: writes one file of the sound bank.
//   gz_synth pluck <zheng_forte|zitherA> <string 0..20> <out.mp3>
//   gz_synth harmonic <zheng_forte|zitherA> <string 0..20> <out.mp3>   (the string touched at its middle)
//   gz_synth tremolo <string 0..20> <out.mp3>
//   gz_synth melody <melody.txt> <out.mp3>
//   gz_synth click <strong|weak> <out.mp3>  (the metronome: the first beat of a bar, the others)
//   gz_synth decode <in.mp3> <out.wav>      (for auditioning with sox, which may lack an MP3 reader)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "AudioFile.h"
#include "Click.h"
#include "Harmonic.h"
#include "Melody.h"
#include "Performance.h"
#include "Render.h"
#include "Timbre.h"

using namespace synth;

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: gz_synth pluck <zheng_forte|zitherA> <string 0..20> <out>\n"
               "       gz_synth harmonic <zheng_forte|zitherA> <string 0..20> <out>\n"
               "       gz_synth tremolo <string 0..20> <out>\n"
               "       gz_synth melody <melody.txt> <out>\n"
               "       gz_synth click <strong|weak> <out>\n"
               "       gz_synth decode <in> <out.wav>\n");
  return 2;
}

bool parseString(const char* s, int& string) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*s == 0 || *end != 0 || v < 0 || v >= kStringCount) return false;
  string = (int)v;
  return true;
}

int write(const std::string& path, const std::vector<float>& samples, int rate = (int)kSampleRate) {
  std::string err = writeAudio(path, samples, rate);
  if (!err.empty()) {
    std::fprintf(stderr, "gz_synth: %s: %s\n", path.c_str(), err.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string mode = argv[1];
  int string = 0;
  if ((mode == "pluck" || mode == "harmonic") && argc == 5) {
    auto timbre = timbreByName(argv[2]);
    if (!timbre) {
      std::fprintf(stderr, "gz_synth: unknown timbre \"%s\" (zheng_forte or zitherA)\n", argv[2]);
      return 2;
    }
    if (!parseString(argv[3], string)) {
      std::fprintf(stderr, "gz_synth: string must be 0..20, got \"%s\"\n", argv[3]);
      return 2;
    }
    return write(argv[4], mode == "pluck" ? renderPluck(*timbre, string) : renderHarmonic(*timbre, string));
  }
  if (mode == "tremolo" && argc == 4) {
    if (!parseString(argv[2], string)) {
      std::fprintf(stderr, "gz_synth: string must be 0..20, got \"%s\"\n", argv[2]);
      return 2;
    }
    return write(argv[3], renderTremolo(string).samples);
  }
  if (mode == "melody" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gz_synth: %s: cannot read the melody file\n", argv[2]);
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    Melody melody;
    std::string error;
    if (!parseMelody(text.str(), argv[2], melody, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return write(argv[3], renderMelody(melody));
  }
  if (mode == "click" && argc == 4) {
    const std::string beat = argv[2];
    if (beat != "strong" && beat != "weak") {
      std::fprintf(stderr, "gz_synth: click is \"strong\" or \"weak\", got \"%s\"\n", argv[2]);
      return 2;
    }
    return write(argv[3], renderClick(beat == "strong"));
  }
  if (mode == "decode" && argc == 4) {
    Audio audio;
    std::string error;
    if (!readAudio(argv[2], audio, error)) {
      std::fprintf(stderr, "gz_synth: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    return write(argv[3], audio.samples, audio.sampleRate);
  }
  return usage();
}
