// Fuzzes the particle property-list reader: any text is read or refused with a message, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scene/ParticlePlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PlistDict dict;
  std::string error;
  const bool ok = engine::parsePlistDict(std::string(reinterpret_cast<const char*>(data), size), &dict, &error);
  if (!ok && error.empty()) std::abort();  // a refusal says why
  return 0;
}
