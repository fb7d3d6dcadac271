// Checks the picture generator's source files: the shipped palette and texts load, and a
// malformed line is reported with its file and line.
#include "Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(PictureContent, ShippedPaletteAndTextsLoad) {
  pictures::Palette palette;
  pictures::Texts texts;
  std::string error;
  EXPECT_TRUE(palette.load(std::string(GZ_PICTURES_CONTENT) + "/palette.txt", &error)) << error;
  EXPECT_TRUE(texts.load(std::string(GZ_PICTURES_CONTENT) + "/texts.txt", &error)) << error;
  EXPECT_NEAR(palette["red.gold"].r, 0xdc / 255.0, 1e-9);
  EXPECT_EQ(texts.lines("board.verse").size(), 2u);
}

TEST(PictureContent, MalformedLinesNameFileAndLine) {
  const fs::path file = fs::temp_directory_path() / ("gz_content_" + std::to_string(::getpid()) + ".txt");
  const struct {
    bool palette;
    const char* text;
    const char* error;
  } cases[] = {
      {true, "# colours\nred = #12345\n", ":2: expected 'name = #RRGGBB'"},
      {true, "red = #123456\ngold = 123456\n", ":2: expected 'name = #RRGGBB'"},
      {true, "red = #123456\nred = #654321\n", ":2: colour 'red' given twice"},
      {false, "stray line\n[a]\ntext\n", ":1: text before the first [section]"},
      {false, "[a]\nx\n[a]\ny\n", ":3: section 'a' given twice"},
      {false, "[a\ntext\n", ":1: expected '[section]'"},
  };
  for (const auto& c : cases) {
    std::ofstream(file) << c.text;
    std::string error;
    bool ok =
        c.palette ? pictures::Palette().load(file.string(), &error) : pictures::Texts().load(file.string(), &error);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(error, file.string() + c.error) << c.text;
  }
  fs::remove(file);
}

}  // namespace
