// MPEG-1, -2 and -2.5 Layer III frame lengths from their headers, an ID3v2 tag skipped at the start,
// and ID3v1, APE or Lyrics3 tags accepted where the frames end.
#include "audio/Mp3Frames.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {
namespace audio {
namespace {

// Kilobits per second by bitrate index, for MPEG-1 and for MPEG-2 / 2.5 (Layer III).
const int kBitrateV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
const int kBitrateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
const int kSampleRateV1[3] = {44100, 48000, 32000};

// Length in bytes of the frame whose header is `h`; 0 for free format, -1 when `h` is no frame header.
long frameLength(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return -1;
  const int version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layer = (h[1] >> 1) & 3;    // 1 Layer III
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrateIndex == 15 || rateIndex == 3) return -1;
  if (bitrateIndex == 0) return 0;
  const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
  const long rate = kSampleRateV1[rateIndex] / divisor;
  const long kbps = version == 3 ? kBitrateV1[bitrateIndex] : kBitrateV2[bitrateIndex];
  const long samplesPerByte = version == 3 ? 144 : 72;
  return samplesPerByte * kbps * 1000 / rate + ((h[2] >> 1) & 1);
}

bool isClosingTag(const unsigned char* bytes, size_t size) {
  return (size >= 3 && std::memcmp(bytes, "TAG", 3) == 0) || (size >= 8 && std::memcmp(bytes, "APETAGEX", 8) == 0) ||
         (size >= 6 && std::memcmp(bytes, "LYRICS", 6) == 0);
}

}  // namespace

Mp3Check checkMp3Frames(const std::string& fullPath, std::string* problem) {
  std::FILE* file = std::fopen(fullPath.c_str(), "rb");
  if (!file) return Mp3Check::NotMp3;  // the decoder says why it cannot open it
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  auto readAt = [file](long at, unsigned char* out, size_t count) {
    return std::fseek(file, at, SEEK_SET) == 0 ? std::fread(out, 1, count, file) : 0;
  };
  unsigned char head[10] = {};
  const size_t got = readAt(0, head, sizeof head);
  long at = 0;
  const bool tagged = got >= 10 && std::memcmp(head, "ID3", 3) == 0;
  if (tagged) {
    at = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
    if (head[5] & 0x10) at += 10;  // footer
  } else if (got < 4 || frameLength(head) < 0) {
    std::fclose(file);
    return Mp3Check::NotMp3;
  }
  long frames = 0;
  Mp3Check result = Mp3Check::Whole;
  while (at < size) {
    unsigned char h[8] = {};
    const size_t have = readAt(at, h, sizeof h);
    if (have < 4 && !(frames > 0 && isClosingTag(h, have))) {
      *problem = "truncated: it ends at byte " + std::to_string(size) + ", inside the header of frame " +
                 std::to_string(frames + 1);
      result = Mp3Check::Damaged;
      break;
    }
    const long length = have >= 4 ? frameLength(h) : -1;
    if (length == 0) break;  // free format: nothing more to learn from the headers
    if (length < 0) {
      if (frames > 0 && isClosingTag(h, have)) break;
      *problem = frames == 0 ? "no MPEG audio frame where the sound should begin (byte " + std::to_string(at) + ")"
                             : "damaged: frame " + std::to_string(frames + 1) + " at byte " + std::to_string(at) +
                                   " has no valid header";
      result = Mp3Check::Damaged;
      break;
    }
    if (at + length > size) {
      *problem = "truncated: it ends at byte " + std::to_string(size) + ", " + std::to_string(at + length - size) +
                 " bytes short of the end of frame " + std::to_string(frames + 1);
      result = Mp3Check::Damaged;
      break;
    }
    at += length;
    ++frames;
  }
  if (result == Mp3Check::Whole && frames == 0 && at >= size && tagged) {
    *problem = "no MPEG audio frame after its ID3 tag";
    result = Mp3Check::Damaged;
  }
  std::fclose(file);
  return result;
}

}  // namespace audio
}  // namespace engine
