// Scale label pictures: a numbered-notation degree (1..7) with its sharp and octave dots, on a
// small dark tile so it reads over any string or skin.
#include "Generators.h"

#include <set>

namespace pictures {

namespace {

const char* const kOpenWords[5] = {"one", "two", "three", "five", "six"};
const char* const kPressedWords[5] = {"one#", "two#", "four", "five#", "seven"};

struct KeyStart {
  int word;    // index in the open cycle of string 0
  int octave;  // octave marks of string 0: negative = down
};
// Keys 1..7 (D, G, C, F, Bb, A, E).
const KeyStart kKeyStarts[7] = {{0, -2}, {3, -3}, {1, -2}, {4, -3}, {2, -3}, {2, -3}, {4, -3}};

std::string marks(int octave) { return octave < 0 ? std::string(-octave, '-') : std::string(octave, '+'); }

int digitOf(const std::string& word) {
  static const char* const names[7] = {"one", "two", "three", "four", "five", "six", "seven"};
  for (int d = 0; d < 7; ++d)
    if (word == names[d]) return d + 1;
  return 0;
}

void drawLabel(Canvas& c, const std::string& stem, const Palette& p) {
  size_t end = stem.find_first_of("#-+");
  std::string word = stem.substr(0, end);
  bool sharp = end != std::string::npos && stem[end] == '#';
  int down = 0, up = 0;
  for (char ch : stem) {
    if (ch == '-') ++down;
    if (ch == '+') ++up;
  }
  const double W = c.width();
  c.fillRoundedRect(1, 1, W - 2, c.height() - 2, 10, p["ink"].withAlpha(0.74));
  c.strokeRoundedRect(1.5, 1.5, W - 3, c.height() - 3, 9.5, 1.2, p["glow.gold"].withAlpha(0.8));
  Rgba ink = p["glow.white"];
  TextStyle digit;
  digit.family = kSansFamily;
  digit.pixelSize = 30;
  digit.bold = true;
  digit.colour = ink;
  const double cx = sharp ? W / 2 + 5 : W / 2;
  c.drawInkCentred(std::to_string(digitOf(word)), cx, 32, digit);
  if (sharp) {
    TextStyle s = digit;
    s.pixelSize = 17;
    s.colour = p["glow.gold"];
    c.drawInkCentred("#", 9, 21, s);
  }
  for (int k = 0; k < down; ++k) c.circle(cx, 48 + 5.5 * k, 2.1, ink);
  for (int k = 0; k < up; ++k) c.circle(cx, 15.5 - 5.5 * k, 2.1, ink);
}

}  // namespace

std::vector<std::string> scaleLabelStems() {
  std::set<std::string> stems;
  for (const KeyStart& key : kKeyStarts) {
    for (int i = 0; i < 21; ++i) {
      int pos = key.word + i;
      int octave = key.octave + pos / 5;
      stems.insert(kOpenWords[pos % 5] + marks(octave));
      stems.insert(kPressedWords[pos % 5] + marks(octave));
    }
  }
  return {stems.begin(), stems.end()};
}

void makeScaleLabels(Context& ctx) {
  for (const std::string& stem : scaleLabelStems())
    drawLabel(ctx.out.add("Pic_Res/iPhone/zither", stem + "_ipad.png", 40, 64), stem, ctx.palette);
}

}  // namespace pictures
