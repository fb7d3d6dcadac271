// Search-path order, missing folders, writable path, whole-file reads, and replacing a file through
// a temporary that no planted link and no second writer can take over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(FileUtils, EarlierSearchPathWinsAndMissingFolderIsSkipped) {
  const engine::testing::TempDir temp("gz-files");
  const std::string root = temp.path();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  ASSERT_TRUE(files->createDirectory(root + "/Audio_Res/Sound"));
  writeFile(root + "/Audio_Res/a.mp3", "first");
  writeFile(root + "/Audio_Res/Sound/a.mp3", "second");
  writeFile(root + "/Audio_Res/Sound/b.mp3", "only");
  writeFile(root + "/rootfile.txt", "root");

  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  files->setResourceRoot(root);
  files->setSearchPaths({"Missing_Folder", "Audio_Res", "Audio_Res/Sound"});
  engine::setLogSink(nullptr);

  EXPECT_EQ(files->getStringFromFile("a.mp3"), "first");
  EXPECT_EQ(files->getStringFromFile("b.mp3"), "only");
  EXPECT_EQ(files->fullPathForFilename("rootfile.txt"), "") << "the root is not in a replaced list";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Missing_Folder"), std::string::npos);
  bool ok = true;
  EXPECT_TRUE(files->getDataFromFile("nothing.png", &ok).empty());
  EXPECT_FALSE(ok);
}

TEST(FileUtils, WritablePathEndsWithSeparatorAndReportsFailure) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const engine::testing::TempDir temp("gz-files");
  const std::string dir = temp.path() + "/data/nested";
  EXPECT_TRUE(files->setWritablePath(dir));
  EXPECT_EQ(files->getWritablePath(), dir + "/");
  EXPECT_TRUE(files->writeDataToFile({'x'}, files->getWritablePath() + "f.bin"));

  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  EXPECT_FALSE(files->setWritablePath("/proc/gz-not-writable"));
  engine::setLogSink(nullptr);
  EXPECT_FALSE(lines.empty());
}

// The XDG base directory rules: a data folder the program makes is the user's alone (0700, whatever
// the umask); one that is there already keeps its permissions.
TEST(FileUtils, TheFoldersOfAWritablePathAreMadeForTheUserAlone) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const engine::testing::TempDir temp("gz-files");
  ASSERT_EQ(::mkdir((temp.path() + "/share").c_str(), 0755), 0);
  const mode_t umask = ::umask(0);
  const bool made = files->setWritablePath(temp.path() + "/share/guzheng/data");
  ::umask(umask);
  ASSERT_TRUE(made);
  const auto modeOf = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(modeOf(temp.path() + "/share"), 0755u);
  EXPECT_EQ(modeOf(temp.path() + "/share/guzheng"), 0700u);
  EXPECT_EQ(modeOf(temp.path() + "/share/guzheng/data"), 0700u);
}

// A new file of the caller's own: an old file or a planted link (to a file, to nothing) of its name
// is replaced, never written through; a folder, FIFO or device there is refused and stays.
TEST(FileUtils, ANewFileReplacesAFileOrLinkAndRefusesAnythingElse) {
  const engine::testing::TempDir temp("gz-files");
  const std::string victim = temp.file("victim.txt");
  writeFile(victim, "precious");
  struct Case {
    const char* what;
    std::string path;
    std::function<void(const std::string&)> plant;
    bool made;
  };
  const Case cases[] = {
      {"nothing there", temp.file("a"), [](const std::string&) {}, true},
      {"an old file", temp.file("b"), [](const std::string& p) { writeFile(p, "old"); }, true},
      {"a link to a file", temp.file("c"), [&](const std::string& p) { ::symlink(victim.c_str(), p.c_str()); }, true},
      {"a link to nothing", temp.file("d"),
       [&](const std::string& p) { ::symlink(temp.file("nowhere").c_str(), p.c_str()); }, true},
      {"a folder", temp.file("e"), [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, false},
      {"a FIFO", temp.file("f"), [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(c.path);
    struct stat before {};
    ::lstat(c.path.c_str(), &before);
    const int fd = engine::createNewFile(c.path, 0600);
    EXPECT_EQ(fd >= 0, c.made);
    struct stat st {};
    ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
    if (c.made) {
      ASSERT_EQ(::write(fd, "new", 3), 3);
      ::close(fd);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(readFile(c.path), "new");
    } else {
      EXPECT_EQ(errno, EEXIST);
      EXPECT_EQ(st.st_ino, before.st_ino) << "what was there stays";
    }
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_NE(::access(temp.file("nowhere").c_str(), F_OK), 0) << "a dangling link was followed";
  }
}

// A link planted where a temporary file used to be made (a fixed "<name>.tmp"), pointing at another
// file or at nothing: the link and what it points at stay as they were; the file is replaced.
TEST(FileUtils, AReplaceNeverWritesThroughALinkPlantedBesideTheFile) {
  const engine::testing::TempDir temp("gz-files");
  const std::string file = temp.file("UserDefault.xml");
  const std::string victim = temp.file("victim.txt");
  writeFile(file, "old");
  writeFile(victim, "precious");
  for (const std::string& target : {victim, temp.file("nowhere")}) {
    SCOPED_TRACE(target);
    ::unlink((file + ".tmp").c_str());
    ASSERT_EQ(::symlink(target.c_str(), (file + ".tmp").c_str()), 0);
    std::string error;
    ASSERT_TRUE(engine::FileUtils::getInstance()->replaceFile(file, "new", 3, &error)) << error;
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(victim), "precious");
    struct stat st {};
    EXPECT_NE(::stat(temp.file("nowhere").c_str(), &st), 0) << "a dangling link was followed";
    ASSERT_EQ(::lstat((file + ".tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the planted link was replaced";
    EXPECT_EQ(engine::testing::temporariesBeside(file), std::vector<std::string>{"UserDefault.xml.tmp"});
  }
}

// Two writers replacing one file at the same moment (two threads here, two programs in the field)
// each get a temporary of their own: every replace succeeds and the file is always one whole text.
TEST(FileUtils, WritersReplacingOneFileAtOnceNeverShareATemporary) {
  const engine::testing::TempDir temp("gz-files");
  const std::string file = temp.file("zither.sqlite");
  constexpr int kWriters = 6, kRounds = 40;
  std::vector<std::string> failures[kWriters];
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string text(4096, static_cast<char>('a' + w));
      for (int round = 0; round < kRounds; ++round) {
        std::string error;
        if (!engine::FileUtils::getInstance()->replaceFile(file, text.data(), text.size(), &error)) {
          failures[w].push_back(error);
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int w = 0; w < kWriters; ++w) EXPECT_TRUE(failures[w].empty()) << "writer " << w << ": " << failures[w][0];
  const std::string result = readFile(file);
  ASSERT_EQ(result.size(), 4096u);
  EXPECT_EQ(result, std::string(4096, result[0]));
  EXPECT_TRUE(engine::testing::temporariesBeside(file).empty());
}

}  // namespace
