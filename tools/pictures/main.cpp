// Picture generator: draws every picture the app ships with into the resource folders, plus the review
// pictures (contact sheet, both skins) and the program's icon. Usage: gz_pictures <content> <resources> <review>
#include "Generators.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Pango falls back silently to another face; stop instead, naming the package to install.
bool fontFamilyInstalled(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* got = nullptr;
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &got) == FcResultMatch; ++k)
      if (std::strcmp(reinterpret_cast<const char*>(got), family) == 0) found = true;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

int generate(int argc, char** argv) {
  using namespace pictures;
  namespace fs = std::filesystem;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <content/pictures dir> <resources dir> <review dir>\n", argv[0]);
    return 2;
  }
  const fs::path content = argv[1], resources = argv[2], review = argv[3];
  const auto started = std::chrono::steady_clock::now();

  const struct {
    const char* family;
    const char* package;
  } fonts[] = {{kKaiFamily, "fonts-arphic-ukai"}, {kSansFamily, "fonts-wqy-microhei"}};
  for (const auto& f : fonts) {
    if (!fontFamilyInstalled(f.family)) {
      std::fprintf(stderr, "pictures: font '%s' not found: install the Debian package %s\n", f.family, f.package);
      return 1;
    }
  }

  Palette palette;
  Texts texts;
  std::string error;
  if (!palette.load((content / "palette.txt").string(), &error) ||
      !texts.load((content / "texts.txt").string(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  PictureSet set;
  Context ctx{palette, texts, set};
  makeBoardPictures(ctx);
  makeScaleLabels(ctx);
  makeMenuPictures(ctx);
  makeOpeningPictures(ctx);
  makeSongListPictures(ctx);
  makeHelpPictures(ctx);
  makePiecePictures(ctx);

  for (const Picture& p : set.all()) {
    fs::path dir = resources / p.folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string file = (dir / p.name).string();
    const bool jpeg = p.name.size() > 4 && p.name.compare(p.name.size() - 4, 4, ".jpg") == 0;
    if (!(jpeg ? p.canvas->saveJpeg(file, 92) : p.canvas->savePng(file))) return 1;
  }
  std::error_code ec;
  fs::create_directories(review, ec);
  if (!writeContactSheet(set, (review / "contact_sheet.png").string()) ||
      !writeSkinComposite(set, true, (review / "skin_red.png").string()) ||
      !writeSkinComposite(set, false, (review / "skin_modern.png").string()) ||
      !writeAppIcons(palette, (review / "icons").string()) ||
      !writeMaskableIcon(palette, (review / "guzheng-maskable.png").string()))
    return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("pictures: %zu pictures in %.2f s\n", set.all().size(), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = generate(argc, argv);
  // Every cairo object is gone now: release the font and cairo caches so that leak checkers
  // (the sanitizer build runs this generator too) see a clean exit.
  pango_cairo_font_map_set_default(nullptr);
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}
