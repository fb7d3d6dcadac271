// Base64 decoding: four values make three bytes; "=" ends the text; an incomplete last group is
// dropped. Input bytes are read unsigned and only 0..127 are looked up.
#include "Platform/publicTools/CBase64.h"

namespace {

constexpr signed char kSkip = -1;
constexpr signed char kPad = -2;

struct DecodeTable {
  signed char value[128];
  DecodeTable() {
    for (signed char& v : value) v = kSkip;
    for (int i = 0; i < 26; ++i) {
      value['A' + i] = static_cast<signed char>(i);
      value['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
    value[int{'+'}] = 62;  // int: a char subscript draws -Wchar-subscripts from clang
    value[int{'/'}] = 63;
    value[int{'='}] = kPad;
  }
};

const DecodeTable kTable;

}  // namespace

bool CBase64::Decode(const char* text, int length, char* out, int* outLength) {
  int capacity = outLength != nullptr ? *outLength : 0;
  if (capacity == 0) capacity = length;
  int written = 0;
  unsigned char group[4] = {};
  int filled = 0;
  // Writes the first `count` bytes of the current group, if the capacity leaves room for them.
  auto emit = [&](int count) {
    if (written > capacity - 4) return false;
    const unsigned char bytes[3] = {static_cast<unsigned char>(group[0] << 2 | group[1] >> 4),
                                    static_cast<unsigned char>((group[1] & 0x0F) << 4 | group[2] >> 2),
                                    static_cast<unsigned char>((group[2] & 0x03) << 6 | group[3])};
    for (int k = 0; k < count; ++k) out[written++] = static_cast<char>(bytes[k]);
    return true;
  };
  for (int i = 0; text != nullptr && i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > 127) continue;
    const signed char v = kTable.value[c];
    if (v == kSkip) continue;
    if (v == kPad) {
      // Two or three values give one or two bytes; a lone value before "=" gives one byte: its
      // six bits shifted left by two.
      if (filled == 1) group[1] = 0;
      if (filled > 0) emit(filled == 3 ? 2 : 1);
      break;
    }
    group[filled++] = static_cast<unsigned char>(v);
    if (filled == 4) {
      if (!emit(3)) break;
      filled = 0;
    }
  }
  out[written] = '\0';
  if (outLength != nullptr) *outLength = written;
  return true;
}
