// Looks the instrument's essential files up by stat in each resource folder, and words the refusal.
// A few other missing files are not checked here: they are logged where they are used.
#include "ResourceCheck.h"

#include <sys/stat.h>

namespace desktop {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withSlash(const std::string& path) { return path.empty() || path.back() == '/' ? path : path + "/"; }

}  // namespace

std::vector<std::string> missingResources(const std::string& root, const std::vector<std::string>& folders,
                                          const std::vector<std::string>& required) {
  std::vector<std::string> missing;
  const std::string base = withSlash(root);
  for (const std::string& name : required) {
    bool found = false;
    for (const std::string& folder : folders) {
      if (isRegularFile(base + withSlash(folder) + name)) {
        found = true;
        break;
      }
    }
    if (!found) missing.push_back(name);
  }
  return missing;
}

std::string brokenResourcesMessage(const std::string& program, const std::string& root,
                                   const std::vector<std::string>& missing, size_t required) {
  std::string names;
  for (size_t i = 0; i < missing.size() && i < 3; ++i) names += (i ? ", " : "") + missing[i];
  if (missing.size() > 3) names += ", ...";
  return program + ": the resources folder \"" + root + "\" lacks " + std::to_string(missing.size()) + " of the " +
         std::to_string(required) + " files the instrument needs (" + names +
         ").\n  Build the resources with ./run.sh, or point --resources at build/Resources.\n";
}

}  // namespace desktop
