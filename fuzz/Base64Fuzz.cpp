// Fuzzes the Base64 decoder of the song titles: lenient decoding of any text stays inside the
// capacity it was given (the buffer is exactly that big), and text made by the song tool's encoder
// decodes back to the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base64.h"
#include "FuzzInput.h"
#include "Platform/publicTools/CBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const int capacity = input.range(1, 64);
  const std::string text = input.rest();
  CBase64 decoder;

  std::vector<char> out(static_cast<size_t>(capacity));
  int length = capacity;
  decoder.Decode(text.data(), static_cast<int>(text.size()), out.data(), &length);
  if (length < 0 || length >= capacity || out[static_cast<size_t>(length)] != '\0') std::abort();

  const std::string encoded = songdb::base64Encode(text);
  std::vector<char> back(text.size() + 4);
  int backLength = static_cast<int>(back.size());
  decoder.Decode(encoded.data(), static_cast<int>(encoded.size()), back.data(), &backLength);
  if (std::string(back.data(), static_cast<size_t>(backLength)) != text) std::abort();
  return 0;
}
