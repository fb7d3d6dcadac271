// Fontconfig look-ups for system font names and the Chinese fallback face.
// Main thread only (the results of the fallback look-up are cached).
#include "engine/sdl/FontResolver.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>

#include "engine/Log.h"

namespace engine {
namespace {

struct StyleSuffix {
  const char* text;
  bool bold;
  bool italic;
};

constexpr StyleSuffix kSuffixes[] = {
    {"Bold", true, false},      {"Italic", false, true},     {"Oblique", false, true},
    {"BoldItalic", true, true}, {"BoldOblique", true, true}, {"Regular", false, false},
};

// Fontconfig keeps its configuration for the process; it is released at exit so leak checkers
// see a clean end. Nothing else in the engine uses fontconfig.
void releaseFontconfigAtExit() {
  static const bool registered = [] {
    std::atexit([] { FcFini(); });
    return true;
  }();
  (void)registered;
}

// Matches a pattern; when `requiredFamily` is given, the answer counts only if it is that family.
FontFace matchPattern(FcPattern* pattern, const char* requiredFamily) {
  releaseFontconfigAtExit();
  FontFace face;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (!match) return face;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  bool familyOk = true;
  if (requiredFamily) {
    familyOk = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      if (strcasecmp(reinterpret_cast<const char*>(family), requiredFamily) == 0) familyOk = true;
    }
  }
  if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  }
  FcPatternDestroy(match);
  return face;
}

FontFace findFamily(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FontFace face = matchPattern(pattern, family);
  FcPatternDestroy(pattern);
  return face;
}

FontFace findLanguage(const char* lang) {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FontFace face = matchPattern(pattern, nullptr);
  FcPatternDestroy(pattern);
  return face;
}

}  // namespace

FontFace resolveSystemFont(const std::string& name) {
  std::string family = name;
  bool bold = false;
  bool italic = false;
  const size_t dash = name.rfind('-');
  if (dash != std::string::npos && dash > 0) {
    const std::string suffix = name.substr(dash + 1);
    for (const StyleSuffix& s : kSuffixes) {
      if (strcasecmp(suffix.c_str(), s.text) == 0) {
        family = name.substr(0, dash);
        bold = s.bold;
        italic = s.italic;
        break;
      }
    }
  }
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FontFace face = matchPattern(pattern, nullptr);
  FcPatternDestroy(pattern);
  return face;
}

const FontFace& chineseFallbackFont() {
  static const FontFace face = [] {
    for (const char* family : {"WenQuanYi Micro Hei", "AR PL UKai CN", "Noto Sans CJK SC"}) {
      FontFace f = findFamily(family);
      if (f.found()) return f;
    }
    FontFace f = findLanguage("zh-cn");
    if (!f.found()) logWarning("render", "no font with Chinese glyphs found through fontconfig");
    return f;
  }();
  return face;
}

}  // namespace engine
