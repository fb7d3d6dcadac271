// Standard Base64 encoding (RFC 4648 section 4 alphabet, "=" padding), used for the stored
// Chinese titles.
#pragma once

#include <string>

namespace songdb {

std::string base64Encode(const std::string& bytes);

}  // namespace songdb
