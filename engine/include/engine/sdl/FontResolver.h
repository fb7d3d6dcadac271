// Turns font names into font files through fontconfig: system names such as "Helvetica-Bold",
// and the Chinese-capable face used whenever a font lacks a glyph of the text.
#pragma once

#include <string>

namespace engine {

struct FontFace {
  std::string file;  // full path of a TTF/TTC/OTF file; empty when nothing was found
  int index = 0;     // face index inside a collection (TTC)
  bool found() const { return !file.empty(); }
};

// A system font name: a family with an optional style suffix after the last '-'
// ("Bold", "Italic", "Oblique", "BoldItalic", "BoldOblique"), e.g. "Georgia-Bold".
// Fontconfig always answers its closest face, so this is empty only when fontconfig has no fonts.
FontFace resolveSystemFont(const std::string& name);

// A face that covers Chinese (WenQuanYi Micro Hei, then AR PL UKai, then any face fontconfig
// has for zh-cn). Looked up once per process.
const FontFace& chineseFallbackFont();

}  // namespace engine
