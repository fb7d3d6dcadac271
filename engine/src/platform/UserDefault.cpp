// Stored settings: an XML file of typed entries in the writable path, read on first use and written
// by flush() through a temporary file; a corrupt file is kept beside it, a non-regular one refused.
#include "engine/UserDefault.h"

#include <sys/stat.h>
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

enum class FileState { Missing, Regular, Other };

FileState stateOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return FileState::Missing;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return FileState::Other;  // dangling link
  return S_ISREG(st.st_mode) ? FileState::Regular : FileState::Other;
}

// An attribute value that reads back as `value` exactly: besides the markup characters, line breaks,
// tabs and other control characters are written as character references (a parser would turn them
// raw into spaces or drop them).
std::string attributeText(const std::string& value) {
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f)
          out += "&#" + std::to_string(byte) + ";";
        else
          out += c;
    }
  }
  return out;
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
  refused_ = false;
  if (path.empty()) return;
  switch (stateOf(path)) {
    case FileState::Missing:
      return;  // no settings saved yet
    case FileState::Other:
      // Opening a FIFO would wait forever, and a device or folder holds no settings.
      logWarning("UserDefault", "settings file %s is not a regular file; it is left alone and settings stay in memory",
                 path.c_str());
      refused_ = true;
      return;
    case FileState::Regular:
      break;
  }

  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLError error = doc.LoadFile(path.c_str());
  const tinyxml2::XMLElement* root = error == tinyxml2::XML_SUCCESS ? doc.RootElement() : nullptr;
  if (!root || std::strcmp(root->Name(), kRoot) != 0) {
    // One copy is kept, the newest: a corrupt file from an earlier run is replaced.
    const std::string kept = path + ".corrupt";
    const bool saved = std::rename(path.c_str(), kept.c_str()) == 0;
    logWarning("UserDefault", "settings file %s is corrupt (%s); %s%s, replaced by defaults", path.c_str(),
               error == tinyxml2::XML_SUCCESS ? "unexpected root element" : doc.ErrorStr(),
               saved ? "kept as " : "could not be kept aside: ", saved ? kept.c_str() : std::strerror(errno));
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

bool UserDefault::flush(std::string* why) {
  ensureLoaded();
  const std::string path = getFilePath();
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(kRoot) + ">\n";
  for (const auto& entry : values_) {
    text += "    <entry key=\"" + attributeText(entry.first) + "\" type=\"" +
            kindName(static_cast<int>(entry.second.kind)) + "\" value=\"" + attributeText(entry.second.text) + "\"/>\n";
  }
  text += "</" + std::string(kRoot) + ">\n";
  std::string error = path.empty() ? "not set" : "not a regular file";
  if (!path.empty() && !refused_ && FileUtils::getInstance()->replaceFile(path, text.data(), text.size(), &error)) {
    failedPath_.clear();
    return true;
  }
  const std::string shown = path.empty() ? std::string("(no writable path)") : path;
  if (failedPath_ != shown) {
    logError("UserDefault", "cannot save settings to %s (%s); they stay in memory only", shown.c_str(), error.c_str());
    failedPath_ = shown;
  }
  if (why) *why = error;
  return false;
}

void UserDefault::reset() {
  values_.clear();
  loaded_ = false;
  loadedFrom_.clear();
  failedPath_.clear();
  refused_ = false;
}

}  // namespace engine
