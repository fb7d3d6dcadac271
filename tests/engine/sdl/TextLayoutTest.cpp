// Line breaking of label text: spaces, CJK characters, explicit newlines and over-long words.
#include <gtest/gtest.h>

#include "render/TextLayout.h"

namespace {

// Every character is one unit wide, so widths read as character counts.
float charCount(const std::string& s) { return static_cast<float>(engine::decodeUtf8(s).size()); }

struct BreakCase {
  const char* name;
  std::string text;
  float width;
  std::vector<std::string> lines;
};

TEST(TextLayout, BreaksLinesAtSpacesCjkAndNewlines) {
  const BreakCase cases[] = {
      {"no limit keeps one line", "hello world", 0, {"hello world"}},
      {"fits exactly", "hello", 5, {"hello"}},
      {"breaks at the space, drops it", "hello world", 7, {"hello", "world"}},
      {"several spaces between words", "ab  cd", 3, {"ab", "cd"}},
      {"explicit newline always breaks", "a\nb", 0, {"a", "b"}},
      {"empty line kept", "a\n\nb", 10, {"a", "", "b"}},
      {"CJK breaks between characters", "古筝演奏", 3, {"古筝演", "奏"}},
      {"CJK then latin", "曲库 song", 3, {"曲库", "son", "g"}},
      {"word longer than the line is split", "abcdefg", 3, {"abc", "def", "g"}},
      {"empty text", "", 4, {""}},
      {"a comma never starts a line", "古筝，演奏", 2, {"古", "筝，", "演奏"}},
      {"closing marks stay together", "弹奏。”好", 3, {"弹", "奏。”", "好"}},
      {"an opening mark never ends a line", "古筝《渔舟", 3, {"古筝", "《渔舟"}},
  };
  for (const BreakCase& c : cases) {
    EXPECT_EQ(engine::breakLines(c.text, c.width, charCount), c.lines) << c.name;
  }
}

TEST(TextLayout, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(engine::decodeUtf8("a\xE5\x8F\xA4"), (std::vector<uint32_t>{'a', 0x53E4}));
  EXPECT_EQ(engine::decodeUtf8("\xE5\x8F"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(engine::decodeUtf8("\xFF"
                               "b"),
            (std::vector<uint32_t>{0xFFFD, 'b'}));
}

}  // namespace
