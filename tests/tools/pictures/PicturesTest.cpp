// Checks the generated pictures: every name at its size, strings that fit the board geometry,
// bridges where the strings cross them, transparent overlays, and every scale label stem.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "engine/testing/TempDir.h"
#include "zither/XianTable.h"

namespace {

namespace fs = std::filesystem;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Loads a picture converted to RGBA32 so pixels can be read directly.
SurfacePtr load(const std::string& folder, const std::string& name) {
  const std::string path = std::string(GZ_RESOURCES) + "/" + folder + "/" + name;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return {nullptr, SDL_FreeSurface};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  return {rgba, SDL_FreeSurface};
}

SDL_Color pixel(SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct Expected {
  const char* folder;
  const char* name;
  int width = 0, height = 0;
};

const char* const kZither = "Pic_Res/iPhone/zither";
const char* const kBtn = "Pic_Res/btn";
const char* const kLoading = "Pic_Res/Loading";
const char* const kSelect = "Pic_Res/iPhone/select";
const char* const kHelp = "Pic_Res/iPhone/help";
const char* const kShida = "Pic_Res/iPad/shida";

// Every fixed picture name; the board sizes come from the layout, the others are the sizes
// chosen for their place on screen.
const Expected kPictures[] = {
    {kZither, "red_bg_iphone-hd.jpg", 1136, 1486},
    {kZither, "xiandai_bg_iphone-hd.jpg", 1136, 1486},
    {kZither, "top_iphone-hd.png", 1136, 1486},
    {kZither, "spark_ipad.png", 24, 24},
    {kZither, "yan_ipad.png", 80, 80},
    {kZither, "red_scroll_bg-hd.png", 52, 320},
    {kZither, "xiandai_scroll_bg-hd.png", 52, 320},
    {kZither, "scroll-hd.png", 52, 104},
    {kBtn, "btn_replay_iphone@2x.png", 88, 88},
    {kBtn, "btn_finish_iphone@2x.png", 88, 88},
    {kBtn, "btn_more_iphone@2x.png", 88, 88},
    {kBtn, "btn_video_teach.png", 88, 88},
    {kBtn, "btn_new_teach.png", 46, 24},
    {kBtn, "pic_luyin_bg_iphone@2x.png", 96, 34},
    {kBtn, "bg_more_iphone@2x.png", 620, 170},
    {kBtn, "bg_more1_iphone@2x.png", 620, 170},
    {kBtn, "btn_song_iphone@2x.png", 112, 96},
    {kBtn, "btn_helpinfo_iphone@2x.png", 112, 96},
    {kBtn, "btn_tuner_iphone@2x.png", 112, 96},
    {kBtn, "btn_jieshu_1_ipad.png", 54, 132},
    {kLoading, "hbg_iphone-hd.png", 1136, 640},
    {kLoading, "sbg_iphone-hd.png", 640, 1136},
    {kLoading, "wxp_iphone-hd.png", 760, 120},
    {kLoading, "txt_iphone-hd.png", 640, 60},
    {kLoading, "logo1_iphone-hd.png", 420, 160},
    {kLoading, "logo2_iphone-hd.png", 420, 160},
    {kLoading, "yinfu_iphone-hd.png", 64, 64},
    {kSelect, "help_land_ipad.png", 1136, 640},
    {kSelect, "help_back.png", 60, 60},
    {kSelect, "gequ_iphone-hd.png", 1136, 56},
    {kSelect, "white_iphone-hd.png", 400, 38},
    {kSelect, "whites_iphone-hd.png", 600, 30},
    {kSelect, "black_iphone-hd.png", 400, 38},
    {kSelect, "degndai_iphone-hd.png", 260, 110},
    {kSelect, "degndai.png", 320, 130},
    {kSelect, "xuan_bg_iphone-hd.png", 420, 500},
    {kSelect, "xuan_bg_ipad.png", 440, 480},
    {kSelect, "white1_iphone-hd.png", 300, 56},
    {kSelect, "white2_iphone-hd.png", 300, 56},
    {kSelect, "white3_iphone-hd.png", 300, 56},
    {kSelect, "white4_iphone-hd.png", 300, 56},
    {kSelect, "white1_ipad-hd.png", 280, 50},
    {kSelect, "white2_ipad-hd.png", 280, 50},
    {kSelect, "white3_ipad-hd.png", 280, 50},
    {kSelect, "white4_ipad-hd.png", 280, 50},
    {kSelect, "jieguo_bg_iphone-hd.png", 760, 560},
    {kSelect, "jieguo_ok_iphone-hd.png", 200, 56},
    {kSelect, "luyin_xuan_bg_iphone-hd.png", 420, 400},
    {kSelect, "luyin_xuan_bg_ipad.png", 440, 420},
    {kSelect, "luyin_white1_iphone-hd.png", 300, 56},
    {kSelect, "luyin_white2_iphone-hd.png", 300, 56},
    {kSelect, "luyin_white3_iphone-hd.png", 300, 56},
    {kSelect, "luyin_white1_ipad-hd.png", 280, 50},
    {kSelect, "luyin_white2_ipad-hd.png", 280, 50},
    {kSelect, "luyin_white3_ipad-hd.png", 280, 50},
    {kHelp, "help_land_iphone-hd.png", 1136, 640},
    {kHelp, "help_back_iphone-hd.png", 80, 80},
    {kHelp, "help_next_iphone-hd.png", 150, 60},
    {kHelp, "help_previous_iphone-hd.png", 150, 60},
    {kHelp, "tech_iphone-hd.png", 420, 64},
    {kHelp, "introduce_iphone-hd.png", 900, 180},
    {kHelp, "zhifa_iphone-hd.png", 900, 960},
    {kHelp, "dingxian_iphone-hd.png", 120, 52},
    {kHelp, "help_jiangdiao_iphone-hd.png", 104, 50},
    {kHelp, "help_shengdiao_iphone-hd.png", 104, 50},
    {kHelp, "help_tuner_iphone-hd.png", 104, 50},
    {kHelp, "skill_iphone-hd.png", 120, 52},
    {kHelp, "turnon1_iphone-hd.png", 104, 50},
    {kHelp, "turnon2_iphone-hd.png", 104, 50},
    {kHelp, "turnoff1_iphone-hd.png", 104, 50},
    {kHelp, "turnoff2_iphone-hd.png", 104, 50},
    {kHelp, "yinse_iphone-hd.png", 120, 52},
    {kHelp, "biaozhun1_iphone-hd.png", 104, 50},
    {kHelp, "biaozhun2_iphone-hd.png", 104, 50},
    {kHelp, "yuanrun1_iphone-hd.png", 104, 50},
    {kHelp, "yuanrun2_iphone-hd.png", 104, 50},
    {kHelp, "huamian_iphone-hd.png", 120, 52},
    {kHelp, "lashen1_iphone-hd.png", 104, 50},
    {kHelp, "lashen2_iphone-hd.png", 104, 50},
    {kHelp, "yuanbili1_iphone-hd.png", 104, 50},
    {kHelp, "yuanbili2_iphone-hd.png", 104, 50},
    {kHelp, "zither_iphone-hd.png", 120, 52},
    {kHelp, "redmini_iphone-hd.png", 120, 72},
    {kHelp, "xiandaimini_iphone-hd.png", 120, 72},
    {kHelp, "selected_iphone-hd.png", 132, 84},
    {kHelp, "mingqu_iphone-hd.png", 420, 64},
    {kHelp, "minor_1_iphone-hd.png", 200, 96},
    {kHelp, "minor_2_iphone-hd.png", 200, 96},
    {kHelp, "minor_3_iphone-hd.png", 200, 96},
    {kHelp, "minor_4_iphone-hd.png", 200, 96},
    {kHelp, "minor_5_iphone-hd.png", 200, 96},
    {kHelp, "minor_6_iphone-hd.png", 200, 96},
    {kHelp, "minor_7_iphone-hd.png", 200, 96},
    {kShida, "yuzhou.png", 700, 300},
    {kShida, "chushui.png", 700, 300},
    {kShida, "gaoshan.png", 700, 300},
    {kShida, "linchong.png", 700, 300},
    {kShida, "tongzu.png", 700, 300},
    {kShida, "hangong.png", 700, 300},
    {kShida, "hanya.png", 700, 300},
    {kShida, "donghai.png", 700, 300},
    {kShida, "xiangshan.png", 700, 300},
    {kShida, "zhantai.png", 700, 300},
    {kShida, "wenzi.png", 800, 520},
};

TEST(Pictures, EveryNameExistsAtItsSize) {
  for (const Expected& e : kPictures) {
    SurfacePtr s = load(e.folder, e.name);
    ASSERT_TRUE(s) << e.folder << "/" << e.name << ": " << IMG_GetError();
    EXPECT_EQ(s->w, e.width) << e.name;
    EXPECT_EQ(s->h, e.height) << e.name;
  }
}

TEST(Pictures, OverlaysHaveTransparentCornersAndBackgroundsAreOpaque) {
  const Expected overlays[] = {{kZither, "top_iphone-hd.png"},     {kZither, "spark_ipad.png"},
                               {kZither, "yan_ipad.png"},          {kZither, "one--_ipad.png"},
                               {kBtn, "btn_more_iphone@2x.png"},   {kBtn, "bg_more_iphone@2x.png"},
                               {kLoading, "logo1_iphone-hd.png"},  {kLoading, "yinfu_iphone-hd.png"},
                               {kSelect, "xuan_bg_iphone-hd.png"}, {kHelp, "selected_iphone-hd.png"}};
  for (const Expected& e : overlays) {
    SurfacePtr s = load(e.folder, e.name);
    ASSERT_TRUE(s) << e.name;
    EXPECT_EQ(pixel(s.get(), 0, 0).a, 0) << e.name;
    EXPECT_EQ(pixel(s.get(), s->w - 1, s->h - 1).a, 0) << e.name;
  }
  const Expected backgrounds[] = {
      {kLoading, "hbg_iphone-hd.png"}, {kHelp, "help_land_iphone-hd.png"}, {kSelect, "help_land_ipad.png"}};
  for (const Expected& e : backgrounds) {
    SurfacePtr s = load(e.folder, e.name);
    ASSERT_TRUE(s) << e.name;
    EXPECT_EQ(pixel(s.get(), 0, 0).a, 255) << e.name;
    EXPECT_EQ(pixel(s.get(), s->w / 2, s->h / 2).a, 255) << e.name;
  }
}

// The instrument's string table in whole table units: left end, bridge, right end, height.
struct Ends {
  int left, bridge, right, y;
};
Ends endsOf(int i) {
  const XianSpan& e = xianGeometry[i];
  return {static_cast<int>(e.left), static_cast<int>(e.bridge), static_cast<int>(e.right), static_cast<int>(xianY[i])};
}

// Rows of the middle column that are mostly opaque: the drawn thickness of a string.
int opaqueRows(SDL_Surface* s) {
  int rows = 0;
  for (int y = 0; y < s->h; ++y) rows += pixel(s, s->w / 2, y).a > 200;
  return rows;
}

TEST(Pictures, StringPartsSpanBridgeToEndsAndAreLight) {
  int previousThickness = 0;
  for (int n = 1; n <= 21; ++n) {  // n = 1 is string 20 (highest, thinnest)
    const int i = 21 - n;
    char left[48], right[48];
    std::snprintf(left, sizeof left, "line_red_%dL_iphone-hd.png", n);
    std::snprintf(right, sizeof right, "line_red_%dR_iphone-hd.png", n);
    SurfacePtr l = load(kZither, left), r = load(kZither, right);
    ASSERT_TRUE(l && r) << n;
    const Ends e = endsOf(i);
    EXPECT_EQ(l->w, (e.bridge - e.left) * 2) << left;
    EXPECT_EQ(r->w, (e.right - e.bridge) * 2) << right;
    EXPECT_EQ(l->h, r->h) << n;
    EXPECT_LE(l->h, 16) << left;
    for (SDL_Surface* s : {l.get(), r.get()}) {
      // Light on the string's centre line (the coloured strings too), so the grey tint
      // (155) shows.
      SDL_Color c = pixel(s, s->w / 2, s->h / 2);
      EXPECT_GE(0.3 * c.r + 0.59 * c.g + 0.11 * c.b, 200) << n;
      EXPECT_EQ(c.a, 255) << n;
    }
    const int thickness = opaqueRows(r.get());
    EXPECT_GE(thickness, previousThickness) << "string " << i << " thinner than the string above it";
    previousThickness = thickness;
  }
  SurfacePtr lowest = load(kZither, "line_red_21R_iphone-hd.png");
  SurfacePtr highest = load(kZither, "line_red_1R_iphone-hd.png");
  EXPECT_GT(opaqueRows(lowest.get()), opaqueRows(highest.get()));
}

// WCAG contrast ratio of two colours (1 for equal, 21 for black on white).
double contrast(SDL_Color a, SDL_Color b) {
  auto luminance = [](SDL_Color c) {
    auto channel = [](Uint8 v) {
      const double x = v / 255.0;
      return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Pictures, TheModernScrollStripAndThumbStandOutAsMuchAsTheRedOnes) {
  SurfacePtr thumb = load(kZither, "scroll-hd.png");
  ASSERT_TRUE(thumb);
  const SDL_Color ring = pixel(thumb.get(), 3, thumb->h / 2);  // the thumb's gold frame
  double thumbOnStrip[2] = {}, stripOnBoard[2] = {};
  const char* const skins[2] = {"red", "xiandai"};
  for (int k = 0; k < 2; ++k) {
    SurfacePtr strip = load(kZither, std::string(skins[k]) + "_scroll_bg-hd.png");
    SurfacePtr board = load(kZither, std::string(skins[k]) + "_bg_iphone-hd.jpg");
    ASSERT_TRUE(strip && board) << skins[k];
    const SDL_Color inset = pixel(strip.get(), strip->w / 2, 167);  // between two miniature strings
    thumbOnStrip[k] = contrast(ring, inset);
    // The board's wood beside the strip, halfway between strings 10 and 11.
    stripOnBoard[k] = contrast(inset, pixel(board.get(), 900, (377 + 411)));
  }
  EXPECT_GE(thumbOnStrip[1], thumbOnStrip[0])
      << "thumb on the strip: modern " << thumbOnStrip[1] << ", red " << thumbOnStrip[0];
  EXPECT_GE(stripOnBoard[1], 3.0) << "the modern strip against its wood";
}

TEST(Pictures, ThePracticeRingShowsOnTheWoodOfBothSkins) {
  SurfacePtr ring = load(kZither, "yan_ipad.png");
  ASSERT_TRUE(ring);
  for (const char* skin : {"red", "xiandai"}) {
    SurfacePtr board = load(kZither, std::string(skin) + "_bg_iphone-hd.jpg");
    ASSERT_TRUE(board) << skin;
    const SDL_Color wood = pixel(board.get(), 900, 377 + 411);
    // The ring as the lesson draws it (opacity 180) over the wood: its best-seen pixel along a radius.
    double best = 1;
    for (int x = ring->w / 2; x < ring->w; ++x) {
      const SDL_Color c = pixel(ring.get(), x, ring->h / 2);
      const double a = c.a / 255.0 * 180 / 255;
      auto mix = [a](Uint8 top, Uint8 under) { return static_cast<Uint8>(top * a + under * (1 - a)); };
      best = std::max(best, contrast({mix(c.r, wood.r), mix(c.g, wood.g), mix(c.b, wood.b), 255}, wood));
    }
    EXPECT_GE(best, 3.0) << skin;
  }
}

TEST(Pictures, BridgesStandWhereEachStringCrossesIt) {
  SurfacePtr top = load(kZither, "top_iphone-hd.png");
  ASSERT_TRUE(top);
  for (int i = 0; i < 21; ++i) {
    const Ends e = endsOf(i);
    const int x = (e.bridge + 44) * 2, y = e.y * 2;
    EXPECT_GT(pixel(top.get(), x, y).a, 200) << "no bridge on string " << i;
    // Halfway to the right end the overlay is clear, so the string shows.
    const int clear = ((e.bridge + e.right) / 2 + 44) * 2;
    EXPECT_EQ(pixel(top.get(), clear, y).a, 0) << "string " << i;
  }
}

// Stems by the key rules, built independently of the generator.
std::set<std::string> expectedStems() {
  const char* open[5] = {"one", "two", "three", "five", "six"};
  const char* pressed[5] = {"one#", "two#", "four", "five#", "seven"};
  const int startWord[7] = {0, 3, 1, 4, 2, 2, 4}, startOctave[7] = {-2, -3, -2, -3, -3, -3, -3};
  std::set<std::string> stems;
  for (int key = 0; key < 7; ++key) {
    int word = startWord[key], octave = startOctave[key];
    for (int i = 0; i < 21; ++i) {
      std::string marks = octave < 0 ? std::string(-octave, '-') : std::string(octave, '+');
      stems.insert(open[word] + marks);
      stems.insert(pressed[word] + marks);
      if (++word == 5) {
        word = 0;
        ++octave;
      }
    }
  }
  return stems;
}

TEST(Pictures, EveryScaleLabelStemOfTheSevenKeysExists) {
  const std::set<std::string> stems = expectedStems();
  // Rows the rules must give (keys 1, 2, 3, 4/7, 5/6 at strings 0, 4, 10, 20).
  for (const char* s :
       {"one--",   "one#--", "five---", "five#---", "six---", "seven---", "three---", "four---", "six--", "seven--",
        "three--", "one-",   "one#-",   "five-",    "five#-", "one#",     "two#",     "three-",  "four-", "one++",
        "one#++",  "five+",  "five#+",  "two++",    "two#++", "six+",     "seven+",   "three+",  "four+"})
    EXPECT_TRUE(stems.count(s)) << s;
  for (const std::string& stem : stems) {
    SurfacePtr s = load(kZither, stem + "_ipad.png");
    ASSERT_TRUE(s) << stem;
    EXPECT_EQ(s->w, 40) << stem;
    EXPECT_EQ(s->h, 64) << stem;
  }
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Pictures, GeneratorIsDeterministic) {
  const engine::testing::TempDir temp("gz-pictures-again");
  const fs::path out = temp.path();
  const std::string cmd = std::string("\"") + GZ_PICTURES_EXE + "\" \"" + GZ_PICTURES_CONTENT + "\" \"" +
                          (out / "Resources").string() + "\" \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out / "Resources")) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), out / "Resources");
    EXPECT_EQ(readAll(entry.path()), readAll(fs::path(GZ_RESOURCES) / rel)) << rel;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
