// The default resource folder, found from the program's own file: the installed layout first, then
// the build tree's, and the installed one named when neither exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResourceLocation.h"
#include "engine/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct LayoutCase {
  const char* name;
  std::vector<const char*> folders;  // made under the temporary root
  const char* file;                  // an empty file made under the root, or nullptr
  const char* program;               // the program's file, under the root
  const char* expected;              // the resource folder, under the root
};

TEST(DesktopResourceLocation, FoundBesideTheProgramInstalledOrBuilt) {
  const LayoutCase cases[] = {
      {"installed", {"usr/bin", "usr/share/guzheng"}, nullptr, "usr/bin/guzheng", "usr/share/guzheng"},
      {"build tree", {"build/desktop", "build/Resources"}, nullptr, "build/desktop/guzheng", "build/Resources"},
      {"both: the installed one wins",
       {"p/bin", "p/share/guzheng", "p/Resources"},
       nullptr,
       "p/bin/guzheng",
       "p/share/guzheng"},
      {"neither: the installed one is named", {"opt/bin"}, nullptr, "opt/bin/guzheng", "opt/share/guzheng"},
      {"a file of that name is no folder",
       {"q/bin", "q/share", "q/Resources"},
       "q/share/guzheng",
       "q/bin/guzheng",
       "q/Resources"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::TempDir root("gz-layout");
    for (const char* folder : c.folders) fs::create_directories(fs::path(root.path()) / folder);
    if (c.file != nullptr) std::ofstream(root.file(c.file)).put('x');
    EXPECT_EQ(desktop::defaultResourceDirectory(root.file(c.program)), root.file(c.expected));
  }
}

TEST(DesktopResourceLocation, OwnProgramPathIsThisProgramsFile) {
  const std::string self = desktop::ownProgramPath("fallback");
  EXPECT_TRUE(fs::is_regular_file(self)) << self;
  EXPECT_EQ(fs::path(self).filename(), "desktop_tests");
}

}  // namespace
