// The stderr filter against the real decoder: a damaged MP3 decoded in a child process whose stderr
// is read back; the decoder's notes are gone, every other line (ours, anyone's) is there.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DecoderNoise.h"
#include "engine/testing/TempDir.h"

namespace {

TEST(DecoderNoise, OnlyTheDecodersOwnNotesAreTold) {
  const struct {
    const char* line;
    bool noise;
  } cases[] = {
      {"[src/libmpg123/layer3.c:III_get_side_info():247] error: Blocktype == 0 and window-switching == 1 not "
       "allowed.\n",
       true},
      {"Warning: Xing stream size off by more than 1%, fuzzy seeking may be even more fuzzy than by design!\n", true},
      {"Note: Illegal Audio-MPEG-Header 0x00000000 at offset 1234.\n", true},
      {"[audio] cannot decode \"zheng_forte_1_1.mp3\": the file could not be decoded as MP3\n", false},
      {"Note: the data folder is in use\n", false},
      {"==1234==ERROR: AddressSanitizer: heap-buffer-overflow\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::isDecoderNoise(c.line), c.noise) << c.line;
}

// A second of a tone as MP3, with bits flipped inside its frames (the headers left whole).
std::string writeDamagedMp3(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return sf_strerror(nullptr);
  std::vector<float> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0627f);
  sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unsigned seed = 3;
  for (int k = 0; k < 300; ++k) {
    seed = seed * 1103515245u + 12345u;
    const size_t at = 800 + (seed >> 8) % (bytes.size() - 810);
    if (static_cast<unsigned char>(bytes[at]) == 0xFF || static_cast<unsigned char>(bytes[at - 1]) == 0xFF) continue;
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (seed % 7)));
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return "";
}

// What a child that decodes `path` (with the filter in place when `filtered`) writes to stderr.
std::string stderrOfDecoding(const std::string& path, bool filtered) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (filtered) desktop::hideDecoderNoise();
    std::fprintf(stderr, "[audio] before\n");
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
      std::vector<float> block(4096 * static_cast<size_t>(std::max(1, info.channels)));
      while (sf_readf_float(file, block.data(), 4096) > 0) {
      }
      sf_close(file);
    }
    std::fprintf(stderr, "[audio] after\n");
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
  ::close(pipeEnds[0]);
  ::waitpid(child, nullptr, 0);
  return out;
}

TEST(DecoderNoise, ADamagedMp3LeavesNoDecoderNotesOnTheTerminalOnceFiltered) {
  const engine::testing::TempDir temp("gz-noise");
  const std::string mp3 = temp.file("flipped.mp3");
  ASSERT_EQ(writeDamagedMp3(mp3), "");
  const std::string unfiltered = stderrOfDecoding(mp3, false);
  ASSERT_NE(unfiltered.find("libmpg123"), std::string::npos) << "the damage does not make the decoder speak:\n"
                                                             << unfiltered;
  const std::string filtered = stderrOfDecoding(mp3, true);
  EXPECT_EQ(filtered, "[audio] before\n[audio] after\n");
}

}  // namespace
