// Greedy line breaking over UTF-8 text: spaces and CJK characters are break opportunities, except
// that closing punctuation never starts a line and opening punctuation never ends one (as Chinese
// typesetting requires). Trailing spaces of a broken line are dropped so alignment looks right.
#include "render/TextLayout.h"

namespace engine {
namespace {

// Byte length of the UTF-8 sequence starting with `lead`, or 0 when `lead` cannot start one.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool isCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that may not begin a line: it stays with the character before it.
bool isNoLineStart(uint32_t c) {
  switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF09:
    case 0x300B:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x3015:
    case 0x3009:
    case 0x201D:
    case 0x2019:
    case 0x2026:
    case 0xFF05:
      return true;
    default:
      return false;
  }
}

// Punctuation that may not end a line: it stays with the character after it.
bool isNoLineEnd(uint32_t c) {
  switch (c) {
    case 0xFF08:
    case 0x300A:
    case 0x300C:
    case 0x300E:
    case 0x3010:
    case 0x3014:
    case 0x3008:
    case 0x201C:
    case 0x2018:
      return true;
    default:
      return false;
  }
}

struct Piece {
  std::string text;
  bool space = false;
};

// Splits a paragraph into pieces that may not be broken inside: words, single spaces, CJK characters.
std::vector<Piece> splitPieces(const std::string& paragraph) {
  std::vector<Piece> pieces;
  size_t i = 0;
  while (i < paragraph.size()) {
    size_t len = sequenceLength(static_cast<unsigned char>(paragraph[i]));
    if (len == 0 || i + len > paragraph.size()) len = 1;
    const std::string ch = paragraph.substr(i, len);
    const uint32_t cp = decodeUtf8(ch).front();
    const bool space = ch == " ";
    const bool standalone = space || isCjk(cp);
    const bool afterPrevious = !pieces.empty() && !pieces.back().space &&
                               (isNoLineStart(cp) || isNoLineEnd(decodeUtf8(pieces.back().text).back()));
    if (afterPrevious) {
      pieces.back().text += ch;
    } else if (standalone || pieces.empty() || pieces.back().space || isCjk(decodeUtf8(pieces.back().text).back())) {
      pieces.push_back({ch, space});
    } else {
      pieces.back().text += ch;
    }
    i += len;
  }
  return pieces;
}

void trimTrailingSpaces(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t len = sequenceLength(lead);
    if (len == 0 || i + len > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = true;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    out.push_back(valid ? cp : 0xFFFD);
    i += valid ? len : 1;
  }
  return out;
}

std::vector<std::string> breakLines(const std::string& text, float maxWidth,
                                    const std::function<float(const std::string&)>& width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (maxWidth <= 0 || width(paragraph) <= maxWidth) {
      lines.push_back(paragraph);
    } else {
      std::string line;
      bool broken = false;  // a line of this paragraph has been emitted
      for (const Piece& piece : splitPieces(paragraph)) {
        if (piece.space && line.empty() && broken) continue;  // no space at the start of a wrapped line
        if (width(line + piece.text) <= maxWidth) {
          line += piece.text;
          continue;
        }
        if (!line.empty()) {
          trimTrailingSpaces(line);
          lines.push_back(line);
          line.clear();
          broken = true;
          if (piece.space) continue;
        }
        // The piece alone is too wide: split it between characters.
        std::string part;
        size_t i = 0;
        while (i < piece.text.size()) {
          size_t len = sequenceLength(static_cast<unsigned char>(piece.text[i]));
          if (len == 0 || i + len > piece.text.size()) len = 1;
          const std::string ch = piece.text.substr(i, len);
          if (!part.empty() && width(part + ch) > maxWidth) {
            lines.push_back(part);
            part.clear();
            broken = true;
          }
          part += ch;
          i += len;
        }
        line = part;
      }
      trimTrailingSpaces(line);
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace engine
