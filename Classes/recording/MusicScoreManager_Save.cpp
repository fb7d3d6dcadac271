// Score writer, saving: the last measure padded with rest, the declaration, document type and
// score header (work, identification, defaults, part list), written through a checked FILE*.
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"
#include "recording/MusicScoreManager.h"
#include "recording/RecordingFiles.h"

using tinyxml2::XMLElement;

namespace {

const char* const kTag = "MusicScoreManager";

struct Appearance {
  const char* element;
  const char* type;
  const char* value;
};

constexpr Appearance kAppearance[] = {
    {"line-width", "stem", "0.9375"},      {"line-width", "beam", "5"},
    {"line-width", "staff", "0.9375"},     {"line-width", "light barline", "1.5625"},
    {"line-width", "heavy barline", "5"},  {"line-width", "leger", "1.5625"},
    {"line-width", "ending", "1.5625"},    {"line-width", "wedge", "1.25"},
    {"line-width", "enclosure", "0.9375"}, {"line-width", "tuplet bracket", "1.25"},
    {"line-width", "bracket", "5"},        {"line-width", "dashes", "1.5625"},
    {"line-width", "extend", "0.9375"},    {"line-width", "octave shift", "1.5625"},
    {"line-width", "pedal", "1.5625"},     {"line-width", "slur middle", "1.5625"},
    {"line-width", "slur tip", "0.625"},   {"line-width", "tie middle", "1.5625"},
    {"line-width", "tie tip", "0.625"},    {"note-size", "cue", "75"},
    {"note-size", "grace", "60"},
};

struct Support {
  const char* element;
  const char* value;      // nullptr: no value attribute
  const char* attribute;  // nullptr: no attribute attribute
};

constexpr Support kSupports[] = {
    {"print", "yes", "new-system"}, {"print", "yes", "new-page"}, {"accidental", nullptr, nullptr},
    {"beam", nullptr, nullptr},     {"stem", nullptr, nullptr},
};

// The indented printer writing through a FILE* in large blocks: TinyXML-2's own file printer
// makes one stdio call per token, which dominates the saving of a long recording.
class BlockFilePrinter : public tinyxml2::XMLPrinter {
 public:
  explicit BlockFilePrinter(FILE* file) : XMLPrinter(nullptr, false), file_(file) { block_.reserve(kBlock); }
  ~BlockFilePrinter() override { flush(); }
  void flush() {
    if (!block_.empty()) std::fwrite(block_.data(), 1, block_.size(), file_);
    block_.clear();
  }

 protected:
  void Write(const char* data, size_t size) override {
    block_.append(data, size);
    if (block_.size() >= kBlock) flush();
  }
  void Putc(char ch) override { Write(&ch, 1); }
  void Print(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char text[256];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    if (length >= 0 && static_cast<size_t>(length) < sizeof text) {
      Write(text, static_cast<size_t>(length));
    } else if (length > 0) {
      std::string longText(static_cast<size_t>(length) + 1, '\0');
      std::vsnprintf(longText.data(), longText.size(), format, again);
      Write(longText.data(), static_cast<size_t>(length));
    }
    va_end(again);
    va_end(args);
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  FILE* file_;  // not owned
  std::string block_;
};

}  // namespace

int MusicScoreManager::saveScore(const std::string& path) {
  if (!document) return kNoScore;
  // The open measure is padded to its length; a fresh measure after a full one is left out,
  // except in an empty score, which still gets its one measure of rest.
  if (measurePosition > 0 || measureNumber == 1) addRest(measureLength - measurePosition);
  if (document->FirstChild() == nullptr) {
    tinyxml2::XMLDeclaration* declaration =
        document->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone = \"no\" ");
    if (declaration == nullptr) return kNoDeclaration;
    document->InsertEndChild(declaration);
    document->InsertEndChild(
        document->NewUnknown("DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                             "\"http://www.musicxml.org/dtds/partwise.dtd\""));
    document->InsertEndChild(buildRoot());
  }
  return writeFile(path);
}

int MusicScoreManager::writeFile(const std::string& path) {
  // A new file of the player's own: an older score of that name is replaced, a link planted there
  // is not followed, a folder or device there is refused.
  const int fd = engine::createNewFile(path, kRecordingFilePermissions);
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    engine::logError(kTag, "score file %s cannot be opened: %s", path.c_str(), std::strerror(errno));
    if (fd >= 0) {
      ::close(fd);
      std::remove(path.c_str());
    }
    return kCannotOpen;
  }
  {
    BlockFilePrinter printer(file);
    document->Print(&printer);
    printer.flush();
  }
  const int full = engine::writeFaultAtWrite(path);
  const bool written = full == 0 && std::fflush(file) == 0 && std::ferror(file) == 0;
  const int writeErrno = full ? full : errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return 0;
  engine::logError(kTag, "score file %s could not be written: %s", path.c_str(),
                   std::strerror(written ? errno : writeErrno));
  std::remove(path.c_str());  // the file was made here: no half score stays
  return kWriteFailed;
}

XMLElement* MusicScoreManager::buildRoot() {
  XMLElement* root = document->NewElement("score-partwise");
  root->SetAttribute("version", "3.0");
  child(child(root, "work"), "work-title", "我的曲谱");

  XMLElement* encoding = child(child(root, "identification"), "encoding");
  const engine::LocalTime now = engine::localTimeNow();
  char date[32];
  std::snprintf(date, sizeof date, "%d-%02d-%02d", now.year, now.month, now.day);
  engine::log(kTag, "dateStr = %s", date);
  child(encoding, "encoding-date", date);
  child(encoding, "encoder", "Notewright");
  child(encoding, "encoding-description", "Sibelius / MusicXML 3.0");
  for (const Support& support : kSupports) {
    XMLElement* element = child(encoding, "supports");
    element->SetAttribute("element", support.element);
    element->SetAttribute("type", "yes");
    if (support.value != nullptr) element->SetAttribute("value", support.value);
    if (support.attribute != nullptr) element->SetAttribute("attribute", support.attribute);
  }

  XMLElement* defaults = child(root, "defaults");
  XMLElement* scaling = child(defaults, "scaling");
  child(scaling, "millimeters", "210");
  child(scaling, "tenths", "1200");
  XMLElement* pageLayout = child(defaults, "page-layout");
  child(pageLayout, "page-height", "1697");
  child(pageLayout, "page-width", "1200");
  XMLElement* pageMargins = child(pageLayout, "page-margins");
  pageMargins->SetAttribute("type", "both");
  child(pageMargins, "left-margin", "72");
  child(pageMargins, "right-margin", "72");
  child(pageMargins, "top-margin", "72");
  child(pageMargins, "bottom-margin", "72");
  child(writeSystemLayout(defaults), "system-distance", "92");
  XMLElement* appearance = child(defaults, "appearance");
  for (const Appearance& entry : kAppearance)
    child(appearance, entry.element, entry.value)->SetAttribute("type", entry.type);
  XMLElement* musicFont = child(defaults, "music-font");
  musicFont->SetAttribute("font-family", "Opus Std");
  musicFont->SetAttribute("font-size", "19.8425");
  XMLElement* lyricFont = child(defaults, "lyric-font");
  lyricFont->SetAttribute("font-family", "SimHei");
  lyricFont->SetAttribute("font-size", "11.4715");
  child(defaults, "lyric-language")->SetAttribute("xml:lang", "zh");

  XMLElement* scorePart = child(child(root, "part-list"), "score-part");
  scorePart->SetAttribute("id", "P1");
  child(scorePart, "part-name");
  child(child(scorePart, "part-name-display"), "display-text");
  child(scorePart, "part-abbreviation");
  child(child(scorePart, "part-abbreviation-display"), "display-text");
  XMLElement* instrument = child(scorePart, "score-instrument");
  instrument->SetAttribute("id", "P1-I1");
  child(instrument, "instrument-name", "Guzheng");
  XMLElement* virtualInstrument = child(instrument, "virtual-instrument");
  child(virtualInstrument, "virtual-library", "General MIDI");
  child(virtualInstrument, "virtual-name", "Bright Piano");

  root->InsertEndChild(partElement);
  return root;
}
