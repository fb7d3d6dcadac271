// Reads and changes the folder's mode through one descriptor, so what is checked is what is changed.
#include "DataFolderPermissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace desktop {
namespace {
const char* const kTag = "desktop";
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;
}  // namespace

FolderTightening tightenDataFolder(const std::string& folder, uid_t user) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    engine::logWarning(kTag, "the data folder %s cannot be checked: %s", folder.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return FolderTightening::Failed;
  }
  const mode_t mode = status.st_mode & 07777;
  FolderTightening result = FolderTightening::AlreadyPrivate;
  if ((mode & kOthersBits) == 0) {
    result = FolderTightening::AlreadyPrivate;
  } else if (status.st_uid != user) {
    engine::logWarning(kTag, "the data folder %s (%04o) belongs to user %ld, not to this one: left as it is",
                       folder.c_str(), static_cast<unsigned>(mode), static_cast<long>(status.st_uid));
    result = FolderTightening::NotOurs;
  } else if (::fchmod(fd, mode & ~kOthersBits) != 0) {
    engine::logWarning(kTag, "the data folder %s (%04o) cannot be made the user's alone: %s", folder.c_str(),
                       static_cast<unsigned>(mode), std::strerror(errno));
    result = FolderTightening::Failed;
  } else {
    engine::logWarning(kTag, "the data folder %s was %04o, open to others; now %04o, the user's alone", folder.c_str(),
                       static_cast<unsigned>(mode), static_cast<unsigned>(mode & ~kOthersBits));
    result = FolderTightening::Tightened;
  }
  ::close(fd);
  return result;
}

}  // namespace desktop
