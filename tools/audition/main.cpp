// audition: plays effects at given times through the engine's offline back end and writes a WAV.
// Usage: audition --resources DIR --out x.wav --play file@time[:pitch[:pan[:gain]]] ... --seconds N
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"

namespace {

constexpr int kRate = 48000;

struct Play {
  std::string file;
  double time = 0.0;  // seconds from the start
  float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
  bool loop = false;
  bool music = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: audition --resources DIR --out FILE.wav --seconds N\n"
               "                [--play file@time[:pitch[:pan[:gain]]]]...  one-shot effect\n"
               "                [--loop file@time[:pitch[:pan[:gain]]]]...  looping effect (until the end)\n"
               "                [--music file@time]...                      looping background music\n"
               "                [--stop-all time]...                        stop every effect\n");
}

bool parseNumber(const std::string& text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// "file@time[:pitch[:pan[:gain]]]"
bool parsePlay(const std::string& text, Play* play) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  play->file = text.substr(0, at);
  std::vector<std::string> fields;
  size_t start = at + 1;
  for (;;) {
    const size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (fields.size() > 4) return false;
  double values[4] = {0.0, 1.0, 0.0, 1.0};
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!parseNumber(fields[i], &values[i])) return false;
  }
  if (values[0] < 0.0) return false;
  play->time = values[0];
  play->pitch = static_cast<float>(values[1]);
  play->pan = static_cast<float>(values[2]);
  play->gain = static_cast<float>(values[3]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources, out;
  double seconds = -1.0;
  std::vector<Play> plays;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "audition: %s needs a value\n", arg.c_str());
      usage();
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--resources") {
      resources = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--seconds") {
      if (!parseNumber(value, &seconds) || seconds <= 0.0 || seconds > 3600.0) {
        std::fprintf(stderr, "audition: bad --seconds \"%s\"\n", value.c_str());
        return 2;
      }
    } else if (arg == "--play" || arg == "--loop" || arg == "--music") {
      Play play;
      if (!parsePlay(value, &play)) {
        std::fprintf(stderr, "audition: bad %s \"%s\" (want file@time[:pitch[:pan[:gain]]])\n", arg.c_str(),
                     value.c_str());
        return 2;
      }
      play.loop = arg != "--play";
      play.music = arg == "--music";
      plays.push_back(play);
    } else if (arg == "--stop-all") {
      Play stop;
      if (!parseNumber(value, &stop.time) || stop.time < 0.0) {
        std::fprintf(stderr, "audition: bad --stop-all \"%s\"\n", value.c_str());
        return 2;
      }
      plays.push_back(stop);  // an empty file name marks a stop
    } else {
      std::fprintf(stderr, "audition: unknown option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }
  if (resources.empty() || out.empty() || seconds <= 0.0) {
    usage();
    return 2;
  }

  engine::FileUtils::getInstance()->setResourceRoot(resources);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->useOfflineBackend(kRate);
  std::stable_sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return a.time < b.time; });

  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open(out.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "audition: cannot write %s: %s\n", out.c_str(), sf_strerror(nullptr));
    return 1;
  }
  const long long total = static_cast<long long>(seconds * kRate + 0.5);
  std::vector<float> buffer(2 * 4096);
  long long done = 0;
  size_t next = 0;
  int failed = 0;
  while (done < total) {
    while (next < plays.size() && static_cast<long long>(plays[next].time * kRate + 0.5) <= done) {
      const Play& p = plays[next++];
      if (p.file.empty()) {
        audio->stopAllEffects();
      } else if (p.music) {
        audio->playBackgroundMusic(p.file, true);
        failed += !audio->isBackgroundMusicPlaying();
      } else {
        failed += audio->playEffect(p.file, p.loop, p.pitch, p.pan, p.gain) == 0;
      }
    }
    long long piece = std::min<long long>(4096, total - done);
    if (next < plays.size()) {
      piece = std::min(piece, std::max(1LL, static_cast<long long>(plays[next].time * kRate + 0.5) - done));
    }
    audio->renderOffline(buffer.data(), static_cast<int>(piece));
    sf_writef_float(file, buffer.data(), piece);
    done += piece;
  }
  sf_close(file);
  audio->shutdown();
  std::printf("audition: wrote %s (%.3f s, %d of %zu plays failed)\n", out.c_str(), static_cast<double>(total) / kRate,
              failed, plays.size());
  return failed > 0 ? 1 : 0;
}
