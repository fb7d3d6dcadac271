// Lexical containment: normalise, then compare path components with the root's.
// Symbolic links are not resolved; the writable directory is the app's own.
#include "WritablePath.h"

#include <filesystem>

namespace host {

std::string pathInsideRoot(const std::string& root, const std::string& path) {
  namespace fs = std::filesystem;
  if (root.empty() || path.empty()) return "";
  fs::path base = fs::path(root).lexically_normal();
  if (!base.has_filename()) base = base.parent_path();  // "/w/data/" -> "/w/data"
  fs::path full = fs::path(path);
  if (full.is_relative()) full = base / full;
  full = full.lexically_normal();
  // Component-wise prefix test: "/w/data" must not accept "/w/database".
  auto b = base.begin(), f = full.begin();
  for (; b != base.end(); ++b, ++f) {
    if (f == full.end() || *b != *f) return "";
  }
  if (f == full.end() || f->empty()) return "";  // the root itself is no file
  return full.string();
}

}  // namespace host
