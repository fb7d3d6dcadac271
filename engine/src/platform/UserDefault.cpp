// Stored settings: an XML file of typed entries in the writable path, read on first use and
// written by flush() through a temporary file, so a failed write never leaves a half file.
#include "engine/UserDefault.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

const char* const kFileName = "UserDefault.xml";
const char* const kRoot = "userDefault";

const char* kindName(int kind) {
  static const char* const names[] = {"bool", "int", "string"};
  return names[kind];
}

bool writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
  static UserDefault instance;
  return &instance;
}

std::string UserDefault::getFilePath() const {
  const std::string dir = FileUtils::getInstance()->getWritablePath();
  return dir.empty() ? std::string() : dir + kFileName;
}

void UserDefault::ensureLoaded() const {
  const std::string path = getFilePath();
  if (loaded_ && path == loadedFrom_) return;
  loaded_ = true;
  loadedFrom_ = path;
  values_.clear();
  if (path.empty()) return;
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return;  // no settings saved yet
  std::fclose(probe);

  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLError error = doc.LoadFile(path.c_str());
  const tinyxml2::XMLElement* root = error == tinyxml2::XML_SUCCESS ? doc.RootElement() : nullptr;
  if (!root || std::strcmp(root->Name(), kRoot) != 0) {
    logWarning("UserDefault", "settings file %s is corrupt (%s); replaced by defaults", path.c_str(),
        error == tinyxml2::XML_SUCCESS ? "unexpected root element" : doc.ErrorStr());
    values_.clear();
    const_cast<UserDefault*>(this)->flush();
    return;
  }
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
    const char* key = e->Attribute("key");
    const char* type = e->Attribute("type");
    const char* value = e->Attribute("value");
    if (!key || !type || !value) continue;
    Value v{Value::Kind::String, value};
    if (std::strcmp(type, "bool") == 0) {
      v.kind = Value::Kind::Bool;
    } else if (std::strcmp(type, "int") == 0) {
      v.kind = Value::Kind::Integer;
    } else if (std::strcmp(type, "string") != 0) {
      continue;
    }
    values_[key] = v;
  }
}

const UserDefault::Value* UserDefault::find(const std::string& key, Value::Kind kind) const {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
  const Value* v = find(key, Value::Kind::Bool);
  return v ? v->text == "true" : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
  ensureLoaded();
  values_[key] = Value{Value::Kind::Bool, value ? "true" : "false"};
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
  const Value* v = find(key, Value::Kind::Integer);
  if (!v) return defaultValue;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(v->text.c_str(), &end, 10);
  if (errno != 0 || end == v->text.c_str() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
    return defaultValue;
  }
  return static_cast<int>(parsed);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
  ensureLoaded();
  values_[key] = Value{Value::Kind::Integer, std::to_string(value)};
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
  const Value* v = find(key, Value::Kind::String);
  return v ? v->text : defaultValue;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
  ensureLoaded();
  values_[key] = Value{Value::Kind::String, value};
}

void UserDefault::deleteValueForKey(const std::string& key) {
  ensureLoaded();
  values_.erase(key);
}

bool UserDefault::flush() {
  ensureLoaded();
  const std::string path = getFilePath();
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration());
  tinyxml2::XMLElement* root = doc.NewElement(kRoot);
  doc.InsertEndChild(root);
  for (const auto& entry : values_) {
    tinyxml2::XMLElement* e = doc.NewElement("entry");
    e->SetAttribute("key", entry.first.c_str());
    e->SetAttribute("type", kindName(static_cast<int>(entry.second.kind)));
    e->SetAttribute("value", entry.second.text.c_str());
    root->InsertEndChild(e);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  const std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  if (!path.empty() && writeFile(path, text)) {
    failedPath_.clear();
    return true;
  }
  const std::string shown = path.empty() ? std::string("(no writable path)") : path;
  if (failedPath_ != shown) {
    logError("UserDefault", "cannot save settings to %s (%s); they stay in memory only", shown.c_str(),
        path.empty() ? "not set" : std::strerror(errno));
    failedPath_ = shown;
  }
  return false;
}

void UserDefault::reset() {
  values_.clear();
  loaded_ = false;
  loadedFrom_.clear();
  failedPath_.clear();
}

}  // namespace engine
