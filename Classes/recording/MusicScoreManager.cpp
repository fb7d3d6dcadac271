// Score writer, notes and measures: new scores, measures filled to their length, rests, notes and
// chords split into tied pieces over barlines, spelling and accidentals, stems and layout.
#include "recording/MusicScoreManager.h"

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "recording/NoteValues.h"

using tinyxml2::XMLElement;

namespace {

const char* const kTag = "MusicScoreManager";
constexpr int kLongestPiece = 1024;
constexpr int kShortestPiece = 32;
constexpr int kNoteStep = 35;  // tenths between layout positions
constexpr int kFirstX = 76;    // first note of measure 1, after clef, key and time
constexpr int kNextX = 15;     // first note of the following measures

struct TimeSigInfo {
  int measureLength;
  const char* beats;
  const char* beatType;
};

constexpr TimeSigInfo kTimeSigs[] = {{512, "2", "4"}, {768, "3", "4"}, {1024, "4", "4"}, {768, "6", "8"}};

// Step index (C = 0 .. B = 6) of each semitone, spelled with sharps or with flats.
constexpr int kStepWithSharps[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int kStepWithFlats[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

const char* stepStrWith(int step) {
  static const char* const kLetters[7] = {"C", "D", "E", "F", "G", "A", "B"};
  return step >= 0 && step < 7 ? kLetters[step] : "";
}

std::string convertToString(int value) { return std::to_string(value); }

}  // namespace

MusicScoreManager* MusicScoreManager::getInstance() {
  static MusicScoreManager instance;
  return &instance;
}

MusicScoreManager::MusicScoreManager() : random(std::random_device{}()) {}

MusicScoreManager::~MusicScoreManager() = default;

void MusicScoreManager::createScore(int newTempo, TimeSig sig) {
  document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  cursorX = kFirstX;
  measureNumber = 0;  // nextMeasure below opens measure 1 with its position and accidentals cleared
  preferSharps = (random() & 1u) != 0;
  tempo = newTempo;
  if (sig < TIME_2_4 || sig > TIME_6_8) {
    engine::logWarning(kTag, "unknown time signature %d, the score is written in 2/4", static_cast<int>(sig));
    sig = TIME_2_4;
  }
  timeSig = sig;
  measureLength = kTimeSigs[sig].measureLength;
  tiePending = false;
  partElement = document->NewElement("part");
  partElement->SetAttribute("id", "P1");
  nextMeasure();
}

void MusicScoreManager::nextMeasure() {
  if (!document) return;
  for (int s = 0; s < kStaffSteps; ++s) sharpShown[s] = flatShown[s] = false;
  ++measureNumber;
  measurePosition = 0;
  measureElement = document->NewElement("measure");
  measureElement->SetAttribute("number", convertToString(measureNumber).c_str());
  if (measureNumber == 1) writeFirstMeasureHeader();
}

XMLElement* MusicScoreManager::child(XMLElement* parent, const char* name, const char* text) {
  XMLElement* element = document->NewElement(name);
  if (text != nullptr) element->SetText(text);
  parent->InsertEndChild(element);
  return element;
}

XMLElement* MusicScoreManager::writeSystemLayout(XMLElement* parent) {
  XMLElement* systemLayout = child(parent, "system-layout");
  XMLElement* margins = child(systemLayout, "system-margins");
  child(margins, "left-margin", "22");
  child(margins, "right-margin", "0");
  return systemLayout;
}

void MusicScoreManager::writeFirstMeasureHeader() {
  // No new-page on measure 1: it starts the first page anyway, and LilyPond's page breaker aborts on it.
  XMLElement* print = child(measureElement, "print");
  XMLElement* systemLayout = writeSystemLayout(print);
  child(systemLayout, "top-system-distance", "218");

  XMLElement* attributes = child(measureElement, "attributes");
  child(attributes, "divisions", "256");
  XMLElement* key = child(attributes, "key");
  key->SetAttribute("color", "#000000");
  child(key, "fifths", "0");
  child(key, "mode", "major");
  XMLElement* time = child(attributes, "time");
  time->SetAttribute("color", "#000000");
  child(time, "beats", kTimeSigs[timeSig].beats);
  child(time, "beat-type", kTimeSigs[timeSig].beatType);
  child(attributes, "staves", "1");
  XMLElement* clef = child(attributes, "clef");
  clef->SetAttribute("number", "1");
  clef->SetAttribute("color", "#000000");
  child(clef, "sign", "G");
  child(clef, "line", "2");
  XMLElement* staffDetails = child(attributes, "staff-details");
  staffDetails->SetAttribute("number", "1");
  staffDetails->SetAttribute("print-object", "yes");

  XMLElement* direction = child(measureElement, "direction");
  direction->SetAttribute("directive", "yes");
  XMLElement* metronome = child(child(direction, "direction-type"), "metronome");
  metronome->SetAttribute("default-y", "30");
  metronome->SetAttribute("color", "#000000");
  metronome->SetAttribute("font-family", "Opus Text Std");
  metronome->SetAttribute("font-style", "normal");
  metronome->SetAttribute("font-size", "11.9365");
  metronome->SetAttribute("font-weight", "normal");
  child(metronome, "beat-unit", "quarter");
  if (tempo < 1) tempo = 120;
  child(metronome, "per-minute", convertToString(tempo).c_str());
  child(direction, "voice", "1");
  child(direction, "staff", "1");
}

MusicScoreManager::Piece MusicScoreManager::splitDuration(int duration) const {
  Piece piece{duration, 0};
  if (piece.length > kLongestPiece) {
    piece.remainder += piece.length - kLongestPiece;
    piece.length = kLongestPiece;
  }
  if (measurePosition + piece.length > measureLength) {
    piece.remainder += measurePosition + piece.length - measureLength;
    piece.length = measureLength - measurePosition;
  }
  const int fitting = leftDurTrans(piece.length);
  piece.remainder += piece.length - fitting;
  piece.length = fitting;
  return piece;
}

void MusicScoreManager::advance(int pieceLength, bool widthOnClose) {
  measurePosition += pieceLength;
  cursorX += kNoteStep;
  if (measurePosition < measureLength) return;
  if (widthOnClose) measureElement->SetAttribute("width", convertToString(cursorX + kNoteStep).c_str());
  partElement->InsertEndChild(measureElement);
  nextMeasure();
  cursorX = kNextX;
}

void MusicScoreManager::addRest(int duration) {
  if (!document) return;
  for (int left = duration; left >= kShortestPiece;) {
    const Piece piece = splitDuration(left);
    if (piece.length == 0) return;
    XMLElement* note = child(measureElement, "note");
    child(note, "rest");
    child(note, "duration", convertToString(piece.length).c_str());
    child(note, "instrument")->SetAttribute("id", "P1-I1");
    child(note, "voice", "1");
    child(note, "type", typeWithDur(piece.length));
    if (isDottedDur(piece.length)) child(note, "dot");
    child(note, "staff", "1");
    advance(piece.length, true);
    left = piece.remainder;
  }
}

int MusicScoreManager::pitchInRange(int pitch) {
  if (pitch >= 12 && pitch <= 127) return pitch;
  long long moved = pitch;
  if (moved < 12) moved += 12 * ((12 - moved + 11) / 12);
  if (moved > 127) moved -= 12 * ((moved - 127 + 11) / 12);
  engine::logWarning(kTag, "pitch %d is outside 12..127, written as %lld", pitch, moved);
  return static_cast<int>(moved);
}

MusicScoreManager::Spelling MusicScoreManager::spell(int pitch) const {
  const int semitone = pitch % 12;
  Spelling s{};
  s.step = preferSharps ? kStepWithSharps[semitone] : kStepWithFlats[semitone];
  s.alter = kBlackKey[semitone] ? (preferSharps ? 1 : -1) : 0;
  s.octave = pitch / 12 - 1;
  s.staffStep = 7 * s.octave + s.step;
  return s;
}

const char* MusicScoreManager::accidentalFor(const Spelling& s) {
  if (s.staffStep < 0 || s.staffStep >= kStaffSteps) return nullptr;
  bool& sharp = sharpShown[s.staffStep];
  bool& flat = flatShown[s.staffStep];
  if (s.alter > 0) {
    if (sharp) return nullptr;
    sharp = true;
    return "sharp";
  }
  if (s.alter < 0) {
    if (flat) return nullptr;
    flat = true;
    return "flat";
  }
  if (!sharp && !flat) return nullptr;
  sharp = flat = false;
  return "natural";
}

void MusicScoreManager::addNote(int pitch, int duration) { writeNotes(&pitch, 1, duration, false); }

void MusicScoreManager::addMultiNote(const int* pitches, int count, int duration) {
  if (pitches == nullptr || count < 1) {
    engine::logWarning(kTag, "a chord of %d notes is not written", count);
    return;
  }
  writeNotes(pitches, count, duration, true);
}

void MusicScoreManager::writeNotes(const int* pitches, int count, int duration, bool chord) {
  std::vector<Spelling> spellings;
  spellings.reserve(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) spellings.push_back(spell(pitchInRange(pitches[n])));
  const Spelling& reference = spellings.back();  // gives the chord's default-y and stem
  for (int left = duration;;) {
    if (chord) {
      engine::log(kTag, "add multi notes musicscormanager %d", count);
    } else {
      engine::log(kTag, "add midinote dur %d %d", pitches[0], left);
    }
    if (!document) return;
    const Piece piece = splitDuration(left);
    if (piece.length == 0) return;
    const bool tieStop = tiePending;
    const bool tieStart = piece.remainder >= kShortestPiece;
    for (int n = 0; n < count; ++n) {
      const Spelling& s = spellings[static_cast<size_t>(n)];
      XMLElement* note = document->NewElement("note");
      note->SetAttribute("color", "#000000");
      note->SetAttribute("default-x", cursorX);
      if (n == 0) note->SetAttribute("default-y", 5 * reference.staffStep - 120);
      if (n > 0) child(note, "chord");
      XMLElement* pitch = child(note, "pitch");
      child(pitch, "step", stepStrWith(s.step));
      if (s.alter != 0) child(pitch, "alter", convertToString(s.alter).c_str());
      child(pitch, "octave", convertToString(s.octave).c_str());
      child(note, "duration", convertToString(piece.length).c_str());
      // Every note of a tied chord carries its ties, so no note of it is struck again.
      if (tieStop) child(note, "tie")->SetAttribute("type", "stop");
      if (tieStart) child(note, "tie")->SetAttribute("type", "start");
      child(note, "instrument")->SetAttribute("id", "P1-I1");
      if (n == 0) child(note, "voice", "1");
      child(note, "type", typeWithDur(piece.length));
      if (isDottedDur(piece.length)) child(note, "dot");
      if (const char* accidental = accidentalFor(s)) child(note, "accidental", accidental);
      if (n == 0 && piece.length < kLongestPiece) child(note, "stem", reference.staffStep < 34 ? "up" : "down");
      child(note, "staff", "1");
      if (tieStop) child(child(note, "notations"), "tied")->SetAttribute("type", "stop");
      if (tieStart) child(child(note, "notations"), "tied")->SetAttribute("type", "start");
      measureElement->InsertEndChild(note);
    }
    tiePending = tieStart;
    if (!chord) cursorX += kNoteStep;  // a single note takes two layout steps, a chord one
    advance(piece.length, false);
    if (!tieStart) return;
    if (chord) engine::log(kTag, "left multi dur = %d", piece.remainder);
    left = piece.remainder;
  }
}
