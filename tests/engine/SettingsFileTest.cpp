// The settings file against what the disk may hold or do: a FIFO or a folder in its place is
// refused at once and left alone; an unwritable file or a full disk at flush keeps the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "engine/testing/Harness.h"
#include "engine/testing/TempDir.h"

using namespace engine;

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
  UserDefault* settings = UserDefault::getInstance();
  std::string file() const { return harness.writablePath() + "UserDefault.xml"; }
  void TearDown() override { clearWriteFaults(); }
};

bool isFifo(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_F(SettingsFileTest, AFifoOrAFolderInItsPlaceIsRefusedAtOnceAndLeftAlone) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  EXPECT_TRUE(settings->getBoolForKey("icon_new", true));  // would block forever if the FIFO were opened
  EXPECT_EQ(harness.logCount("is not a regular file"), 1u);
  settings->setBoolForKey("icon_new", false);
  EXPECT_FALSE(settings->flush());
  EXPECT_TRUE(isFifo(file())) << "the FIFO was replaced";
  EXPECT_FALSE(settings->getBoolForKey("icon_new", true)) << "settings stay in memory";

  ::unlink(file().c_str());
  ASSERT_EQ(::mkdir(file().c_str(), 0700), 0);
  settings->reset();
  harness.clearLog();
  EXPECT_EQ(settings->getIntegerForKey("count", 3), 3);
  EXPECT_EQ(harness.logCount("is not a regular file"), 1u);
  EXPECT_FALSE(settings->flush());
}

TEST_F(SettingsFileTest, AFailedFlushKeepsTheStoredFileWhole) {
  settings->setIntegerForKey("count", 1);
  ASSERT_TRUE(settings->flush());
  for (WriteFault fault : {WriteFault::Unwritable, WriteFault::DiskFull}) {
    injectWriteFault("UserDefault.xml", fault);
    settings->setIntegerForKey("count", 2);
    harness.clearLog();
    EXPECT_FALSE(settings->flush());
    EXPECT_TRUE(harness.logContains(fault == WriteFault::DiskFull ? "No space left on device" : "Permission denied"));
    clearWriteFaults();
    EXPECT_TRUE(engine::testing::temporariesBeside(file()).empty()) << "the temporary file was left behind";
    settings->reset();
    EXPECT_EQ(settings->getIntegerForKey("count"), 1) << "the stored file was damaged";
  }
}

TEST_F(SettingsFileTest, ASaveLeavesALinkPlantedAtTheOldTemporaryNameAndItsTargetAlone) {
  const std::string victim = harness.writablePath() + "victim.txt";
  std::ofstream(victim) << "precious";
  ASSERT_EQ(::symlink(victim.c_str(), (file() + ".tmp").c_str()), 0);
  settings->setIntegerForKey("count", 7);
  ASSERT_TRUE(settings->flush());
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
  settings->reset();
  EXPECT_EQ(settings->getIntegerForKey("count"), 7);
}

// Found by fuzzing: line breaks in a value came back as nothing or spaces after a save.
TEST_F(SettingsFileTest, EveryCharacterOfAStringSurvivesASave) {
  const std::string text = "line 1\r\nline 2\ttab \x01\x1f\x7f <&> \"quoted\" 古筝";
  settings->setStringForKey("name\nwith break", text);
  ASSERT_TRUE(settings->flush());
  settings->reset();
  EXPECT_EQ(settings->getStringForKey("name\nwith break"), text);
  EXPECT_EQ(harness.logCount("is corrupt"), 0u);
}

}  // namespace
