// Particle file generator: turns a "key = value" emitter description into an XML property list
// in the particle-designer keys. Usage: gz_particles <description.txt> <output.plist>
#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool isNumber(const std::string& v, bool* real) {
  size_t used = 0;
  try {
    std::stod(v, &used);
  } catch (...) {
    return false;
  }
  *real = v.find_first_of(".eE") != std::string::npos;
  return used == v.size();
}

// Keys every emitter needs; the reader falls back to zero for a missing one, which would make a
// silent, invisible effect.
const char* const kRequired[] = {"maxParticles",
                                 "duration",
                                 "particleLifespan",
                                 "particleLifespanVariance",
                                 "angle",
                                 "angleVariance",
                                 "speed",
                                 "speedVariance",
                                 "gravityx",
                                 "gravityy",
                                 "startParticleSize",
                                 "finishParticleSize",
                                 "startColorRed",
                                 "startColorGreen",
                                 "startColorBlue",
                                 "startColorAlpha",
                                 "finishColorRed",
                                 "finishColorGreen",
                                 "finishColorBlue",
                                 "finishColorAlpha",
                                 "emitterType",
                                 "textureFileName",
                                 "blendFuncSource",
                                 "blendFuncDestination",
                                 "sourcePositionVariancex",
                                 "sourcePositionVariancey",
                                 "radialAcceleration",
                                 "tangentialAcceleration"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <description.txt> <output.plist>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open\n", path.c_str());
    return 1;
  }
  struct Value {
    std::string text;
    enum { Integer, Real, String } type;
  };
  std::map<std::string, Value> values;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    std::string v = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
    bool real = false;
    if (key.empty() || v.empty()) {
      std::fprintf(stderr, "%s:%d: expected 'key = value'\n", path.c_str(), n);
      return 1;
    }
    if (values.count(key)) {
      std::fprintf(stderr, "%s:%d: key '%s' given twice\n", path.c_str(), n, key.c_str());
      return 1;
    }
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
      values[key] = {v.substr(1, v.size() - 2), Value::String};
    else if (isNumber(v, &real))
      values[key] = {v, real ? Value::Real : Value::Integer};
    else {
      std::fprintf(stderr, "%s:%d: '%s' is neither a number nor a \"quoted text\"\n", path.c_str(), n, v.c_str());
      return 1;
    }
  }
  for (const char* key : kRequired) {
    if (!values.count(key)) {
      std::fprintf(stderr, "%s: missing key '%s'\n", path.c_str(), key);
      return 1;
    }
  }

  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  doc.InsertEndChild(doc.NewUnknown(
      "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
  tinyxml2::XMLElement* plist = doc.NewElement("plist");
  plist->SetAttribute("version", "1.0");
  doc.InsertEndChild(plist);
  tinyxml2::XMLElement* dict = doc.NewElement("dict");
  plist->InsertEndChild(dict);
  for (const auto& [key, value] : values) {  // sorted keys, as plist writers do
    tinyxml2::XMLElement* k = doc.NewElement("key");
    k->SetText(key.c_str());
    dict->InsertEndChild(k);
    const char* tag = value.type == Value::String ? "string" : value.type == Value::Real ? "real" : "integer";
    tinyxml2::XMLElement* v = doc.NewElement(tag);
    v->SetText(value.text.c_str());
    dict->InsertEndChild(v);
  }
  if (doc.SaveFile(argv[2]) != tinyxml2::XML_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
