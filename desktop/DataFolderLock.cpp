// The data folder's lock file: opened without following links, locked with flock (LOCK_EX | LOCK_NB),
// the holder's pid written into it so that a refused second program can name the first.
#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace desktop {
namespace {

// The pid the holder wrote, or 0 when the file holds none (yet).
long readPid(int fd) {
  char text[32] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::take(const std::string& folder, long* holderPid, std::string* error) {
  *holderPid = 0;
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += fileName();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot open " + path + " (" + std::strerror(errno) + ")";
    return Result::Failed;
  }
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const int failure = errno;
    if (failure == EWOULDBLOCK) *holderPid = readPid(fd);
    ::close(fd);
    if (failure == EWOULDBLOCK) return Result::HeldByOther;
    *error = "cannot lock " + path + " (" + std::strerror(failure) + ")";
    return Result::Failed;
  }
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds all the same; only a refused second program cannot name this one.
    engine::logWarning("desktop", "cannot write this program's pid into %s (%s)", path.c_str(), std::strerror(errno));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Result::Taken;
}

std::string DataFolderLock::heldMessage(const std::string& program, const std::string& folder, long holderPid) {
  const std::string holder = holderPid > 0 ? "another guzheng (pid " + std::to_string(holderPid) + ")"
                                           : "another guzheng (its pid is not written yet)";
  return program + ": the data folder \"" + folder + "\" is in use by " + holder +
         "; two programs on one folder would overwrite each other's settings and recordings.\n"
         "  Quit the other one, or give this one another folder with --data DIR\n";
}

}  // namespace desktop
