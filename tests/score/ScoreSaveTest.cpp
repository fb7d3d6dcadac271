// Saving a score: no score yet, paths that cannot be opened, a full disk, a file cut short by
// the file-size limit; a failed save leaves no file and the score can still be saved elsewhere.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ScoreFixture.h"
#include "engine/WriteFaults.h"

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

void buildPhrase(MusicScoreManager& s) {
  s.createScore(60, TIME_2_4);
  const int chord[] = {50, 57, 62};
  s.addNote(62, 256);
  s.addMultiNote(chord, 3, 768);
  s.addRest(100);
  s.addNote(74, 96);
}

TEST(ScoreSaveDeathTest, WithoutAScoreSavingGives19) {
  // The threadsafe style runs the check in a fresh process, before any score exists there.
#ifdef GZ_TESTS_CANNOT_REEXEC
  // Emulated: a forked child instead; ctest runs each test in a process of its own, so none exists there either.
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  EXPECT_EXIT(std::exit(MusicScoreManager::getInstance()->saveScore("/tmp/gz-never-written")),
              ::testing::ExitedWithCode(19), "");
  EXPECT_FALSE(exists("/tmp/gz-never-written"));
}

TEST_F(ScoreTest, PathsThatCannotBeOpenedGiveAnErrorAndNoFile) {
  std::ofstream(pathOf("plain")) << "x";
  ASSERT_EQ(mkdir(pathOf("folder").c_str(), 0755), 0);
  std::vector<std::string> paths = {pathOf("missing/score"), pathOf("plain/score"), pathOf("folder")};
  if (geteuid() != 0) {  // permissions do not stop root
    ASSERT_EQ(mkdir(pathOf("readonly").c_str(), 0555), 0);
    paths.push_back(pathOf("readonly/score"));
  }
  buildPhrase(score());
  for (const std::string& path : paths) {
    EXPECT_EQ(score().saveScore(path), MusicScoreManager::kCannotOpen) << path;
    EXPECT_TRUE(logged("score file " + path + " cannot be opened")) << path;
  }
  EXPECT_FALSE(exists(pathOf("missing")));
  EXPECT_FALSE(exists(pathOf("plain/score")));
  EXPECT_TRUE(std::filesystem::is_directory(pathOf("folder")));
  // Nothing was lost: the same score saves where it can.
  const ReadScore read = saveAndRead("retry");
  EXPECT_EQ(read.measures.size(), 3u);
}

// The score is always a new file of its own: a device at its name is refused (not written, not
// removed), a link planted there is replaced (its target untouched), and the file is the player's alone.
TEST_F(ScoreTest, TheScoreIsANewFileOfItsOwnNeverADeviceOrALinksTarget) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  buildPhrase(score());
  EXPECT_EQ(score().saveScore("/dev/full"), MusicScoreManager::kCannotOpen);
  EXPECT_TRUE(logged("score file /dev/full cannot be opened"));
  struct stat info {};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  std::ofstream(pathOf("target")) << "not a score";
  std::filesystem::create_symlink(pathOf("target"), pathOf("linked"));
  const ReadScore read = saveAndRead("linked");
  EXPECT_EQ(read.measures.size(), 3u);
  EXPECT_FALSE(std::filesystem::is_symlink(pathOf("linked")));
  std::ifstream target(pathOf("target"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "not a score");
  ASSERT_EQ(stat(pathOf("linked").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The file layer's injected faults: an unwritable file at open, a full disk at write; the score in
// memory stays and saves once the fault is gone.
TEST_F(ScoreTest, InjectedWriteFaultsGiveTheirErrorsAndNoFile) {
  buildPhrase(score());
  const struct {
    engine::WriteFault fault;
    int result;
    const char* message;
  } cases[] = {
      {engine::WriteFault::Unwritable, MusicScoreManager::kCannotOpen, "cannot be opened: Permission denied"},
      {engine::WriteFault::DiskFull, MusicScoreManager::kWriteFailed, "could not be written: No space left on device"}};
  for (const auto& c : cases) {
    engine::injectWriteFault("faulty", c.fault);
    EXPECT_EQ(score().saveScore(pathOf("faulty")), c.result);
    engine::clearWriteFaults();
    EXPECT_TRUE(logged("score file " + pathOf("faulty") + " " + c.message)) << c.message;
    EXPECT_FALSE(exists(pathOf("faulty")));
  }
  EXPECT_EQ(saveAndRead("faulty").measures.size(), 3u);
}

TEST_F(ScoreTest, FileCutShortIsRemoved) {
  buildPhrase(score());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 2000;  // well inside the header
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = score().saveScore(pathOf("cut"));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(result, MusicScoreManager::kWriteFailed);
  EXPECT_FALSE(exists(pathOf("cut")));
  saveAndRead("whole");
}

TEST_F(ScoreTest, SavingOverAnOlderScoreReplacesIt) {
  buildPhrase(score());
  saveAndRead("same");
  score().createScore(60, TIME_2_4);
  const ReadScore read = saveAndRead("same");
  ASSERT_EQ(read.measures.size(), 1u);
  EXPECT_EQ(read.measures[0].notes.size(), 1u);
}

}  // namespace
