// The data folder's lock between two processes: the second is refused and learns the first one's pid,
// the lock follows the folder whatever path names it, and dies with its holder (even by SIGKILL).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "DataFolderLock.h"
#include "engine/testing/TempDir.h"

using desktop::DataFolderLock;

namespace {

// A child process that takes the folder's lock, says so through a pipe, then waits to be killed.
pid_t holdLockInChild(const std::string& folder) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    DataFolderLock lock;
    long holder = 0;
    std::string error;
    const char answer = lock.take(folder, &holder, &error) == DataFolderLock::Result::Taken ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  const bool taken = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
  ::close(ready[0]);
  if (!taken && child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

TEST(DataFolderLock, ASecondProcessIsRefusedWithTheHoldersPidUntilTheHolderIsKilled) {
  const engine::testing::TempDir temp("gz-lock");
  const std::string folder = temp.file("data");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(folder.c_str(), temp.file("other-name").c_str()), 0);
  const pid_t holder = holdLockInChild(folder);
  ASSERT_GT(holder, 0);

  // The same folder under its own name, with a trailing slash, and through a link to it.
  for (const std::string& name : {folder, folder + "/", temp.file("other-name")}) {
    SCOPED_TRACE(name);
    DataFolderLock second;
    long pid = 0;
    std::string error;
    EXPECT_EQ(second.take(name, &pid, &error), DataFolderLock::Result::HeldByOther) << error;
    EXPECT_EQ(pid, holder);
  }
  const std::string message = DataFolderLock::heldMessage("guzheng", folder, holder);
  EXPECT_NE(message.find("\"" + folder + "\""), std::string::npos) << message;
  EXPECT_NE(message.find("pid " + std::to_string(holder)), std::string::npos) << message;
  EXPECT_NE(message.find("--data DIR"), std::string::npos) << message;

  ::kill(holder, SIGKILL);  // no chance to clean up: the kernel drops the lock
  ::waitpid(holder, nullptr, 0);
  DataFolderLock after;
  long pid = 0;
  std::string error;
  EXPECT_EQ(after.take(folder, &pid, &error), DataFolderLock::Result::Taken) << error;
  // Another folder is never in the way.
  const std::string elsewhere = temp.file("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  DataFolderLock other;
  EXPECT_EQ(other.take(elsewhere, &pid, &error), DataFolderLock::Result::Taken) << error;
}

TEST(DataFolderLock, ALinkPlantedAsTheLockFileOrAFolderInItsPlaceFailsWithTheReason) {
  const engine::testing::TempDir temp("gz-lock");
  const std::string lockFile = temp.file(DataFolderLock::fileName());
  ASSERT_EQ(::symlink(temp.file("target").c_str(), lockFile.c_str()), 0);
  DataFolderLock lock;
  long pid = 0;
  std::string error;
  EXPECT_EQ(lock.take(temp.path(), &pid, &error), DataFolderLock::Result::Failed);
  EXPECT_NE(error.find(lockFile), std::string::npos) << error;
  struct stat st {};
  EXPECT_NE(::stat(temp.file("target").c_str(), &st), 0) << "the link was followed";
  ::unlink(lockFile.c_str());
  ASSERT_EQ(::mkdir(lockFile.c_str(), 0755), 0);
  EXPECT_EQ(lock.take(temp.path(), &pid, &error), DataFolderLock::Result::Failed);
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

}  // namespace
