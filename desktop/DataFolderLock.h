// One program per data folder: an flock on "guzheng.lock" inside it, held for the program's life and
// dropped by the kernel when the program ends in any way (a crash or SIGKILL included).
#pragma once

#include <string>

namespace desktop {

class DataFolderLock {
 public:
  enum class Result { Taken, HeldByOther, Failed };

  DataFolderLock() = default;
  ~DataFolderLock();  // closing the file releases the lock
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock of `folder` without waiting and writes this program's pid into the lock file.
  // HeldByOther: another program holds it; `holderPid` is its pid, or 0 when it has not written one
  // yet. Failed: the lock file cannot be opened or locked; `error` says why.
  Result take(const std::string& folder, long* holderPid, std::string* error);

  // The message for a second program refused the folder, naming the holder.
  static std::string heldMessage(const std::string& program, const std::string& folder, long holderPid);

  static const char* fileName() { return "guzheng.lock"; }

 private:
  int fd_ = -1;
};

}  // namespace desktop
