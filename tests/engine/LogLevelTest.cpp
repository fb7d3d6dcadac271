// Log levels: the terminal gets lines from its threshold up, while the sink (the tests' capture)
// and the log file get every line, unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

// Captures what is written to stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    file_ = std::tmpfile();
    ::dup2(::fileno(file_), 2);
  }
  std::string finish() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::string out;
    std::rewind(file_);
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    std::fclose(file_);
    return out;
  }

 private:
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

void logOneOfEach() {
  engine::log("zither", "****start record");
  engine::logWarning("TextureCache", "picture not found: %s", "x.png");
  engine::logError("FileUtils", "cannot write %s (%s)", "a", "b");
}

}  // namespace

TEST(LogLevels, TerminalGetsItsLevelUpSinkAndFileGetEverything) {
  const std::string path = ::testing::TempDir() + "gz-log-test.txt";
  std::vector<std::string> captured;
  engine::setLogSink([&](const std::string& tag, const std::string& line) { captured.push_back(tag + ": " + line); });
  ASSERT_TRUE(engine::setLogFile(path));

  engine::setStderrLogLevel(engine::LogLevel::Warning);
  StderrCapture quiet;
  logOneOfEach();
  const std::string quietOut = quiet.finish();
  engine::setStderrLogLevel(engine::LogLevel::Info);
  StderrCapture all;
  logOneOfEach();
  const std::string allOut = all.finish();
  engine::setLogSink(nullptr);
  ASSERT_TRUE(engine::setLogFile(""));

  EXPECT_EQ(quietOut, "[TextureCache] picture not found: x.png\n[FileUtils] cannot write a (b)\n");
  EXPECT_EQ(allOut, "[zither] ****start record\n" + quietOut);
  ASSERT_EQ(captured.size(), 6u) << "the sink gets every line at any level";
  EXPECT_EQ(captured[0], "zither: ****start record");
  std::ifstream file(path);
  std::stringstream written;
  written << file.rdbuf();
  EXPECT_EQ(written.str(), allOut + allOut);
  std::remove(path.c_str());
}

TEST(LogLevels, ReadersAddedOrRemovedAfterTheLevelIsSetGetWhatTheyShould) {
  // Whichever order the level, the file and the sink are set in, each reader gets its lines.
  const std::string path = ::testing::TempDir() + "gz-log-order.txt";
  auto fileText = [&] {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  engine::setStderrLogLevel(engine::LogLevel::Warning);
  StderrCapture nobody;
  engine::log("zither", "read by nobody");
  EXPECT_EQ(nobody.finish(), "");

  ASSERT_TRUE(engine::setLogFile(path));
  StderrCapture withFile;
  engine::log("zither", "into the file");
  EXPECT_EQ(withFile.finish(), "");
  EXPECT_EQ(fileText(), "[zither] into the file\n");
  ASSERT_TRUE(engine::setLogFile(""));

  std::vector<std::string> captured;
  engine::setLogSink([&](const std::string&, const std::string& line) { captured.push_back(line); }, false);
  engine::log("zither", "into the sink %d", 1);
  engine::setLogSink(nullptr);
  engine::log("zither", "read by nobody again");
  EXPECT_EQ(captured, std::vector<std::string>{"into the sink 1"});

  engine::setStderrLogLevel(engine::LogLevel::Info);
  StderrCapture terminal;
  engine::log("zither", "on the terminal");
  EXPECT_EQ(terminal.finish(), "[zither] on the terminal\n");
  EXPECT_EQ(fileText(), "[zither] into the file\n") << "a closed file gets nothing more";
  std::remove(path.c_str());
}

TEST(LogLevels, AnUnwritableLogFileIsRefusedWithTheReason) {
  std::string error;
  EXPECT_FALSE(engine::setLogFile("/no/such/folder/log.txt", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  engine::log("test", "still logs");  // nothing open: no crash
}
