// The SDL back end drawn into a software renderer over a memory surface, read back pixel by pixel:
// design-to-window mapping, texture orientation, tint, opacity, additive blend, text and fonts.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/sdl/FontResolver.h"
#include "engine/sdl/SdlRenderBackend.h"
#include "engine/testing/TempDir.h"

namespace {

using engine::AffineTransform;
using engine::BlendMode;
using engine::Color4F;
using engine::ImageInfo;
using engine::Rect;
using engine::Size;

struct Rgba {
  int r, g, b, a;
};

class SdlBackendTest : public ::testing::Test {
 protected:
  // A 200 x 100 pixel target under a 100 x 100 design area: x is stretched twice, y not at all.
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    backend_ = engine::createSdlRenderBackend(renderer_);
  }
  void TearDown() override {
    backend_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  void begin(const Color4F& clear = {0, 0, 0, 1}) { backend_->beginFrame(Size(100, 100), clear); }

  Rgba pixel(int x, int y) const {
    const Uint32 value = static_cast<const Uint32*>(surface_->pixels)[y * surface_->pitch / 4 + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface_->format, &r, &g, &b, &a);
    return {r, g, b, a};
  }

  // A 40 x 20 opaque picture: left half red, right half blue.
  std::string writeTwoColourPicture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            x < 20 ? SDL_MapRGBA(s->format, 255, 0, 0, 255) : SDL_MapRGBA(s->format, 0, 0, 255, 255);
    const std::string path = dir_.file("two.png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
  }

  static AffineTransform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<engine::RenderBackend> backend_;
  engine::testing::TempDir dir_{"gz-sdl"};
};

void expectNear(const Rgba& got, const Rgba& want, const char* where) {
  EXPECT_NEAR(got.r, want.r, 3) << where;
  EXPECT_NEAR(got.g, want.g, 3) << where;
  EXPECT_NEAR(got.b, want.b, 3) << where;
}

TEST_F(SdlBackendTest, RectIsPlacedWithYUpAndExactFitStretch) {
  begin();
  // Design rect x 10..20, y 0..10 (bottom) -> pixels x 20..40, y 90..100.
  backend_->drawRect(Size(10, 10), translate(10, 0), Color4F(0, 1, 0, 1));
  expectNear(pixel(30, 95), {0, 255, 0, 255}, "inside, bottom of the window");
  expectNear(pixel(15, 95), {0, 0, 0, 255}, "left of it");
  expectNear(pixel(30, 85), {0, 0, 0, 255}, "above it");
  expectNear(pixel(42, 95), {0, 0, 0, 255}, "right of it (x stretched twice)");
  EXPECT_EQ(backend_->getWindowPixelSize(), Size(200, 100));
}

TEST_F(SdlBackendTest, TextureOrientationTintOpacityAndBlend) {
  ImageInfo info;
  ASSERT_TRUE(backend_->loadTexture(writeTwoColourPicture(), &info));
  EXPECT_EQ(info.width, 40);
  EXPECT_EQ(info.height, 20);
  const Rect whole(0, 0, 40, 20);
  const Size quad(40, 20);

  begin();
  backend_->drawTexture(info.handle, whole, quad, translate(10, 40), Color4F(1, 1, 1, 1), BlendMode::Alpha);
  expectNear(pixel(30, 50), {255, 0, 0, 255}, "left half red");
  expectNear(pixel(90, 50), {0, 0, 255, 255}, "right half blue");

  // Rotated half a turn about the quad's centre (30, 50): the halves swap.
  begin();
  backend_->drawTexture(info.handle, whole, quad, {-1, 0, 0, -1, 50, 60}, Color4F(1, 1, 1, 1), BlendMode::Alpha);
  expectNear(pixel(30, 50), {0, 0, 255, 255}, "rotated: left half blue");
  expectNear(pixel(90, 50), {255, 0, 0, 255}, "rotated: right half red");

  // A quarter turn (counter-clockwise) goes through the triangle path: left half at the bottom.
  begin();
  backend_->drawTexture(info.handle, whole, quad, {0, 1, -1, 0, 40, 30}, Color4F(1, 1, 1, 1), BlendMode::Alpha);
  expectNear(pixel(60, 60), {255, 0, 0, 255}, "quarter turn: red below");
  expectNear(pixel(60, 40), {0, 0, 255, 255}, "quarter turn: blue above");
  expectNear(pixel(30, 60), {0, 0, 0, 255}, "quarter turn: nothing left of it");

  // Source sub-rectangle: only the right half of the picture, stretched over the quad.
  begin();
  backend_->drawTexture(info.handle, Rect(20, 0, 20, 20), quad, translate(10, 40), Color4F(1, 1, 1, 1),
                        BlendMode::Alpha);
  expectNear(pixel(30, 50), {0, 0, 255, 255}, "sub-rectangle");

  // Tint multiplies; opacity blends over the grey ground; additive adds to it.
  const Color4F grey(0.4f, 0.4f, 0.4f, 1);
  begin(grey);
  backend_->drawTexture(info.handle, whole, quad, translate(10, 40), Color4F(0.5f, 1, 1, 1), BlendMode::Alpha);
  expectNear(pixel(30, 50), {128, 0, 0, 255}, "tinted half red");
  begin(grey);
  backend_->drawTexture(info.handle, whole, quad, translate(10, 40), Color4F(1, 1, 1, 0.5f), BlendMode::Alpha);
  expectNear(pixel(30, 50), {179, 51, 51, 255}, "half opacity over grey");
  begin(grey);
  backend_->drawTexture(info.handle, whole, quad, translate(10, 40), Color4F(1, 1, 1, 1), BlendMode::Additive);
  expectNear(pixel(30, 50), {255, 102, 102, 255}, "additive over grey");

  // A released texture is no longer drawn.
  backend_->releaseTexture(info.handle);
  begin();
  backend_->drawTexture(info.handle, whole, quad, translate(10, 40), Color4F(1, 1, 1, 1), BlendMode::Alpha);
  expectNear(pixel(30, 50), {0, 0, 0, 255}, "released");
}

TEST_F(SdlBackendTest, UnreadablePicturesFailWithTheirNameInTheLog) {
  const std::string broken = dir_.file("broken.png");
  FILE* f = std::fopen(broken.c_str(), "wb");
  std::fputs("not a png", f);
  std::fclose(f);
  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  ImageInfo info;
  EXPECT_FALSE(backend_->loadTexture(dir_.file("missing.png"), &info));
  EXPECT_FALSE(backend_->loadTexture(broken, &info));
  engine::setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("missing.png"), std::string::npos);
  EXPECT_NE(lines[1].find("broken.png"), std::string::npos);
}

// Pictures cut short: a PNG cannot be read at all, a JPEG decodes with its end grey; both are said
// with the file's name, and whole pictures of either kind load without a word.
TEST_F(SdlBackendTest, TruncatedPicturesAreNamedInTheLog) {
  // Large and busy enough that half of it ends deep in the JPEG's picture data, past its headers.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          SDL_MapRGBA(s->format, (x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255, 255);
  ASSERT_EQ(IMG_SavePNG(s, dir_.file("whole.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(s, dir_.file("whole.jpg").c_str(), 90), 0);
  SDL_FreeSurface(s);
  auto cut = [&](const std::string& from, const std::string& to) {
    std::ifstream in(dir_.file(from), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir_.file(to), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  };
  cut("whole.png", "half.png");
  cut("whole.jpg", "half.jpg");

  const struct {
    const char* file;
    bool loads;
    const char* words;  // in the one log line; null: no line
  } cases[] = {
      {"whole.png", true, nullptr},
      {"whole.jpg", true, nullptr},
      {"half.png", false, "cannot read picture"},
      {"half.jpg", true, "is truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
    ImageInfo info;
    EXPECT_EQ(backend_->loadTexture(dir_.file(c.file), &info), c.loads);
    engine::setLogSink(nullptr);
    if (c.words == nullptr) {
      EXPECT_TRUE(lines.empty()) << lines[0];
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(dir_.file(c.file)), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.words), std::string::npos) << lines[0];
  }
}

// The text's pixels as (alpha) coverage, for comparing two renderings.
std::vector<int> coverage(engine::RenderBackend& backend, SDL_Surface* surface, const ImageInfo& info) {
  backend.beginFrame(Size(200, 100), Color4F(0, 0, 0, 1));
  backend.drawTexture(info.handle, Rect(0, 0, info.width, info.height),
                      Size(static_cast<float>(info.width), static_cast<float>(info.height)),
                      {1, 0, 0, 1, 0, 100 - static_cast<float>(info.height)}, Color4F(1, 1, 1, 1), BlendMode::Alpha);
  std::vector<int> out;
  for (int y = 0; y < info.height; ++y)
    for (int x = 0; x < info.width; ++x)
      out.push_back(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFF);
  return out;
}

int litPixels(const std::vector<int>& c) {
  int n = 0;
  for (int v : c) n += v > 128;
  return n;
}

TEST_F(SdlBackendTest, ChineseTextInALatinSystemFontIsDrawnWithRealGlyphs) {
  engine::TextRequest request;
  request.font = "Helvetica";
  request.size = 24;
  ImageInfo gu, zheng;
  ASSERT_TRUE(backend_->renderText(request, "古", &gu));
  ASSERT_TRUE(backend_->renderText(request, "筝", &zheng));
  const std::vector<int> a = coverage(*backend_, surface_, gu);
  const std::vector<int> b = coverage(*backend_, surface_, zheng);
  EXPECT_GT(litPixels(a), 10);
  // A missing glyph draws the same box for every character; two real glyphs differ.
  EXPECT_NE(a, b);
}

TEST_F(SdlBackendTest, TextBoxSizeAlignmentAndWrapping) {
  engine::TextRequest request;
  request.font = engine::chineseFallbackFont().file;  // a font file path
  request.size = 20;
  ImageInfo oneLine;
  ASSERT_TRUE(backend_->renderText(request, "Play", &oneLine));
  EXPECT_GT(oneLine.width, 20);
  EXPECT_GE(oneLine.height, 20);

  request.box = Size(60, 100);
  ImageInfo wrapped;
  ASSERT_TRUE(backend_->renderText(request, "Play the zither", &wrapped));
  EXPECT_EQ(wrapped.width, 60);
  EXPECT_EQ(wrapped.height, 100);

  request.box = Size(150, 30);
  request.alignH = engine::TextAlignH::Right;
  ImageInfo right;
  ASSERT_TRUE(backend_->renderText(request, "ab", &right));
  const std::vector<int> c = coverage(*backend_, surface_, right);
  int leftInk = 0, rightInk = 0;
  for (int y = 0; y < right.height; ++y)
    for (int x = 0; x < right.width; ++x) (x < 75 ? leftInk : rightInk) += c[y * right.width + x] > 128;
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 0);

  ImageInfo empty;
  request.box = Size();
  EXPECT_TRUE(backend_->renderText(request, "", &empty));
  EXPECT_EQ(empty.width, 0);
}

struct FontNameCase {
  const char* name;
  bool bold;
};

TEST(FontResolver, SystemNamesResolveToFilesWithTheirStyle) {
  const FontNameCase cases[] = {
      {"Helvetica", false}, {"Helvetica-Bold", true}, {"Georgia-Bold", true}, {"No Such Family", false}, {"", false}};
  for (const FontNameCase& c : cases) {
    const engine::FontFace face = engine::resolveSystemFont(c.name);
    ASSERT_TRUE(face.found()) << c.name;
    SDL_RWops* rw = SDL_RWFromFile(face.file.c_str(), "rb");
    EXPECT_NE(rw, nullptr) << c.name << " -> " << face.file;
    if (rw) SDL_RWclose(rw);
    const bool boldFile = face.file.find("Bold") != std::string::npos;
    EXPECT_EQ(boldFile, c.bold) << c.name << " -> " << face.file;
  }
  EXPECT_TRUE(engine::chineseFallbackFont().found());
}

}  // namespace

TEST_F(SdlBackendTest, KeptAspectCentresTheDesignAreaInTheBorderColour) {
  // 100 x 100 design in the 200 x 100 window: a 100 x 100 area at x 50..150, border either side.
  backend_ = engine::createSdlRenderBackend(renderer_, engine::SdlFit{true, Color4F(0.2f, 0.1f, 0.05f, 1)});
  begin(Color4F(0, 0, 1, 1));
  backend_->drawRect(Size(10, 10), translate(0, 0), Color4F(0, 1, 0, 1));  // design bottom-left corner
  expectNear(pixel(10, 50), {51, 26, 13, 255}, "left border");
  expectNear(pixel(190, 50), {51, 26, 13, 255}, "right border");
  expectNear(pixel(100, 20), {0, 0, 255, 255}, "the design area gets the clear colour");
  expectNear(pixel(55, 95), {0, 255, 0, 255}, "design (0, 0) sits at the area's bottom-left, unstretched");
  expectNear(pixel(66, 95), {0, 0, 255, 255}, "10 design units are 10 pixels wide");
  expectNear(pixel(45, 95), {51, 26, 13, 255}, "nothing is drawn into the border");
}
