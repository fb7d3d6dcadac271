// Keeps paths that come from host calls inside the writable directory.
// Pure path arithmetic: nothing is read from the disk.
#pragma once

#include <string>

namespace host {

// The lexically normalised absolute form of `path` (a relative one is taken from `root`), or ""
// when it is empty or would leave `root` (a ".." too many, an absolute path elsewhere).
std::string pathInsideRoot(const std::string& root, const std::string& path);

}  // namespace host
