// Finds resources by bare file name through ordered search paths, and owns the writable directory.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Creates "<fullPath>.tmp-XXXXXX" with a fresh random suffix, exclusively (O_CREAT | O_EXCL |
// O_NOFOLLOW): never an existing file, never through a symbolic link planted there, never one that
// another program writes at the same time. Returns the open descriptor (the caller closes it and
// renames or removes the file) with `temporaryPath` set, or -1 with errno set. Any thread.
// `permissions` are those of a new file (before the umask).
int createTemporaryBeside(const std::string& fullPath, std::string* temporaryPath, int permissions = 0666);

// Creates `fullPath` as a new, empty file of the caller's own (O_CREAT | O_EXCL | O_NOFOLLOW) with
// `permissions`: a regular file or a symbolic link already of that name is unlinked first, so
// nothing is ever written through a link planted there; anything else there (a folder, a FIFO, a
// device) is left alone and refused (EEXIST). Returns the open descriptor (written only), or -1
// with errno set. Any thread.
int createNewFile(const std::string& fullPath, int permissions);

class FileUtils {
 public:
  static FileUtils* getInstance();

  // Folder that relative search paths are taken from; stored with a trailing '/'.
  void setResourceRoot(const std::string& directory);
  const std::string& getResourceRoot() const { return resourceRoot_; }

  // Replaces the whole list (the default list holds only the root itself). Earlier folders win.
  // Folders that do not exist are skipped, with one log line each.
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // The directory the app may write to, always ending with '/'. Created if missing (each folder
  // made 0700, the user's alone);
  // returns false (and logs) when it cannot be created or written.
  bool setWritablePath(const std::string& directory);
  std::string getWritablePath() const { return writablePath_; }

  // Full path of a bare name through the search paths; an absolute or existing path is returned
  // as it is. Empty when the file is found nowhere.
  std::string fullPathForFilename(const std::string& filename) const;
  bool isFileExist(const std::string& path) const;

  // Whole file as bytes; `ok` (when given) says whether it could be read. Names go through
  // fullPathForFilename.
  std::vector<uint8_t> getDataFromFile(const std::string& filename, bool* ok = nullptr) const;
  std::string getStringFromFile(const std::string& filename, bool* ok = nullptr) const;
  // Writes bytes to an absolute path; false (and logs) on failure.
  bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
  // Replaces the file at an absolute path whole: written to a new temporary file beside it
  // (createTemporaryBeside), synced, then renamed over it, so a crash or a full disk never leaves a
  // half file and the old one stays on failure. False with `error` (errno's words) set; nothing is
  // logged. `created`, when given, tells whether the temporary file could be made at all (false:
  // nothing was written).
  bool replaceFile(const std::string& fullPath, const void* data, size_t size, std::string* error,
                   bool* created = nullptr, int permissions = 0666) const;
  // Writes bytes to a new file at an absolute path (createNewFile, then synced); false (and logs) on
  // failure, when nothing of it is left.
  bool writeNewFile(const std::vector<uint8_t>& data, const std::string& fullPath, int permissions) const;
  bool createDirectory(const std::string& fullPath) const;
  bool removeFile(const std::string& fullPath) const;

  // Forgets cached look-ups (after files were added to the resource tree).
  void purgeCachedEntries() { cache_.clear(); }

 private:
  FileUtils();
  std::string resourceRoot_;
  std::vector<std::string> searchPaths_;
  std::vector<std::string> resolvedSearchPaths_;  // absolute, existing, each ending with '/'
  std::string writablePath_;
  mutable std::unordered_map<std::string, std::string> cache_;
  void resolveSearchPaths();
};

}  // namespace engine
