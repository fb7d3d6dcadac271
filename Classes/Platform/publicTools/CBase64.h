// Standard Base64 decoding (RFC 4648 alphabet, "=" padding) with lenient input: bytes outside the
// alphabet are skipped. Used for the song titles stored in the song database.
#pragma once

class CBase64 {
 public:
  virtual ~CBase64() = default;

  // Decodes `length` bytes of `text` (no terminating zero needed) into `out`. `outLength`: on entry
  // the capacity of `out` in bytes (0: take `length`), on return the number of decoded bytes. A
  // group of three bytes is written only while the bytes already written do not exceed capacity - 4,
  // so a zero byte always fits; it is stored right after the output (`out` holds at least one byte).
  // Always returns true.
  // `out` is the caller's and must hold the capacity given.
  bool Decode(const char* text, int length, char* out, int* outLength);
};
