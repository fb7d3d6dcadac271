// Command-line parsing of the desktop program: accepted forms, defaults and rejected input.
#include <gtest/gtest.h>

#include <filesystem>

#include "Options.h"

namespace {

using desktop::Options;
using desktop::ParseResult;

Options defaults() {
  Options d;
  d.resources = "/build/Resources";
  d.data = "/home/u/.local/share/guzheng";
  return d;
}

TEST(DesktopOptions, AcceptedForms) {
  Options o;
  std::string error;
  ASSERT_EQ(desktop::parseOptions({}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_EQ(o.windowWidth, 1136);
  EXPECT_EQ(o.windowHeight, 640);
  EXPECT_EQ(o.resources, "/build/Resources");
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.recordSource, host::RecordSource::Mix);

  ASSERT_EQ(
      desktop::parseOptions({"--window", "800x600", "--resources=/r", "--data", "/d", "--headless", "--frames", "30"},
                            defaults(), &o, &error),
      ParseResult::Run);
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.windowHeight, 600);
  EXPECT_EQ(o.resources, "/r");
  EXPECT_EQ(o.data, "/d");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  ASSERT_EQ(desktop::parseOptions({"--record-source", "mic"}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_EQ(o.recordSource, host::RecordSource::Microphone);
  ASSERT_EQ(desktop::parseOptions({"--record-source=mix"}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_EQ(o.recordSource, host::RecordSource::Mix);

  EXPECT_EQ(desktop::parseOptions({"--frames", "3", "--help"}, defaults(), &o, &error), ParseResult::Help);
}

// A relative data folder is taken against the working directory at start, so the recorder and the
// publisher, which join file names to it, name the same files.
TEST(DesktopOptions, ARelativeDataFolderIsMadeAbsolute) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    const char* given;
    std::string expected;
  };
  for (const Case& c : {Case{"./rel2", cwd + "/rel2"}, Case{"rel2/", cwd + "/rel2/"}, Case{"a/./b", cwd + "/a/b"},
                        Case{"../up", cwd + "/../up"}, Case{"/abs/./d", "/abs/d"}, Case{"/d", "/d"}}) {
    EXPECT_EQ(desktop::absoluteFolder(c.given), c.expected) << c.given;
  }
  Options o;
  std::string error;
  ASSERT_EQ(desktop::parseOptions({"--data", "./rel2"}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_EQ(o.data, cwd + "/rel2");
  ASSERT_EQ(desktop::parseOptions({"--data=rel2", "--resources", "./res"}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_EQ(o.data, cwd + "/rel2");
  EXPECT_EQ(o.resources, "./res") << "resources are found relative to the working directory as given";
}

TEST(DesktopOptions, WindowShapeAndLogOptions) {
  Options o;
  std::string error;
  ASSERT_EQ(desktop::parseOptions({}, defaults(), &o, &error), ParseResult::Run);
  EXPECT_FALSE(o.windowGiven) << "the size remembered from the last run applies";
  EXPECT_FALSE(o.keepAspect);
  EXPECT_FALSE(o.verbose);
  EXPECT_EQ(o.logFile, "");
  ASSERT_EQ(desktop::parseOptions({"--keep-aspect", "--window=1600x700", "--verbose", "--log", "/tmp/g.log"},
                                  defaults(), &o, &error),
            ParseResult::Run);
  EXPECT_TRUE(o.windowGiven);
  EXPECT_TRUE(o.keepAspect);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.logFile, "/tmp/g.log");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--log"}, {"--log="}, {"--verbose=1"}, {"--keep-aspect=yes"}}) {
    EXPECT_EQ(desktop::parseOptions(bad, defaults(), &o, &error), ParseResult::Error) << bad[0];
  }
}

TEST(DesktopOptions, RejectedInputNamesTheArgument) {
  struct Bad {
    std::vector<std::string> args;
    const char* named;  // what the error message must mention
  };
  const Bad cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"game.scene"}, "game.scene"},
      {{"--window", "800"}, "800"},
      {{"--window", "0x600"}, "0x600"},
      {{"--window", "800x-1"}, "800x-1"},
      {{"--window", "axb"}, "axb"},
      {{"--window"}, "--window"},
      {{"--frames", "0"}, "0"},
      {{"--frames", "12abc"}, "12abc"},
      {{"--frames", "99999999999"}, "99999999999"},
      {{"--resources="}, "--resources"},
      {{"--headless=yes"}, "--headless"},
      {{"--record-source", "speaker"}, "speaker"},
      {{"--record-source="}, "\"\""},
      {{"--record-source"}, "--record-source"},
  };
  for (const Bad& c : cases) {
    Options o;
    std::string error;
    EXPECT_EQ(desktop::parseOptions(c.args, defaults(), &o, &error), ParseResult::Error) << c.args[0];
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(DesktopOptions, DefaultDataDirectoryFollowsXdg) {
  EXPECT_EQ(desktop::defaultDataDirectory("/x/data", "/home/u"), "/x/data/guzheng");
  EXPECT_EQ(desktop::defaultDataDirectory("relative", "/home/u"), "/home/u/.local/share/guzheng");
  EXPECT_EQ(desktop::defaultDataDirectory(nullptr, "/home/u"), "/home/u/.local/share/guzheng");
  EXPECT_EQ(desktop::defaultDataDirectory("", nullptr), "");
}

// A damaged settings file may remember any size: too small is raised to the minimum (and said),
// what cannot be a size leaves the default, a usable size is taken as it is.
TEST(DesktopOptions, ARememberedWindowSizeIsRaisedToTheMinimumOrRefused) {
  const struct {
    int width, height;
    bool taken;
    int expectedWidth, expectedHeight;
    const char* note;
  } cases[] = {
      {1, 1, true, 480, 270, "remembered window size 1x1 is below the smallest usable 480x270; opening 480x270"},
      {1136, 100, true, 1136, 270, "opening 1136x270"},
      {300, 900, true, 480, 900, "opening 480x900"},
      {480, 270, true, 480, 270, ""},
      {1920, 1080, true, 1920, 1080, ""},
      {0, 640, false, 1136, 640, "remembered window size 0x640 is not a size"},
      {-5, -5, false, 1136, 640, "is not a size"},
      {20000, 640, false, 1136, 640, "is not a size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    int width = 1136, height = 640;
    std::string note;
    EXPECT_EQ(desktop::storedWindowSize(c.width, c.height, &width, &height, &note), c.taken);
    EXPECT_EQ(width, c.expectedWidth);
    EXPECT_EQ(height, c.expectedHeight);
    if (c.note[0] == '\0')
      EXPECT_TRUE(note.empty()) << note;
    else
      EXPECT_NE(note.find(c.note), std::string::npos) << note;
  }
}

}  // namespace
