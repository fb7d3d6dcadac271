// Reads a saved score back for the score and recording tests and checks the rules every score
// must keep: valid MusicXML 3.0, full measures, every tie started and stopped, chords marked.
#include "ScoreReader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using tinyxml2::XMLElement;

namespace {

std::string textOf(const XMLElement* parent, const char* name) {
  const XMLElement* e = parent->FirstChildElement(name);
  return e != nullptr && e->GetText() != nullptr ? e->GetText() : "";
}

std::string attributeOf(const XMLElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value != nullptr ? value : "";
}

ReadNote readNote(const XMLElement* n) {
  ReadNote note;
  note.rest = n->FirstChildElement("rest") != nullptr;
  note.chord = n->FirstChildElement("chord") != nullptr;
  note.duration = std::atoi(textOf(n, "duration").c_str());
  if (const XMLElement* pitch = n->FirstChildElement("pitch")) {
    note.step = textOf(pitch, "step");
    note.alter = std::atoi(textOf(pitch, "alter").c_str());
    note.octave = std::atoi(textOf(pitch, "octave").c_str());
  }
  note.type = textOf(n, "type");
  note.dot = n->FirstChildElement("dot") != nullptr;
  note.accidental = textOf(n, "accidental");
  note.stem = textOf(n, "stem");
  note.voice = n->FirstChildElement("voice") != nullptr;
  for (const XMLElement* tie = n->FirstChildElement("tie"); tie != nullptr; tie = tie->NextSiblingElement("tie")) {
    (attributeOf(tie, "type") == "start" ? note.tieStart : note.tieStop) = true;
  }
  for (const XMLElement* notations = n->FirstChildElement("notations"); notations != nullptr;
       notations = notations->NextSiblingElement("notations")) {
    for (const XMLElement* tied = notations->FirstChildElement("tied"); tied != nullptr;
         tied = tied->NextSiblingElement("tied")) {
      (attributeOf(tied, "type") == "start" ? note.tiedStart : note.tiedStop) = true;
    }
  }
  note.defaultX = attributeOf(n, "default-x");
  note.defaultY = attributeOf(n, "default-y");
  return note;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// MIDI number of a pitch: C4 = 60.
int midiOf(const ReadNote& note) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (note.rest || note.step.size() != 1 || note.step[0] < 'A' || note.step[0] > 'G') return 0;
  return 12 * (note.octave + 1) + kSemitone[note.step[0] - 'A'] + note.alter;
}

}  // namespace

std::vector<ReadNote> ReadScore::allNotes() const {
  std::vector<ReadNote> notes;
  for (const ReadMeasure& m : measures) notes.insert(notes.end(), m.notes.begin(), m.notes.end());
  return notes;
}

std::vector<ReadNote> ReadScore::sounding() const {
  std::vector<ReadNote> out;
  for (const ReadNote& note : allNotes()) {
    if (note.rest) continue;
    if (note.tiedStop) {
      // Continues the latest note of the same pitch that started a tie.
      for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (it->midi == note.midi && it->tiedStart) {
          it->duration += note.duration;
          it->tiedStart = note.tiedStart;
          break;
        }
      }
      continue;
    }
    out.push_back(note);
  }
  return out;
}

ReadScore readScore(const std::string& path) {
  ReadScore score;
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  score.text = buffer.str();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(score.text.c_str(), score.text.size()) != tinyxml2::XML_SUCCESS) {
    ADD_FAILURE() << path << " does not parse: " << doc.ErrorStr();
    return score;
  }
  const XMLElement* part = doc.RootElement() != nullptr ? doc.RootElement()->FirstChildElement("part") : nullptr;
  if (part == nullptr) {
    ADD_FAILURE() << path << " has no part";
    return score;
  }
  score.loaded = true;
  int position = 0, lastOnset = 0;
  for (const XMLElement* m = part->FirstChildElement("measure"); m != nullptr; m = m->NextSiblingElement("measure")) {
    ReadMeasure measure;
    measure.number = attributeOf(m, "number");
    measure.width = attributeOf(m, "width");
    for (const XMLElement* c = m->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
      measure.children.push_back(c->Name());
      if (measure.children.back() == "note") {
        ReadNote note = readNote(c);
        note.midi = midiOf(note);
        if (note.chord) {
          note.onset = lastOnset;
        } else {
          note.onset = lastOnset = position;
          position += note.duration;
        }
        measure.notes.push_back(note);
      }
      if (measure.children.back() == "attributes" && c->FirstChildElement("time") != nullptr) {
        const XMLElement* time = c->FirstChildElement("time");
        const int beats = std::atoi(textOf(time, "beats").c_str());
        const int beatType = std::atoi(textOf(time, "beat-type").c_str());
        if (beatType > 0) score.measureLength = beats * 1024 / beatType;
      }
    }
    score.measures.push_back(measure);
  }
  return score;
}

std::string xmllintErrors(const std::string& path, bool dtd) {
  const std::string dir = GZ_MUSICXML_DIR;
  // A missing schema file would make xmllint fail for a reason unrelated to the score: name it instead.
  for (const char* name : {"catalog.xml", "partwise.dtd", "musicxml.xsd", "xml.xsd", "xlink.xsd"}) {
    const std::string schemaFile = dir + "/" + name;
    if (!std::ifstream(schemaFile).good()) return "MusicXML schema file missing: " + schemaFile;
  }
  const std::string errors = path + (dtd ? ".dtd-errors" : ".xsd-errors");
  const std::string command = "XML_CATALOG_FILES=" + quoted(dir + "/catalog.xml") + " xmllint --nonet --noout " +
                              (dtd ? std::string("--valid ") : "--schema " + quoted(dir + "/musicxml.xsd") + " ") +
                              quoted(path) + " 2>" + quoted(errors);
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(errors.c_str());
  if (status == 0) return "";
  return "xmllint exit " + std::to_string(status) + ": " + text.str().substr(0, 2000);
}

std::string validateScore(const std::string& path) { return xmllintErrors(path, true) + xmllintErrors(path, false); }

void expectSoundScore(const std::string& path, const ReadScore& score) {
  EXPECT_EQ(xmllintErrors(path, true), "") << "DTD";
  EXPECT_EQ(xmllintErrors(path, false), "") << "XSD";
  ASSERT_FALSE(score.measures.empty());
  ASSERT_GT(score.measureLength, 0);
  std::map<std::string, int> openTies;  // pitch -> ties started and not yet stopped
  for (size_t i = 0; i < score.measures.size(); ++i) {
    const ReadMeasure& m = score.measures[i];
    EXPECT_EQ(m.number, std::to_string(i + 1));
    int filled = 0;
    const ReadNote* groupFirst = nullptr;
    for (const ReadNote& n : m.notes) {
      if (!n.chord) {
        filled += n.duration;
        groupFirst = &n;
      } else {
        // A chord note follows its group's first note, at its place, with its value.
        ASSERT_NE(groupFirst, nullptr) << "measure " << m.number << " starts with a chord note";
        EXPECT_FALSE(groupFirst->rest);
        EXPECT_EQ(n.defaultX, groupFirst->defaultX) << "measure " << m.number;
        EXPECT_EQ(n.duration, groupFirst->duration) << "measure " << m.number;
      }
      EXPECT_EQ(n.tieStart, n.tiedStart) << "measure " << m.number << " " << n.pitchName();
      EXPECT_EQ(n.tieStop, n.tiedStop) << "measure " << m.number << " " << n.pitchName();
      if (n.tiedStop) {
        EXPECT_GT(openTies[n.pitchName()], 0) << "tie stopped without start, measure " << m.number;
        --openTies[n.pitchName()];
      }
      if (n.tiedStart) ++openTies[n.pitchName()];
    }
    // Notes at one place after the first must all be marked as chord notes.
    for (size_t k = 1; k < m.notes.size(); ++k) {
      if (!m.notes[k].rest && !m.notes[k - 1].rest && m.notes[k].defaultX == m.notes[k - 1].defaultX) {
        EXPECT_TRUE(m.notes[k].chord) << "measure " << m.number << " note " << k;
      }
    }
    EXPECT_EQ(filled, score.measureLength) << "measure " << m.number;
  }
  for (const auto& [pitch, open] : openTies) EXPECT_EQ(open, 0) << "tie on " << pitch << " never stopped";
}
