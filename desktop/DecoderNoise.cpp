// The stderr filter: a stdio stream made with fopencookie that gathers each line and passes it to file
// descriptor 2 unless it is one of the decoder's notes. Line buffered, locked by stdio per write.
#include "DecoderNoise.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace desktop {
namespace {

// The beginnings of libmpg123's notes. Its errors carry their source file; its notes and warnings
// are told by their own words, so other programs' "Note:" lines pass.
const char* const kNoisePrefixes[] = {
    "[src/libmpg123/",
    "Note: Junk at the beginning",
    "Note: Illegal Audio-MPEG-Header",
    "Note: Trying to resync",
    "Note: Hit end of (available) data",
    "Note: Skipped ",
    "Note: Xing",
    "Note: Info: ",
    "Note: Encoder delay",
    "Note: Looks like a RIFF header",
    "Note: Could be a BMP album art",
    "Note: free format frame size",
    "Note: Ignoring Xing",
    "Warning: Xing stream size",
    "Warning: Encountered more data after announced end",
    "Warning: Big change",
    "Cannot read next header, a one-frame stream? Duh",
};

struct Filter {
  std::string line;  // the line being gathered
};

void writeAll(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDERR_FILENO, bytes, size);
    if (written <= 0) return;  // nowhere left to say it
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void passOn(Filter* filter) {
  if (!isDecoderNoise(filter->line)) writeAll(filter->line.data(), filter->line.size());
  filter->line.clear();
}

ssize_t filterWrite(void* cookie, const char* bytes, size_t size) {
  auto* filter = static_cast<Filter*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    filter->line.push_back(bytes[i]);
    if (bytes[i] == '\n') passOn(filter);
  }
  return static_cast<ssize_t>(size);
}

int filterClose(void* cookie) {
  auto* filter = static_cast<Filter*>(cookie);
  if (!filter->line.empty()) passOn(filter);
  delete filter;
  return 0;
}

}  // namespace

bool isDecoderNoise(const std::string& line) {
  for (const char* prefix : kNoisePrefixes) {
    if (line.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

bool hideDecoderNoise() {
  cookie_io_functions_t functions{};
  functions.write = filterWrite;
  functions.close = filterClose;
  auto* filter = new Filter();
  std::FILE* stream = ::fopencookie(filter, "w", functions);
  if (stream == nullptr) {
    delete filter;
    return false;
  }
  std::setvbuf(stream, nullptr, _IOLBF, 4096);
  std::fflush(stderr);
  stderr = stream;  // the stream lives for the process; the original stays open behind descriptor 2
  return true;
}

}  // namespace desktop
