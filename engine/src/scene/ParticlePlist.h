// Reads the top-level dictionary of an XML property list (the particle-designer file format):
// keys with real, integer, string, true and false values. Nested dictionaries and arrays are skipped.
#pragma once

#include <map>
#include <string>

namespace engine {

struct PlistValue {
  enum class Type { Number, String, Boolean, Other };
  Type type = Type::Other;
  double number = 0;  // Number (also 1/0 for Boolean)
  std::string text;   // String, and the raw text of Number
};

using PlistDict = std::map<std::string, PlistValue>;

// False with `error` saying what and on which line when the text is not such a property list.
bool parsePlistDict(const std::string& xml, PlistDict* out, std::string* error);

}  // namespace engine
