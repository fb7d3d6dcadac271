// Writes the smallest picture files whose headers the null back end reads: a PNG signature with
// its IHDR chunk, or a JPEG start with a frame header. Enough for exact sizes headless.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testpictures {

inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writePng(const std::string& path, uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  put32(b, 13);
  for (char c : std::string("IHDR")) b.push_back(static_cast<uint8_t>(c));
  put32(b, width);
  put32(b, height);
  for (uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
  put32(b, 0);  // CRC (not checked by the null back end)
  writeBytes(path, b);
}

// An APP0 segment first, so the frame header has to be found by walking the markers.
inline void writeJpeg(const std::string& path, uint16_t width, uint16_t height) {
  std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<uint8_t> sof = {0xFF,
                                    0xC2,
                                    0x00,
                                    0x11,
                                    0x08,
                                    static_cast<uint8_t>(height >> 8),
                                    static_cast<uint8_t>(height),
                                    static_cast<uint8_t>(width >> 8),
                                    static_cast<uint8_t>(width),
                                    3,
                                    1,
                                    0x22,
                                    0,
                                    2,
                                    0x11,
                                    1,
                                    3,
                                    0x11,
                                    1};
  b.insert(b.end(), sof.begin(), sof.end());
  b.insert(b.end(), {0xFF, 0xD9});
  writeBytes(path, b);
}

}  // namespace testpictures
