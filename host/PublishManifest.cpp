// Writing the manifest one key a line, and reading it back line by line: strings (with the escapes
// jsonString makes, and \uXXXX in general), null, whole numbers and lists of strings.
#include "PublishManifest.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace host {
namespace {

std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : jsonString(text); }

std::string jsonList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + jsonString(item);
  return "[" + list + "]";
}

void appendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A string literal at text[*at] (the opening quote); *at moves past it.
bool readString(const std::string& text, size_t* at, std::string* out) {
  if (*at >= text.size() || text[*at] != '"') return false;
  out->clear();
  for (size_t i = *at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '"':
      case '\\':
      case '/':
        *out += text[i];
        break;
      case 'n':
        *out += '\n';
        break;
      case 't':
        *out += '\t';
        break;
      case 'r':
        *out += '\r';
        break;
      case 'b':
        *out += '\b';
        break;
      case 'f':
        *out += '\f';
        break;
      case 'u': {
        if (i + 4 >= text.size()) return false;
        char* end = nullptr;
        const std::string hex = text.substr(i + 1, 4);
        const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 4) return false;
        appendUtf8(static_cast<unsigned>(code), out);
        i += 4;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

bool readStringOrNull(const std::string& value, std::string* out) {
  out->clear();
  if (value == "null") return true;
  size_t at = 0;
  return readString(value, &at, out) && at == value.size();
}

bool readList(const std::string& value, std::vector<std::string>* out) {
  out->clear();
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return false;
  size_t at = 1;
  const size_t end = value.size() - 1;
  while (at < end) {
    std::string item;
    if (!readString(value, &at, &item)) return false;
    out->push_back(item);
    if (at < end && value.compare(at, 2, ", ") != 0) return false;
    if (at < end) at += 2;
  }
  return true;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string manifestText(const PublishManifest& m) {
  std::string text = "{\n";
  if (m.publishing) text += "  \"state\": \"publishing\",\n";
  text += "  \"audio\": " + jsonOrNull(m.audio) + ",\n  \"score\": " + jsonOrNull(m.score) +
          ",\n  \"transcription\": " + jsonOrNull(m.transcription) + ",\n  \"midi\": " + jsonOrNull(m.midi) +
          ",\n  \"duration\": " + std::to_string(m.duration) + ",\n  \"key\": " + jsonOrNull(m.key) +
          ",\n  \"timbre\": " + jsonOrNull(m.timbre) + ",\n  \"files\": " + jsonList(m.files) +
          ",\n  \"missing\": " + jsonList(m.missing);
  if (m.publishing) text += ",\n  \"from\": " + jsonList(m.from) + ",\n  \"afterwards\": " + jsonList(m.afterwards);
  return text + "\n}\n";
}

bool readManifest(const std::string& text, PublishManifest* manifest) {
  std::map<std::string, std::string> values;  // key -> its value's text
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line == "{" || line == "}") continue;
    size_t pos = start;
    std::string key;
    if (!readString(line, &pos, &key) || line.compare(pos, 2, ": ") != 0) return false;
    std::string value = line.substr(pos + 2);
    if (!value.empty() && value.back() == ',') value.pop_back();
    values[key] = value;
  }
  PublishManifest m;
  m.publishing = values.count("state") && values["state"] == "\"publishing\"";
  char* end = nullptr;
  m.duration = std::strtoll(values["duration"].c_str(), &end, 10);
  const bool ok = readStringOrNull(values["audio"], &m.audio) && readStringOrNull(values["score"], &m.score) &&
                  readStringOrNull(values["transcription"], &m.transcription) &&
                  readStringOrNull(values["midi"], &m.midi) && readStringOrNull(values["key"], &m.key) &&
                  readStringOrNull(values["timbre"], &m.timbre) && readList(values["files"], &m.files) &&
                  readList(values["missing"], &m.missing) &&
                  (!m.publishing || (readList(values["from"], &m.from) &&
                                     readList(values["afterwards"], &m.afterwards) && m.from.size() == m.files.size()));
  if (!ok) return false;
  *manifest = m;
  return true;
}

}  // namespace host
