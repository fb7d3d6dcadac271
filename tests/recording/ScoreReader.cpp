// Score reading with TinyXML-2 and validation with xmllint through the schema catalogue (offline).
#include "ScoreReader.h"

#include <tinyxml2.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int midiOf(const tinyxml2::XMLElement* pitch) {
  static const std::array<int, 7> kSemitone = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
  const char* step = pitch->FirstChildElement("step")->GetText();
  const int index = static_cast<int>(std::strchr("CDEFGAB", step[0]) - "CDEFGAB");
  int alter = 0, octave = 0;
  if (const auto* a = pitch->FirstChildElement("alter")) alter = a->IntText();
  pitch->FirstChildElement("octave")->QueryIntText(&octave);
  return 12 * (octave + 1) + kSemitone[static_cast<size_t>(index)] + alter;
}

bool hasTyped(const tinyxml2::XMLElement* parent, const char* name, const char* type) {
  for (const auto* e = parent->FirstChildElement(name); e != nullptr; e = e->NextSiblingElement(name))
    if (e->Attribute("type", type)) return true;
  return false;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "cannot run: " + command;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  return status == 0 ? std::string() : (out.empty() ? "failed: " + command : out);
}

}  // namespace

Score readScore(const std::string& path) {
  Score score;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return score;
  const auto* part = doc.RootElement() ? doc.RootElement()->FirstChildElement("part") : nullptr;
  if (part == nullptr) return score;
  score.loaded = true;
  int position = 0, lastOnset = 0;
  for (const auto* m = part->FirstChildElement("measure"); m != nullptr; m = m->NextSiblingElement("measure")) {
    ScoreMeasure measure;
    if (const char* width = m->Attribute("width")) measure.width = width;
    for (const auto* n = m->FirstChildElement("note"); n != nullptr; n = n->NextSiblingElement("note")) {
      ScoreNote note;
      note.rest = n->FirstChildElement("rest") != nullptr;
      note.chord = n->FirstChildElement("chord") != nullptr;
      if (const auto* pitch = n->FirstChildElement("pitch")) note.midi = midiOf(pitch);
      n->FirstChildElement("duration")->QueryIntText(&note.duration);
      if (const auto* type = n->FirstChildElement("type")) note.type = type->GetText();
      note.dot = n->FirstChildElement("dot") != nullptr;
      note.tieStart = hasTyped(n, "tie", "start");
      note.tieStop = hasTyped(n, "tie", "stop");
      for (const auto* no = n->FirstChildElement("notations"); no != nullptr; no = no->NextSiblingElement("notations")) {
        note.tiedStart |= hasTyped(no, "tied", "start");
        note.tiedStop |= hasTyped(no, "tied", "stop");
      }
      if (note.chord) {
        note.onset = lastOnset;
      } else {
        note.onset = lastOnset = position;
        position += note.duration;
      }
      measure.notes.push_back(note);
    }
    score.measures.push_back(measure);
  }
  return score;
}

std::vector<ScoreNote> Score::all() const {
  std::vector<ScoreNote> out;
  for (const ScoreMeasure& m : measures) out.insert(out.end(), m.notes.begin(), m.notes.end());
  return out;
}

std::vector<ScoreNote> Score::sounding() const {
  std::vector<ScoreNote> out;
  for (const ScoreNote& note : all()) {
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

std::string validateScore(const std::string& path) {
  const std::string dir = GZ_MUSICXML_DIR;
  const std::string env = "XML_CATALOG_FILES='" + dir + "/catalog.xml' xmllint --nonet --noout ";
  std::string problems = run(env + "--valid '" + path + "'");
  problems += run(env + "--schema '" + dir + "/musicxml.xsd' '" + path + "'");
  return problems;
}
