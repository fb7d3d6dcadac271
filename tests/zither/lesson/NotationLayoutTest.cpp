// The numbered notation's layout on its own: a table of bars (long notes, dotted rhythms,
// sixteenths, chords, pressed notes, octaves, rests, accidentals, meters) written back as text from
// the glyphs, the lines under each beat, and the phrases a loop can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "zither/NotationLayout.h"
#include "zither/NotationStrip.h"

namespace {

// The glyphs read back as a line of text: a degree as "#4'__^" (accidental, octave marks, one "_" per
// underline, "^" when pressed, "~" before a tied repeat), "0" a rest, "-" a dash, "." a dot (with its
// underlines), "|" a bar line, "||" the end; the notes of a chord stacked as "[low high]".
std::string written(const NotationLayout& layout) {
  std::map<float, std::vector<const NotationGlyph*>> byX;
  for (const NotationGlyph& g : layout.glyphs) byX[g.x].push_back(&g);
  std::string out;
  for (const auto& slot : byX) {
    std::vector<const NotationGlyph*> glyphs = slot.second;
    std::sort(glyphs.begin(), glyphs.end(),
              [](const NotationGlyph* a, const NotationGlyph* b) { return a->stack < b->stack; });
    std::string symbol;
    for (const NotationGlyph* g : glyphs) {
      std::string one;
      switch (g->kind) {
        case GlyphKind::Degree:
          one = std::string(g->tied ? "~" : "") +
                (g->accidental > 0   ? "#"
                 : g->accidental < 0 ? "b"
                                     : "") +
                std::to_string(g->degree) + std::string(std::max(g->octave, 0), '\'') +
                std::string(std::max(-g->octave, 0), ',') + std::string(g->underlines, '_') + (g->pressed ? "^" : "");
          break;
        case GlyphKind::Rest:
          one = "0" + std::string(g->underlines, '_');
          break;
        case GlyphKind::Dash:
          one = "-";
          break;
        case GlyphKind::Dot:
          one = "." + std::string(g->underlines, '_');
          break;
        case GlyphKind::BarLine:
          one = "|";
          break;
        case GlyphKind::EndLine:
          one = "||";
          break;
      }
      symbol += (symbol.empty() ? "" : " ") + one;
    }
    if (glyphs.size() > 1) symbol = "[" + symbol + "]";
    out += (out.empty() ? "" : " ") + symbol;
  }
  return out;
}

// Key 1=D: D4 (25) is 1, E 27 is 2, F# 29 is 3, G 30 is 4, A 32 is 5, B 34 is 6, C# 36 is 7.
constexpr int k1 = 25, k2 = 27, k3 = 29, k4 = 30, k5 = 32, k6 = 34, k7 = 36;

std::vector<NotationBar> bars(int count, int beats, int unit = 4) {
  std::vector<NotationBar> out;
  for (int b = 0; b < count; ++b) out.push_back(NotationBar{b * beats * 32 / unit, beats, unit});
  return out;
}

struct LayoutCase {
  const char* what;
  std::vector<NotationNote> notes;  // note, onset, length, pressed
  std::vector<NotationBar> bars;
  const char* expected;
  int tonic = 25;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class NotationLayoutTableTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NotationLayoutTableTest, WritesTheBarAsABookDoes) {
  NotationSong song;
  song.tonic = GetParam().tonic;
  song.notes = GetParam().notes;
  song.bars = GetParam().bars;
  EXPECT_EQ(written(layoutNotation(song)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, NotationLayoutTableTest,
    ::testing::Values(
        LayoutCase{"half note", {{k5, 0, 16}}, bars(1, 2), "5 - ||"},
        LayoutCase{"held over the bar line", {{k5, 0, 24}}, bars(2, 2), "5 - | - 0 ||"},
        LayoutCase{"dotted quarter and eighth", {{k3, 0, 12}, {k4, 12, 4, true}}, bars(1, 2), "3 . 4_^ ||"},
        LayoutCase{
            "dotted eighth and sixteenth", {{k6 - 12, 0, 6}, {k1, 6, 2}, {k5, 8, 8}}, bars(1, 2), "6,_ ._ 1__ 5 ||"},
        LayoutCase{"four sixteenths",
                   {{k1, 0, 2}, {k2, 2, 2}, {k3, 4, 2}, {k5, 6, 2}, {k5, 8, 8}},
                   bars(1, 2),
                   "1__ 2__ 3__ 5__ 5 ||"},
        LayoutCase{"chord held two beats", {{k5 - 12, 0, 16}, {k5 - 24, 0, 16}}, bars(1, 2), "[5,, 5,] - ||"},
        LayoutCase{"pressed notes", {{k4, 0, 8, true}, {k7 - 12, 8, 8, true}}, bars(1, 2), "4^ 7,^ ||"},
        LayoutCase{"octaves",
                   {{k1 + 12, 0, 8}, {k1 + 24, 8, 8}, {k5 - 24, 16, 8}, {k6 - 12, 24, 8}},
                   bars(2, 2),
                   "1' 1'' | 5,, 6, ||"},
        LayoutCase{"rests before and between", {{k5, 8, 4}, {k5, 20, 4}}, bars(1, 3), "0 5_ 0_ 0_ 5_ ||"},
        LayoutCase{"syncopation tied over the beat", {{k5, 4, 8}}, bars(1, 2), "0_ 5_ ~5_ 0_ ||"},
        LayoutCase{"sharps and flats in 1=G", {{18 + 6, 0, 8}, {18 + 10, 8, 8}}, bars(1, 2), "#4 b7 ||", 18},
        LayoutCase{"three four", {{k1, 0, 24}, {k2, 24, 8}, {k3, 32, 16}}, bars(2, 3), "1 - - | 2 3 - ||"},
        LayoutCase{"no bars: four four filled in", {{k1, 0, 8}, {k2, 8, 24}, {k3, 32, 8}}, {}, "1 2 - - | 3 0 0 0 ||"},
        LayoutCase{"the last bar repeated over notes past it",
                   {{k1, 0, 8}, {k2, 8, 8}, {k3, 16, 16}},
                   bars(1, 2),
                   "1 2 | 3 - ||"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(NotationLayoutTest, LinesJoinTheShortNotesOfOneBeatAndStopAtTheBeat) {
  // | 1/ 2// 3// 5/ 6/ |: one eighth line under each beat, a second line under the two sixteenths only.
  NotationSong song;
  song.notes = {{k1, 0, 4}, {k2, 4, 2}, {k3, 6, 2}, {k5, 8, 4}, {k6, 12, 4}};
  song.bars = bars(1, 2);
  const NotationLayout layout = layoutNotation(song);
  auto x = [&](int note) { return layout.xOfNote(note); };
  std::vector<NotationUnderline> first, second;
  for (const NotationUnderline& u : layout.underlines) (u.level == 1 ? first : second).push_back(u);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_LT(first[0].x0, x(0));
  EXPECT_GT(first[0].x1, x(2));
  EXPECT_LT(first[0].x1, x(3)) << "the first beat's line stops before the second beat";
  EXPECT_GT(second[0].x0, x(0));
  EXPECT_LT(second[0].x0, x(1));
  EXPECT_GT(second[0].x1, x(2));
  EXPECT_LT(first[1].x0, x(3));
  EXPECT_GT(first[1].x1, x(4));
}

TEST(NotationLayoutTest, NotesRunLeftToRightAndEachBarFindsItsOwn) {
  NotationSong song;
  song.notes = {{k1, 0, 8}, {k2, 8, 8}, {k3, 16, 4}, {k5, 20, 4}, {k6, 24, 16}, {k6 - 12, 24, 16}, {k1, 40, 8}};
  song.bars = bars(3, 2);
  const NotationLayout layout = layoutNotation(song);
  ASSERT_EQ(layout.bars.size(), 3u);
  float last = -1;
  for (int i = 0; i < static_cast<int>(song.notes.size()); ++i) {
    const float x = layout.xOfNote(i);
    EXPECT_GE(x, last) << "note " << i;
    last = x;
  }
  EXPECT_EQ(layout.xOfNote(4), layout.xOfNote(5)) << "a chord's notes share their place";
  EXPECT_EQ(layout.barAt(layout.xOfNote(1)), 0);
  EXPECT_EQ(layout.barAt(layout.xOfNote(3)), 1);
  EXPECT_EQ(layout.barAt(layout.xOfNote(6)), 2);
  EXPECT_EQ(layout.barAt(-5), 0);
  EXPECT_EQ(layout.barAt(layout.width + 5), 2);
  EXPECT_GT(layout.width, layout.bars.back().x1);
}

TEST(NotationLayoutTest, PhrasesEndOnARestOrALongNoteOnceFourBarsLongAndKeepAHeldNoteWhole) {
  // Bars 1-4 end on a long note; 5-8 hold their last note into bar 9, which ends on a rest; 10-11 end the song.
  NotationSong song;
  int at = 0;
  auto bar = [&](std::vector<std::pair<int, int>> notes) {
    for (const auto& n : notes) {
      if (n.first > 0) song.notes.push_back({n.first, at, n.second});
      at += n.second;
    }
  };
  bar({{k5, 8}, {k6, 8}});
  bar({{k2, 16}});
  bar({{k1, 8}, {k2, 8}});
  bar({{k2, 16}});
  bar({{k5, 8}, {k2, 8}});
  bar({{k1, 8}, {k6, 8}});
  bar({{k5, 8}, {k5, 8}});
  song.notes.push_back({k5, at, 24});
  at += 24;
  bar({{0, 8}});
  bar({{k1, 8}, {k2, 8}});
  bar({{k1, 16}});
  song.bars = bars(11, 2);
  const std::vector<BarSpan> phrases = phrasesOf(song);
  ASSERT_EQ(phrases.size(), 3u);
  EXPECT_EQ(phrases[0].first, 0);
  EXPECT_EQ(phrases[0].last, 3);
  EXPECT_EQ(phrases[1].first, 4);
  EXPECT_EQ(phrases[1].last, 8);
  EXPECT_EQ(phrases[2].first, 9);
  EXPECT_EQ(phrases[2].last, 10);
}

}  // namespace

namespace {

TEST(NotationStripHeaderTest, NamesTheKeyOfDegreeOneInAnyOctaveAndTheMeter) {
  const struct {
    int tonic;
    NotationBar bar;
    const char* text;
  } cases[] = {{25, {0, 2, 4}, "1=D  2/4"},
               {18, {0, 3, 4}, "1=G  3/4"},
               {33, {0, 4, 4}, "1=bB  4/4"},
               {29 - 12, {0, 6, 8}, "1=#F  6/8"},
               {13, {0, 5, 4}, "1=D  5/4"}};
  for (const auto& c : cases) EXPECT_EQ(NotationStrip::keyAndMeterText(c.tonic, c.bar), c.text) << c.tonic;
}

}  // namespace
