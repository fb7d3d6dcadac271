// A small reader for XML property lists: tags and text are scanned by hand (the format has no
// attributes that matter), entities are decoded, and errors name the line.
#include "scene/ParticlePlist.h"

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

struct Token {
  enum class Kind { Open, Close, Empty, Text } kind;
  std::string name;  // tag name, or the decoded text
  int line;
};

std::string decodeEntities(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    static const struct {
      const char* entity;
      char ch;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (const auto& e : kEntities) {
      const std::string entity = e.entity;
      if (s.compare(i, entity.size(), entity) == 0) {
        out += e.ch;
        i += entity.size() - 1;
        done = true;
        break;
      }
    }
    if (!done) out += '&';
  }
  return out;
}

bool tokenize(const std::string& xml, std::vector<Token>* tokens, std::string* error) {
  int line = 1;
  size_t i = 0;
  auto advance = [&](size_t to) {
    for (; i < to && i < xml.size(); ++i)
      if (xml[i] == '\n') ++line;
  };
  while (i < xml.size()) {
    if (xml[i] != '<') {
      const size_t next = xml.find('<', i);
      const size_t end = next == std::string::npos ? xml.size() : next;
      const std::string text = xml.substr(i, end - i);
      if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        tokens->push_back({Token::Kind::Text, decodeEntities(text), line});
      advance(end);
      continue;
    }
    const char* closer = ">";
    if (xml.compare(i, 4, "<!--") == 0) closer = "-->";
    if (xml.compare(i, 2, "<?") == 0) closer = "?>";
    const size_t close = xml.find(closer, i);
    if (close == std::string::npos) {
      *error = "unterminated tag at line " + std::to_string(line);
      return false;
    }
    std::string tag = xml.substr(i + 1, close - i - 1);
    const int tagLine = line;
    advance(close + std::string(closer).size());
    if (tag.empty() || tag[0] == '!' || tag[0] == '?') continue;  // comment, doctype, declaration
    Token::Kind kind = Token::Kind::Open;
    if (tag[0] == '/') {
      kind = Token::Kind::Close;
      tag.erase(0, 1);
    } else if (tag.back() == '/') {
      kind = Token::Kind::Empty;
      tag.pop_back();
    }
    const size_t space = tag.find_first_of(" \t\r\n");
    if (space != std::string::npos) tag.erase(space);
    tokens->push_back({kind, tag, tagLine});
  }
  return true;
}

// Reads one value starting at tokens[*pos]; nested containers are checked for balance and skipped.
bool readValue(const std::vector<Token>& t, size_t* pos, PlistValue* value, std::string* error) {
  const Token& open = t[*pos];
  const std::string where = " at line " + std::to_string(open.line);
  if (open.kind == Token::Kind::Empty) {
    ++*pos;
    if (open.name == "true" || open.name == "false") {
      value->type = PlistValue::Type::Boolean;
      value->number = open.name == "true" ? 1 : 0;
    }
    return true;
  }
  if (open.kind != Token::Kind::Open) {
    *error = "expected a value" + where;
    return false;
  }
  if (open.name == "dict" || open.name == "array") {
    int depth = 0;
    for (; *pos < t.size(); ++*pos) {
      if (t[*pos].kind == Token::Kind::Open && (t[*pos].name == "dict" || t[*pos].name == "array")) ++depth;
      if (t[*pos].kind == Token::Kind::Close && (t[*pos].name == "dict" || t[*pos].name == "array")) --depth;
      if (depth == 0) {
        ++*pos;
        return true;
      }
    }
    *error = "unclosed <" + open.name + ">" + where;
    return false;
  }
  std::string text;
  size_t p = *pos + 1;
  if (p < t.size() && t[p].kind == Token::Kind::Text) text = t[p++].name;
  if (p >= t.size() || t[p].kind != Token::Kind::Close || t[p].name != open.name) {
    *error = "unclosed <" + open.name + ">" + where;
    return false;
  }
  *pos = p + 1;
  value->text = text;
  if (open.name == "real" || open.name == "integer") {
    char* end = nullptr;
    value->number = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
    if (text.empty() || !end || *end != '\0') {
      *error = "bad number \"" + text + "\"" + where;
      return false;
    }
    value->type = PlistValue::Type::Number;
  } else if (open.name == "string") {
    value->type = PlistValue::Type::String;
  }
  return true;
}

}  // namespace

bool parsePlistDict(const std::string& xml, PlistDict* out, std::string* error) {
  std::vector<Token> t;
  if (!tokenize(xml, &t, error)) return false;
  size_t pos = 0;
  if (pos < t.size() && t[pos].kind == Token::Kind::Open && t[pos].name == "plist") ++pos;
  if (pos >= t.size() || t[pos].kind != Token::Kind::Open || t[pos].name != "dict") {
    *error = "no top-level <dict>";
    return false;
  }
  ++pos;
  while (true) {
    if (pos >= t.size()) {
      *error = "unclosed top-level <dict>";
      return false;
    }
    if (t[pos].kind == Token::Kind::Close && t[pos].name == "dict") return true;
    if (t[pos].kind != Token::Kind::Open || t[pos].name != "key" || pos + 2 >= t.size() ||
        t[pos + 1].kind != Token::Kind::Text || t[pos + 2].kind != Token::Kind::Close) {
      *error = "expected <key> at line " + std::to_string(t[pos].line);
      return false;
    }
    const std::string key = t[pos + 1].name;
    pos += 3;
    if (pos >= t.size()) {
      *error = "key \"" + key + "\" has no value";
      return false;
    }
    PlistValue value;
    if (!readValue(t, &pos, &value, error)) return false;
    (*out)[key] = value;
  }
}

}  // namespace engine
