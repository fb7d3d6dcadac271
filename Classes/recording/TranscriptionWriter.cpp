// The MusicXML of a transcription: header (title, encoding software), the staff's (or grand staff's)
// attributes and metronome mark, then per measure its tempo marks, the upper pieces and, on a grand
// staff, a backup and the lower pieces. A pickup is measure 0, implicit.
#include "recording/TranscriptionWriter.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/FileUtils.h"
#include "recording/KeySpelling.h"
#include "recording/MidiFileWriter.h"
#include "recording/RecordingFiles.h"
#include "recording/TranscriptionPieces.h"

using tinyxml2::XMLElement;

const char* const kEncodingSoftware = "Guzheng";

namespace {

const char* const kDoctype =
    "DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\"";

XMLElement* add(XMLElement* parent, const char* name, const char* text = nullptr) {
  XMLElement* element = parent->GetDocument()->NewElement(name);
  if (text != nullptr) element->SetText(text);
  parent->InsertEndChild(element);
  return element;
}
XMLElement* add(XMLElement* parent, const char* name, int value) {
  return add(parent, name, std::to_string(value).c_str());
}

XMLElement* notationsOf(XMLElement* note, XMLElement*& notations) {
  if (notations == nullptr) notations = add(note, "notations");
  return notations;
}

void writePitch(XMLElement* note, const SpelledPitch& pitch) {
  XMLElement* element = add(note, "pitch");
  const char step[2] = {pitch.step, '\0'};
  add(element, "step", step);
  if (pitch.alter != 0) add(element, "alter", pitch.alter);
  add(element, "octave", pitch.octave);
}

class MeasureWriter {
 public:
  MeasureWriter(const Transcription& t, XMLElement* measure) : t_(t), measure_(measure) {}

  void writeStaff(const std::vector<WrittenPiece>& pieces, size_t& next, int measureEnd, int staff) {
    MeasureAccidentals accidentals(t_.fifths);
    for (; next < pieces.size() && pieces[next].start < measureEnd; ++next) {
      const WrittenPiece& piece = pieces[next];
      if (piece.event == nullptr) {
        writeRest(piece, staff);
        continue;
      }
      if (piece.firstOfEvent) writeGraces(*piece.event, accidentals, staff);
      for (size_t n = 0; n < piece.event->notes.size(); ++n)
        writeNote(piece, piece.event->notes[n], n > 0, accidentals, staff);
    }
  }

  void backup(int length) { add(add(measure_, "backup"), "duration", length); }

 private:
  static const char* voiceOf(int staff) { return staff == 0 ? "1" : "5"; }

  void writeRest(const WrittenPiece& piece, int staff) {
    XMLElement* note = add(measure_, "note");
    XMLElement* rest = add(note, "rest");
    if (piece.wholeBar) rest->SetAttribute("measure", "yes");
    add(note, "duration", piece.length);
    add(note, "voice", voiceOf(staff));
    if (!piece.wholeBar) writeValue(note, piece.length);
    if (piece.length % 3 != 0) writeTimeModification(note);
    add(note, "staff", staff + 1);
    if (piece.tuplet) {
      XMLElement* tuplet = add(add(note, "notations"), "tuplet");
      tuplet->SetAttribute("type", piece.tuplet);
    }
  }

  void writeGraces(const WrittenEvent& event, MeasureAccidentals& accidentals, int staff) {
    for (int midi : event.graces) writeGrace(midi, false, accidentals, staff);
    for (const WrittenNote& note : event.notes)
      if (note.slideFrom != 0) writeGrace(note.slideFrom, true, accidentals, staff);
  }

  void writeGrace(int midi, bool slideStart, MeasureAccidentals& accidentals, int staff) {
    XMLElement* note = add(measure_, "note");
    XMLElement* grace = add(note, "grace");
    if (slideStart) grace->SetAttribute("slash", "yes");
    const SpelledPitch pitch = spellInKey(midi, t_.fifths);
    writePitch(note, pitch);
    add(note, "voice", voiceOf(staff));
    add(note, "type", slideStart ? "eighth" : "16th");
    if (const char* sign = accidentals.accidentalFor(pitch, false)) add(note, "accidental", sign);
    add(note, "staff", staff + 1);
    if (slideStart) {
      XMLElement* slide = add(add(note, "notations"), "slide");
      slide->SetAttribute("type", "start");
      slide->SetAttribute("line-type", "solid");
      slide->SetAttribute("number", 1);
    }
  }

  void writeNote(const WrittenPiece& piece, const WrittenNote& written, bool chord, MeasureAccidentals& accidentals,
                 int staff) {
    XMLElement* note = add(measure_, "note");
    if (chord) add(note, "chord");
    const SpelledPitch pitch = spellInKey(written.midiNote, t_.fifths);
    writePitch(note, pitch);
    add(note, "duration", piece.length);
    if (piece.tiedFromBefore) add(note, "tie")->SetAttribute("type", "stop");
    if (piece.tiedToNext) add(note, "tie")->SetAttribute("type", "start");
    add(note, "voice", voiceOf(staff));
    writeValue(note, piece.length);
    if (const char* sign = accidentals.accidentalFor(pitch, piece.tiedFromBefore)) add(note, "accidental", sign);
    if (piece.length % 3 != 0) writeTimeModification(note);
    add(note, "staff", staff + 1);
    for (int level = 0; level < 2 && !chord; ++level) {
      if (piece.beam[level] == nullptr) continue;
      XMLElement* beam = add(note, "beam", piece.beam[level]);
      beam->SetAttribute("number", level + 1);
    }
    XMLElement* notations = nullptr;
    if (piece.tiedFromBefore) add(notationsOf(note, notations), "tied")->SetAttribute("type", "stop");
    if (piece.tiedToNext) add(notationsOf(note, notations), "tied")->SetAttribute("type", "start");
    if (piece.tuplet && !chord) add(notationsOf(note, notations), "tuplet")->SetAttribute("type", piece.tuplet);
    if (written.slideFrom != 0 && piece.firstOfEvent) {
      XMLElement* slide = add(notationsOf(note, notations), "slide");
      slide->SetAttribute("type", "stop");
      slide->SetAttribute("line-type", "solid");
      slide->SetAttribute("number", 1);
    }
    if (written.tremolo) {
      XMLElement* tremolo = add(add(notationsOf(note, notations), "ornaments"), "tremolo", "3");
      tremolo->SetAttribute("type", "single");
    }
    if (written.harmonic) add(add(notationsOf(note, notations), "technical"), "harmonic");
  }

  void writeValue(XMLElement* note, int length) {
    const char* type = "16th";
    bool dotted = false;
    noteValueOf(length, type, dotted);
    add(note, "type", type);
    if (dotted) add(note, "dot");
  }

  // Triplet pieces (lengths 4 and 8) are three in the time of two.
  void writeTimeModification(XMLElement* note) {
    XMLElement* modification = add(note, "time-modification");
    add(modification, "actual-notes", 3);
    add(modification, "normal-notes", 2);
  }

  const Transcription& t_;
  XMLElement* measure_;
};

void writeHeader(XMLElement* root, const Transcription& t, const std::string& date) {
  add(add(root, "work"), "work-title", t.title.c_str());
  XMLElement* encoding = add(add(root, "identification"), "encoding");
  add(encoding, "software", kEncodingSoftware);
  add(encoding, "encoding-date", date.c_str());
  XMLElement* part = add(add(root, "part-list"), "score-part");
  part->SetAttribute("id", "P1");
  add(part, "part-name", "古筝");
  // Notation programs give a part its sound from these (General MIDI 108, Koto).
  XMLElement* instrument = add(part, "score-instrument");
  instrument->SetAttribute("id", "P1-I1");
  add(instrument, "instrument-name", "Guzheng");
  XMLElement* midi = add(part, "midi-instrument");
  midi->SetAttribute("id", "P1-I1");
  add(midi, "midi-channel", 1);
  add(midi, "midi-program", kMidiProgram + 1);
}

void writeMetronome(XMLElement* measure, const Transcription& t, int perMinute, const char* words) {
  XMLElement* direction = add(measure, "direction");
  direction->SetAttribute("placement", "above");
  if (words != nullptr) add(add(direction, "direction-type"), "words", words);
  if (perMinute > 0) {
    XMLElement* metronome = add(add(direction, "direction-type"), "metronome");
    add(metronome, "beat-unit", "quarter");
    if (t.grid.compound) add(metronome, "beat-unit-dot");
    add(metronome, "per-minute", perMinute);
  }
  add(direction, "staff", 1);
  if (perMinute > 0) {
    const double quarters = t.grid.compound ? 1.5 * perMinute : perMinute;
    add(direction, "sound")->SetAttribute("tempo", quarters);
  }
}

void writeFirstAttributes(XMLElement* measure, const Transcription& t) {
  XMLElement* attributes = add(measure, "attributes");
  add(attributes, "divisions", kDivisionsPerQuarter);
  XMLElement* key = add(attributes, "key");
  add(key, "fifths", t.fifths);
  add(key, "mode", "major");
  XMLElement* time = add(attributes, "time");
  add(time, "beats", t.grid.timeBeats());
  add(time, "beat-type", t.grid.timeBeatType());
  if (t.staffCount == 2) add(attributes, "staves", 2);
  const struct {
    const char* sign;
    int line;
  } treble{"G", 2}, bass{"F", 4};
  for (int s = 0; s < t.staffCount; ++s) {
    const auto& c = s == 1 || t.bassClef ? bass : treble;
    XMLElement* clef = add(attributes, "clef");
    clef->SetAttribute("number", s + 1);
    add(clef, "sign", c.sign);
    add(clef, "line", c.line);
  }
  writeMetronome(measure, t, t.grid.tempo(), nullptr);
}

}  // namespace

int saveTranscription(const Transcription& t, const std::string& path, const std::string& date) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\""));
  document.InsertEndChild(document.NewUnknown(kDoctype));
  XMLElement* root = document.NewElement("score-partwise");
  root->SetAttribute("version", "3.0");
  document.InsertEndChild(root);
  writeHeader(root, t, date);
  XMLElement* part = add(root, "part");
  part->SetAttribute("id", "P1");

  const std::vector<WrittenPiece> pieces[2] = {writtenPieces(t, 0), writtenPieces(t, 1)};
  size_t next[2] = {0, 0}, mark = 0;
  for (int m = 0; m < t.measureCount; ++m) {
    XMLElement* measure = add(part, "measure");
    measure->SetAttribute("number", t.hasPickup() ? m : m + 1);
    if (m == 0 && t.hasPickup()) measure->SetAttribute("implicit", "yes");
    if (m == 0) writeFirstAttributes(measure, t);
    for (; mark < t.tempoMarks.size() && t.tempoMarks[mark].measure == m; ++mark)
      writeMetronome(measure, t, t.tempoMarks[mark].perMinute, t.tempoMarks[mark].words);
    MeasureWriter writer(t, measure);
    const int end = t.measureEnd(m);
    writer.writeStaff(pieces[0], next[0], end, 0);
    if (t.staffCount < 2) continue;
    writer.backup(end - t.measureStart(m));
    writer.writeStaff(pieces[1], next[1], end, 1);
  }
  // A new file of the player's own, never written through a link planted at its name.
  const int fd = engine::createNewFile(path, kRecordingFilePermissions);
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) {
      ::close(fd);
      std::remove(path.c_str());
    }
    return tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
  }
  const tinyxml2::XMLError saved = document.SaveFile(file, false);
  const bool closed = std::fclose(file) == 0;
  if (saved == tinyxml2::XML_SUCCESS && closed) return 0;
  std::remove(path.c_str());
  return saved != tinyxml2::XML_SUCCESS ? saved : tinyxml2::XML_ERROR_FILE_READ_ERROR;
}
