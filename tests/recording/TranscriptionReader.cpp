// Reading a transcription back: walks each measure's notes, backups and chords with a time cursor,
// merges tied pieces into one heard note and checks every voice fills its measure.
#include "TranscriptionReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace {

using tinyxml2::XMLElement;

std::string textOf(const XMLElement* e, const char* name) {
  const XMLElement* c = e ? e->FirstChildElement(name) : nullptr;
  return c && c->GetText() ? c->GetText() : "";
}
int intOf(const XMLElement* e, const char* name, int fallback = 0) {
  const std::string t = textOf(e, name);
  return t.empty() ? fallback : std::stoi(t);
}
bool hasPath(const XMLElement* e, const char* a, const char* b) {
  const XMLElement* x = e ? e->FirstChildElement(a) : nullptr;
  return x && x->FirstChildElement(b);
}

}  // namespace

int midiOf(const std::string& step, int alter, int octave) {
  const std::string letters = "CDEFGAB";
  const int semitones[7] = {0, 2, 4, 5, 7, 9, 11};
  return (octave + 1) * 12 + semitones[letters.find(step)] + alter;
}

HeardScore readTranscription(const std::string& path) {
  HeardScore score;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return score;
  const XMLElement* root = doc.FirstChildElement("score-partwise");
  const XMLElement* part = root ? root->FirstChildElement("part") : nullptr;
  if (!part) return score;
  score.loaded = true;
  score.title = textOf(root->FirstChildElement("work"), "work-title");
  score.software = textOf(root->FirstChildElement("identification")
                              ? root->FirstChildElement("identification")->FirstChildElement("encoding")
                              : nullptr,
                          "software");
  int divisions = 1, measureLength = 0, measureStart = 0, downbeat = 0;
  bool firstDirection = true;
  double restEnd = -1e9;
  std::vector<size_t> openTies;  // indices of notes whose last piece ties on
  for (const XMLElement* m = part->FirstChildElement("measure"); m; m = m->NextSiblingElement("measure")) {
    int cursor = measureStart, lastOnset = measureStart;
    const bool implicit = m->Attribute("implicit", "yes") != nullptr;
    int filled = -1;  // divisions staff 1 holds, once a backup is met
    for (const XMLElement* e = m->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string name = e->Name();
      if (name == "attributes") {
        divisions = intOf(e, "divisions", divisions);
        if (const XMLElement* key = e->FirstChildElement("key")) score.fifths = intOf(key, "fifths");
        if (const XMLElement* time = e->FirstChildElement("time")) {
          score.beats = intOf(time, "beats");
          score.beatType = intOf(time, "beat-type");
        }
        score.staves = intOf(e, "staves", score.staves ? score.staves : 1);
        for (const XMLElement* c = e->FirstChildElement("clef"); c; c = c->NextSiblingElement("clef"))
          score.clefs.push_back(textOf(c, "sign") + textOf(c, "line"));
        measureLength = score.beats * divisions * 4 / std::max(score.beatType, 1);
      } else if (name == "direction") {
        std::string words;
        int perMinute = 0;
        for (const XMLElement* d = e->FirstChildElement("direction-type"); d;
             d = d->NextSiblingElement("direction-type")) {
          if (const XMLElement* metronome = d->FirstChildElement("metronome")) {
            perMinute = intOf(metronome, "per-minute");
            if (firstDirection) score.tempoDotted = metronome->FirstChildElement("beat-unit-dot") != nullptr;
          }
          if (d->FirstChildElement("words")) words = textOf(d, "words");
        }
        if (firstDirection)
          score.tempo = perMinute;
        else
          score.tempoMarks.push_back({m->IntAttribute("number"), words, perMinute});
        firstDirection = false;
      } else if (name == "backup") {
        filled = cursor - measureStart;
        if (!implicit && filled != measureLength)
          score.faults.push_back("measure " + std::string(m->Attribute("number")) + ": staff 1 holds " +
                                 std::to_string(cursor - measureStart));
        cursor -= intOf(e, "duration");
      } else if (name == "forward") {
        cursor += intOf(e, "duration");
      } else if (name == "note") {
        const XMLElement* pitch = e->FirstChildElement("pitch");
        const XMLElement* notations = e->FirstChildElement("notations");
        const int midi = pitch ? midiOf(textOf(pitch, "step"), intOf(pitch, "alter"), intOf(pitch, "octave")) : 0;
        if (e->FirstChildElement("grace")) {
          const XMLElement* slide = notations ? notations->FirstChildElement("slide") : nullptr;
          score.graces.push_back({midi, cursor / static_cast<double>(divisions),
                                  slide && std::strcmp(slide->Attribute("type"), "start") == 0});
          continue;
        }
        const bool chord = e->FirstChildElement("chord") != nullptr;
        const int duration = intOf(e, "duration");
        const int onset = chord ? lastOnset : cursor;
        if (!chord) cursor += duration;
        lastOnset = onset;
        if (const XMLElement* rest = e->FirstChildElement("rest")) {
          if (rest->Attribute("measure", "yes")) ++score.wholeBarRests;
          if (intOf(e, "staff", 1) == 1) {
            if (onset != restEnd) score.rests.push_back(onset / static_cast<double>(divisions));
            restEnd = onset + duration;
          }
          continue;
        }
        if (e->FirstChildElement("beam") && !e->FirstChildElement("beam")->Attribute("number", "2"))
          ++score.beamedNotes;
        if (notations) {
          for (const XMLElement* t = notations->FirstChildElement("tuplet"); t; t = t->NextSiblingElement("tuplet"))
            if (t->Attribute("type", "start")) ++score.tupletBrackets;
        }
        bool tieStop = false, tieStart = false;
        for (const XMLElement* t = e->FirstChildElement("tie"); t; t = t->NextSiblingElement("tie")) {
          tieStop = tieStop || t->Attribute("type", "stop");
          tieStart = tieStart || t->Attribute("type", "start");
        }
        const int staff = intOf(e, "staff", 1);
        size_t index = score.notes.size();
        if (tieStop) {
          auto open = std::find_if(openTies.begin(), openTies.end(), [&](size_t n) {
            const HeardNote& h = score.notes[n];
            return h.midi == midi && h.staff == staff && std::abs((h.onset + h.duration) * divisions - onset) < 1e-6;
          });
          if (open == openTies.end()) {
            score.faults.push_back("tie stop without a start at " + std::to_string(onset));
          } else {
            index = *open;
            openTies.erase(open);
            score.notes[index].duration += duration / static_cast<double>(divisions);
          }
        }
        if (index == score.notes.size()) {
          HeardNote h;
          h.midi = midi;
          h.onset = onset / static_cast<double>(divisions);
          h.duration = duration / static_cast<double>(divisions);
          h.staff = staff;
          h.accidental = textOf(e, "accidental");
          h.tremolo = hasPath(notations, "ornaments", "tremolo");
          h.harmonic = hasPath(notations, "technical", "harmonic");
          const XMLElement* slide = notations ? notations->FirstChildElement("slide") : nullptr;
          h.slideIn = slide && slide->Attribute("type", "stop");
          score.notes.push_back(h);
        }
        if (tieStart) openTies.push_back(index);
      }
    }
    const int length = implicit ? (filled >= 0 ? filled : cursor - measureStart) : measureLength;
    if (cursor - measureStart != length || length <= 0 || (implicit && length >= measureLength))
      score.faults.push_back("measure " + std::string(m->Attribute("number")) + " ends at " +
                             std::to_string(cursor - measureStart));
    if (implicit) {
      score.pickup = length / static_cast<double>(divisions);
      downbeat = measureStart + length;
    }
    measureStart += length;
  }
  if (!openTies.empty()) score.faults.push_back(std::to_string(openTies.size()) + " ties never stopped");
  const double shift = downbeat / static_cast<double>(divisions);
  for (HeardNote& n : score.notes) n.onset -= shift;
  for (HeardGrace& g : score.graces) g.before -= shift;
  for (double& r : score.rests) r -= shift;
  std::stable_sort(score.notes.begin(), score.notes.end(), [](const HeardNote& a, const HeardNote& b) {
    return a.onset != b.onset ? a.onset < b.onset : a.midi < b.midi;
  });
  return score;
}
