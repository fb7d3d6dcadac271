// Fixture and signal analysis helpers of the audio tests.
// Files are written with libsndfile; the log is captured through the engine's sink.
#include "AudioTestSupport.h"

#include <cctype>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace audiotest {

bool writeFrames(const std::string& path, int format, int rate, int channels, const std::vector<float>& data) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const sf_count_t frames = static_cast<sf_count_t>(data.size() / channels);
  const bool complete = sf_writef_float(file, data.data(), frames) == frames;
  sf_close(file);
  return complete;
}

bool writeTone(const std::string& path, int format, int rate, double hz, long long frames, double amplitude,
               int channels) {
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (long long i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      data[i * channels + c] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * (c + 1) * i / rate));
    }
  }
  return writeFrames(path, format, rate, channels, data);
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string caseName(const std::string& printed) {
  std::string name;
  for (char c : printed) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (c == '-') {
      name += 'm';
    } else if (c == '.') {
      name += 'p';
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

double estimateFrequency(const std::vector<float>& x, int rate, size_t begin, size_t end) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = (i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

double rms(const std::vector<float>& x, size_t begin, size_t end) {
  double s = 0.0;
  for (size_t i = begin; i < end; ++i) s += static_cast<double>(x[i]) * x[i];
  return end > begin ? std::sqrt(s / (end - begin)) : 0.0;
}

double peak(const std::vector<float>& x, size_t begin, size_t end) {
  double p = 0.0;
  for (size_t i = begin; i < end; ++i) p = std::max(p, std::fabs(static_cast<double>(x[i])));
  return p;
}

void AudioTest::SetUp() {
  ASSERT_FALSE(dir_.empty());
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(dir_);
  files->setSearchPaths({dir_});
  files->purgeCachedEntries();
  engine::setLogSink([this](const std::string&, const std::string& line) { log_.push_back(line); }, false);
  audio().useOfflineBackend(kRate);
  audio().reset();
  audio().setCallRecording(true);
}

void AudioTest::TearDown() {
  audio().shutdown();
  audio().setCallRecording(false);
  audio().reset();
  engine::setLogSink(nullptr);
  engine::FileUtils::getInstance()->setSearchPaths({});
}

void AudioTest::tone(const std::string& name, double hz, double seconds, double amplitude, int rate) {
  ASSERT_TRUE(writeTone(path(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, hz, static_cast<long long>(seconds * rate),
                        amplitude));
}

Signal AudioTest::renderFrames(long long frames) {
  std::vector<float> interleaved(static_cast<size_t>(frames) * 2);
  audio().renderOffline(interleaved.data(), static_cast<int>(frames));
  Signal s;
  s.left.resize(frames);
  s.right.resize(frames);
  for (long long i = 0; i < frames; ++i) {
    s.left[i] = interleaved[2 * i];
    s.right[i] = interleaved[2 * i + 1];
  }
  return s;
}

Signal AudioTest::render(double seconds) { return renderFrames(static_cast<long long>(seconds * kRate)); }

bool AudioTest::logged(const std::string& part) const { return loggedCount(part) > 0; }

int AudioTest::loggedCount(const std::string& part) const {
  int n = 0;
  for (const auto& line : log_) n += line.find(part) != std::string::npos;
  return n;
}

}  // namespace audiotest
