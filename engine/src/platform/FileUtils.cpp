// Search-path resolution with a look-up cache, whole-file reads and writes, the writable directory.
#include "engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// mkdir -p
bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || isDirectory(partial)) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return isDirectory(path);
}

// Writes all of `data` to `path` (truncating it); 0, or the errno of the first failure.
int writeWhole(const std::string& path, const void* data, size_t size, bool* created = nullptr) {
  if (created) *created = false;
  if (const int fault = writeFaultAtOpen(path)) return fault;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return errno;
  if (created) *created = true;
  int failure = writeFaultAtWrite(path);
  if (failure == 0 && size > 0 && std::fwrite(data, 1, size, file) != size) failure = errno ? errno : EIO;
  if (failure == 0 && std::fflush(file) != 0) failure = errno;
  if (std::fclose(file) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace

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
  if (!makeDirectories(writablePath_.substr(0, writablePath_.size() - 1))) {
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

bool FileUtils::replaceFile(const std::string& fullPath, const void* data, size_t size, std::string* error,
                            bool* created) const {
  const std::string temporary = fullPath + ".tmp";
  errno = 0;
  int failure = writeWhole(temporary, data, size, created);
  if (failure == 0 && std::rename(temporary.c_str(), fullPath.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  std::remove(temporary.c_str());
  if (error) *error = std::strerror(failure);
  return false;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
  std::string path = fullPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return makeDirectories(path);
}

bool FileUtils::removeFile(const std::string& fullPath) const { return std::remove(fullPath.c_str()) == 0; }

}  // namespace engine
