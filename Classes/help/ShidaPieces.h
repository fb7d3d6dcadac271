// The ten famous pieces of help pages 3..12: music loop, title, picture and description.
// A constant table of the program (static storage, lives for the whole run).
#pragma once

struct ShidaPiece {
  const char* sound;        // looping music, e.g. "zither01.mp3"
  const char* title;        // "《…》——…"
  const char* picture;      // e.g. "yuzhou.png"
  const char* description;  // paragraphs separated by '\n', each opening with two U+3000 spaces
};

constexpr int kShidaCount = 10;
constexpr int kShidaFirstPage = 3;

extern const ShidaPiece shidaPieces[kShidaCount];

// The piece of help page `page` (3..12), or null for any other page.
const ShidaPiece* shidaPieceForPage(int page);
