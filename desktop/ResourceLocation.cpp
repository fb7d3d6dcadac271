// Finds the resource folder relative to the program's own location, so that an installed program
// and one run from the build tree both work without a path compiled in.
#include "ResourceLocation.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace desktop {

std::string ownProgramPath(const std::string& fallback) {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return fallback;
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string defaultResourceDirectory(const std::string& programPath) {
  namespace fs = std::filesystem;
  // /proc/self/exe has its links resolved already, so the folder above is found by name alone.
  const fs::path folder = fs::absolute(fs::path(programPath)).parent_path();
  const fs::path installed = (folder / "../share/guzheng").lexically_normal();
  const fs::path built = (folder / "../Resources").lexically_normal();
  std::error_code ec;
  if (fs::is_directory(installed, ec)) return installed.string();
  if (fs::is_directory(built, ec)) return built.string();
  return installed.string();
}

}  // namespace desktop
