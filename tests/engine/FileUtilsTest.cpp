// Search-path order, missing folders, writable path and whole-file reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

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

}  // namespace
