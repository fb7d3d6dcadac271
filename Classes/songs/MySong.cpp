// Song-list records: the Chinese title is Base64 in a 2000-byte work buffer, the English name is
// copied into another; over-long names are cut on a character boundary and logged.
#include "songs/MySong.h"

#include <cstring>
#include <vector>

#include "Platform/publicTools/CBase64.h"
#include "engine/Log.h"

namespace {

const char* const kTag = "songs";
constexpr size_t kMaxNameBytes = MySong::kNameBufferSize - 1;

// The text up to its first zero byte, as the C text the title is.
std::string upToZero(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

std::string decodeTitle(const char* base64, int songId) {
  const int length = static_cast<int>(std::strlen(base64));
  char buffer[MySong::kNameBufferSize] = {};
  int decoded = MySong::kNameBufferSize;
  CBase64 decoder;
  decoder.Decode(base64, length, buffer, &decoded);
  std::string title(buffer, static_cast<size_t>(decoded));
  if (decoded + 3 < MySong::kNameBufferSize) return upToZero(title);
  // The buffer may have filled up: the whole title tells whether anything was left out.
  std::vector<char> whole(static_cast<size_t>(length) + 4);
  int wholeLength = static_cast<int>(whole.size());
  decoder.Decode(base64, length, whole.data(), &wholeLength);
  if (wholeLength <= decoded) return upToZero(title);
  const std::string cut = MySong::cutToWholeCharacters(std::string(whole.data(), static_cast<size_t>(wholeLength)),
                                                       static_cast<size_t>(decoded));
  engine::logWarning(kTag, "song %d: title of %d bytes cut to %d", songId, wholeLength, static_cast<int>(cut.size()));
  return upToZero(cut);
}

std::string boundedName(const char* name, int songId) {
  const std::string text(name);
  if (text.size() <= kMaxNameBytes) return text;
  const std::string cut = MySong::cutToWholeCharacters(text, kMaxNameBytes);
  engine::logWarning(kTag, "song %d: name_en of %d bytes cut to %d", songId, static_cast<int>(text.size()),
                     static_cast<int>(cut.size()));
  return cut;
}

}  // namespace

std::string MySong::cutToWholeCharacters(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // The first byte left out must not continue a character begun before it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void MySong::splitLines(const std::string& text, std::string& line1, std::string& line2) {
  const size_t first = text.find("/n");
  if (first == std::string::npos) {
    line1 = text;
    line2.clear();
    return;
  }
  line1 = text.substr(0, first);
  line2 = text.substr(text.rfind("/n") + 2);
}

MySong* MySong::initWithId(int id, int song, const char* nameCnBase64, const char* nameEn, const char* type) {
  auto* record = new MySong();
  record->id = id;
  record->song = song;
  splitLines(decodeTitle(nameCnBase64 != nullptr ? nameCnBase64 : "", id), record->nameCn, record->nameCnLine2);
  splitLines(boundedName(nameEn != nullptr ? nameEn : "", id), record->nameEn, record->nameEnLine2);
  record->type = type != nullptr ? type : "";
  return record;
}
