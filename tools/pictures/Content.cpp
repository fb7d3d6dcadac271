// Reading the palette and texts files, and the set of pictures made in one run.
// Errors name the file and line so a content author can fix them.
#include "Content.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pictures {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool isHex(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "pictures: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

bool Palette::load(const std::string& path, std::string* error) {
  path_ = path;
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string name = eq == std::string::npos ? "" : trim(t.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
    if (name.empty() || value.size() != 7 || value[0] != '#' || !isHex(value.substr(1))) {
      *error = path + ":" + std::to_string(n) + ": expected 'name = #RRGGBB'";
      return false;
    }
    if (colours_.count(name)) {
      *error = path + ":" + std::to_string(n) + ": colour '" + name + "' given twice";
      return false;
    }
    colours_[name] = rgb(static_cast<unsigned>(std::stoul(value.substr(1), nullptr, 16)));
  }
  return true;
}

Rgba Palette::operator[](const std::string& name) const {
  auto it = colours_.find(name);
  if (it == colours_.end()) die(path_ + ": no colour named '" + name + "'");
  return it->second;
}

bool Texts::load(const std::string& path, std::string* error) {
  path_ = path;
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::string line, current;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      std::string t = trim(line);
      if (t.size() < 3 || t.back() != ']') {
        *error = path + ":" + std::to_string(n) + ": expected '[section]'";
        return false;
      }
      current = t.substr(1, t.size() - 2);
      if (sections_.count(current)) {
        *error = path + ":" + std::to_string(n) + ": section '" + current + "' given twice";
        return false;
      }
      sections_[current];
      continue;
    }
    if (current.empty()) {
      if (trim(line).empty() || line[0] == '#') continue;
      *error = path + ":" + std::to_string(n) + ": text before the first [section]";
      return false;
    }
    std::string& s = sections_[current];
    if (!s.empty()) s += '\n';
    s += line;
  }
  for (auto& [name, text] : sections_) {  // drop trailing blank lines of each section
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  }
  return true;
}

const std::string& Texts::operator[](const std::string& name) const {
  auto it = sections_.find(name);
  if (it == sections_.end()) die(path_ + ": no section [" + name + "]");
  return it->second;
}

std::vector<std::string> Texts::lines(const std::string& name) const {
  std::vector<std::string> out;
  std::istringstream in((*this)[name]);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

Canvas& PictureSet::add(const std::string& folder, const std::string& name, int width, int height) {
  if (index_.count(name)) die("picture '" + name + "' made twice");
  index_[name] = pictures_.size();
  pictures_.push_back({folder, name, std::make_unique<Canvas>(width, height)});
  return *pictures_.back().canvas;
}

const Canvas& PictureSet::get(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) die("picture '" + name + "' was not made");
  return *pictures_[it->second].canvas;
}

}  // namespace pictures
