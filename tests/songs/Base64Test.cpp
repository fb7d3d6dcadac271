// The Base64 decoder: padding, incomplete groups, skipped bytes (white space and 128..255), the
// capacity rule with its terminating zero, and round trips of random bytes through the tool's encoder.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Base64.h"
#include "Platform/publicTools/CBase64.h"

namespace {

struct Decoded {
  std::string bytes;
  bool terminated = false;  // a zero byte right after the output
};

Decoded decode(const std::string& text, int capacity) {
  std::string buffer(static_cast<size_t>(capacity > 0 ? capacity : text.size() + 1) + 8, '\x55');
  int length = capacity;
  CBase64 decoder;
  EXPECT_TRUE(decoder.Decode(text.data(), static_cast<int>(text.size()), &buffer[0], &length));
  return {buffer.substr(0, static_cast<size_t>(length)), buffer[static_cast<size_t>(length)] == '\0'};
}

struct Case {
  const char* name;
  std::string text;
  int capacity;
  std::string expected;
};

TEST(Base64, DecodesAsTheRulesSay) {
  const Case cases[] = {
      {"two bytes before one pad", "TWE=", 100, "Ma"},
      {"one byte before two pads", "TQ==", 100, "M"},
      {"three bytes", "TWFu", 100, "Man"},
      {"incomplete last group of three dropped", "TWFuTWE", 100, "Man"},
      {"incomplete last group of two dropped", "TWFuTW", 100, "Man"},
      {"spaces and line breaks skipped", "T W\r\nF\tu", 100, "Man"},
      {"pad at a group's start ends it", "TWFu=TWFu", 100, "Man"},
      // "T" is 19: the one byte it gives is 19 << 2.
      {"a lone value before the pad: its six bits shifted by two", "TWFuT=", 100,
       "Man" + std::string(1, char(19 << 2))},
      {"capacity 6 keeps one group", "TWFuTWFu", 6, "Man"},
      {"capacity 7 keeps both", "TWFuTWFu", 7, "ManMan"},
      {"capacity applies to the padded group", "TWFuTWE=", 6, "Man"},
      {"capacity 0 is the text's length", "TWFuTWFu", 0, "ManMan"},
      {"empty text", "", 10, ""},
      {"text of nothing but skipped bytes", "\x80\xff\xc3\xa9 *!", 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(c.text, c.capacity);
    EXPECT_EQ(d.bytes, c.expected);
    EXPECT_TRUE(d.terminated);
  }
}

TEST(Base64, BytesAbove127AreSkippedWhereverTheyStand) {
  std::string noisy;
  for (int b = 128; b < 256; ++b) noisy.push_back(static_cast<char>(b));
  const std::string text = noisy + "5bCP" + noisy + "6LCD" + noisy;  // "小调"
  EXPECT_EQ(decode(text, 100).bytes, "小调");
}

TEST(Base64, RandomBytesSurviveARoundTripThroughTheToolsEncoder) {
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    std::string bytes(random() % 200, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    std::string text = songdb::base64Encode(bytes);
    if (trial % 3 == 0) text.insert(random() % (text.size() + 1), "\n ");
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Decoded d = decode(text, static_cast<int>(bytes.size()) + 4);
    EXPECT_EQ(d.bytes, bytes);
    EXPECT_TRUE(d.terminated);
  }
}

}  // namespace
