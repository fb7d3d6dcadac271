// An existing data folder open to others is made the user's alone when it is ours, and left as it is
// (with a log line saying so) when another user owns it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DataFolderPermissions.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"

using desktop::FolderTightening;

namespace {

mode_t modeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(DataFolderPermissions, AFolderOpenToOthersIsTightenedOnlyWhenOurs) {
  struct Case {
    mode_t before;
    bool ours;
    FolderTightening result;
    mode_t after;
  };
  const std::vector<Case> cases = {
      {0755, true, FolderTightening::Tightened, 0700},   {0775, true, FolderTightening::Tightened, 0700},
      {0711, true, FolderTightening::Tightened, 0700},   {0700, true, FolderTightening::AlreadyPrivate, 0700},
      {0755, false, FolderTightening::NotOurs, 0755},    {0700, false, FolderTightening::AlreadyPrivate, 0700},
      {02750, true, FolderTightening::Tightened, 02700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.ours ? " ours" : " another's"));
    const engine::testing::TempDir dir("gz-data-mode");
    ASSERT_EQ(::chmod(dir.path().c_str(), c.before), 0);
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
    const uid_t owner = ::geteuid();
    EXPECT_EQ(desktop::tightenDataFolder(dir.path(), c.ours ? owner : owner + 1), c.result);
    engine::setLogSink(nullptr);
    EXPECT_EQ(modeOf(dir.path()), c.after);
    const bool said = lines.size() == 1 && lines[0].find(dir.path()) != std::string::npos;
    EXPECT_EQ(said, c.result != FolderTightening::AlreadyPrivate) << ::testing::PrintToString(lines);
  }
  EXPECT_EQ(desktop::tightenDataFolder("/no/such/folder", ::geteuid()), FolderTightening::Failed);
}

}  // namespace
