// Search-path resolution with a look-up cache, whole-file reads and writes (replacing through a
// uniquely named temporary file), the writable directory.
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace engine {
namespace {

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p, each folder it makes with `permissions`
bool makeDirectories(const std::string& path, mode_t permissions) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || isDirectory(partial)) continue;
    if (::mkdir(partial.c_str(), permissions) != 0 && errno != EEXIST) return false;
  }
  return isDirectory(path);
}

// Writes all of `size` bytes to the open descriptor; 0, or the errno of the first failure.
int writeAll(int fd, const std::string& path, const void* data, size_t size) {
  if (const int fault = writeFaultAtWrite(path)) return fault;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

// Writes all of `data` to `path` (truncating it); 0, or the errno of the first failure.
int writeWhole(const std::string& path, const void* data, size_t size) {
  if (const int fault = writeFaultAtOpen(path)) return fault;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int failure = writeAll(fd, path, data, size);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

// Six letters no other writer (thread or process) is likely to pick at the same moment; uniqueness
// itself comes from O_EXCL, this only keeps retries rare.
std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long mix = now ^ (static_cast<unsigned long long>(::getpid()) << 40) ^
                           (static_cast<unsigned long long>(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kLetters[mix % 62];
    mix = mix / 62 ^ (mix << 17);
  }
  return suffix;
}

}  // namespace

int createTemporaryBeside(const std::string& fullPath, std::string* temporaryPath, int permissions) {
  if (const int fault = writeFaultAtOpen(fullPath)) {
    errno = fault;
    return -1;
  }
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string candidate = fullPath + ".tmp-" + uniqueSuffix();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd >= 0) {
      *temporaryPath = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int createNewFile(const std::string& fullPath, int permissions) {
  if (const int fault = writeFaultAtOpen(fullPath)) {
    errno = fault;
    return -1;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st {};
    if (::lstat(fullPath.c_str(), &st) != 0) continue;  // gone meanwhile: try again
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) break;
    if (::unlink(fullPath.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

FileUtils* FileUtils::getInstance() {
  static FileUtils instance;
  return &instance;
}

FileUtils::FileUtils() {
  char cwd[4096];
  resourceRoot_ = withSlash(::getcwd(cwd, sizeof cwd) ? cwd : ".");
  searchPaths_ = {""};
  resolveSearchPaths();
}

void FileUtils::setResourceRoot(const std::string& directory) {
  resourceRoot_ = withSlash(directory);
  if (!isDirectory(resourceRoot_)) logWarning("FileUtils", "resource root does not exist: %s", resourceRoot_.c_str());
  resolveSearchPaths();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_ = paths;
  resolveSearchPaths();
}

void FileUtils::resolveSearchPaths() {
  cache_.clear();
  resolvedSearchPaths_.clear();
  for (const std::string& path : searchPaths_) {
    std::string full = (!path.empty() && path[0] == '/') ? path : resourceRoot_ + path;
    full = withSlash(full);
    if (!isDirectory(full)) {
      logWarning("FileUtils", "search path skipped, no such folder: %s", full.c_str());
      continue;
    }
    resolvedSearchPaths_.push_back(full);
  }
}

bool FileUtils::setWritablePath(const std::string& directory) {
  writablePath_ = withSlash(directory);
  // The folders it makes are the user's alone, as the XDG base directory rules ask of data folders;
  // a folder that is there already keeps its permissions.
  if (!makeDirectories(writablePath_.substr(0, writablePath_.size() - 1), 0700)) {
    logError("FileUtils", "writable path cannot be created: %s (%s)", writablePath_.c_str(), std::strerror(errno));
    return false;
  }
  if (::access(writablePath_.c_str(), W_OK) != 0) {
    logError("FileUtils", "writable path is not writable: %s", writablePath_.c_str());
    return false;
  }
  return true;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (filename[0] == '/') return isRegularFile(filename) ? filename : "";
  auto hit = cache_.find(filename);
  if (hit != cache_.end()) return hit->second;
  for (const std::string& folder : resolvedSearchPaths_) {
    std::string candidate = folder + filename;
    if (isRegularFile(candidate)) {
      cache_.emplace(filename, candidate);
      return candidate;
    }
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& path) const { return !fullPathForFilename(path).empty(); }

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, bool* ok) const {
  std::vector<uint8_t> data;
  if (ok) *ok = false;
  const std::string full = fullPathForFilename(filename);
  if (full.empty()) return data;
  std::ifstream in(full, std::ios::binary);
  if (!in) return data;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return data;
  data.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
    data.clear();
    return data;
  }
  if (ok) *ok = true;
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename, bool* ok) const {
  std::vector<uint8_t> data = getDataFromFile(filename, ok);
  return std::string(data.begin(), data.end());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
  errno = 0;
  if (const int failure = writeWhole(fullPath, data.data(), data.size())) {
    logError("FileUtils", "cannot write %s (%s)", fullPath.c_str(), std::strerror(failure));
    return false;
  }
  return true;
}

bool FileUtils::writeNewFile(const std::vector<uint8_t>& data, const std::string& fullPath, int permissions) const {
  const int fd = createNewFile(fullPath, permissions);
  if (fd < 0) {
    logError("FileUtils", "cannot write %s (%s)", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  int failure = writeAll(fd, fullPath, data.data(), data.size());
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return true;
  ::unlink(fullPath.c_str());
  logError("FileUtils", "cannot write %s (%s)", fullPath.c_str(), std::strerror(failure));
  return false;
}

bool FileUtils::replaceFile(const std::string& fullPath, const void* data, size_t size, std::string* error,
                            bool* created, int permissions) const {
  if (created) *created = false;
  std::string temporary;
  const int fd = createTemporaryBeside(fullPath, &temporary, permissions);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  if (created) *created = true;
  int failure = writeAll(fd, temporary, data, size);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;  // the bytes reach the disk before the name does
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(temporary.c_str(), fullPath.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  ::unlink(temporary.c_str());
  if (error) *error = std::strerror(failure);
  return false;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
  std::string path = fullPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return makeDirectories(path, 0755);
}

bool FileUtils::removeFile(const std::string& fullPath) const { return std::remove(fullPath.c_str()) == 0; }

}  // namespace engine
