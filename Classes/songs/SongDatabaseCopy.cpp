// The working copy's stamp: size, modification and change times, inode and a checksum of the first and
// last 64 KiB of the shipped file (times alone can repeat within a clock tick), plus the copy's own.
#include "songs/SongDatabaseCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/FileUtils.h"

namespace SongDatabaseCopy {
namespace {

constexpr off_t kSampled = 64 * 1024;  // bytes read at each end of the file for the checksum

std::string stampPath(const std::string& copy) { return copy + ".source"; }

// FNV-1a, 64 bits: cheap, and enough to tell two versions of one file apart.
void mix(uint64_t* hash, const std::vector<char>& bytes, ssize_t size) {
  for (ssize_t i = 0; i < size; ++i) {
    *hash ^= static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    *hash *= 1099511628211ull;
  }
}

// One line describing the file as it is now, or empty when it is not a regular file.
std::string describe(const std::string& path, bool withChecksum) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "";
  }
  uint64_t hash = 14695981039346656037ull;
  if (withChecksum) {
    std::vector<char> bytes(static_cast<size_t>(kSampled));
    mix(&hash, bytes, ::pread(fd, bytes.data(), bytes.size(), 0));
    if (st.st_size > kSampled)
      mix(&hash, bytes, ::pread(fd, bytes.data(), bytes.size(), std::max(kSampled, st.st_size - kSampled)));
  }
  ::close(fd);
  std::ostringstream line;
  line << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ctim.tv_sec << '.'
       << st.st_ctim.tv_nsec << ' ' << st.st_dev << ':' << st.st_ino;
  if (withChecksum) line << ' ' << std::hex << hash;
  return line.str();
}

std::string stampText(const std::string& shipped, const std::string& copy) {
  const std::string source = describe(shipped, true);
  const std::string made = describe(copy, false);
  if (source.empty() || made.empty()) return "";
  return shipped + "\n" + source + "\n" + made + "\n";
}

}  // namespace

bool isCurrent(const std::string& shipped, const std::string& copy) {
  std::ifstream in(stampPath(copy), std::ios::binary);
  if (!in) return false;
  std::stringstream stored;
  stored << in.rdbuf();
  const std::string now = stampText(shipped, copy);
  return !now.empty() && stored.str() == now;
}

bool remember(const std::string& shipped, const std::string& copy) {
  const std::string text = stampText(shipped, copy);
  std::string error;
  return !text.empty() &&
         engine::FileUtils::getInstance()->replaceFile(stampPath(copy), text.data(), text.size(), &error);
}

void forget(const std::string& copy) { std::remove(stampPath(copy).c_str()); }

}  // namespace SongDatabaseCopy
