// A fresh directory under the system's temporary folder for a test or benchmark, removed with
// everything in it when the object goes. Header only: it needs nothing but the standard library.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace engine {
namespace testing {

class TempDir {
 public:
  // Makes <temporary folder>/<prefix>-XXXXXX; path() stays empty when that fails.
  explicit TempDir(const std::string& prefix = "gz") {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing '/'.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Files left beside `fullPath` by a replace through a temporary ("<name>.tmp", "<name>.tmp-XXXXXX").
inline std::vector<std::string> temporariesBeside(const std::string& fullPath) {
  const std::filesystem::path path(fullPath);
  const std::string prefix = path.filename().string() + ".tmp";
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  return found;
}

}  // namespace testing
}  // namespace engine
