// A text as a JSON string literal for what the page's tests read through ccall: quotes and
// backslashes escaped, control characters left out.
#pragma once

#include <string>

namespace web {

inline std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

}  // namespace web
