// Keeps the MP3 decoder's own notes (libmpg123 inside libsndfile prints "Note: ...", "Warning: ..."
// and "[src/libmpg123/...] error: ..." lines to stderr) off the terminal unless asked for.
#pragma once

#include <string>

namespace desktop {

// Whether a line written to stderr is the decoder's own note.
bool isDecoderNoise(const std::string& line);

// Puts a filter in place of the C library's stderr stream: every line goes on to file descriptor 2
// as before, except the decoder's. Our own damaged-file messages name the file instead. Writes that
// bypass the stream (the sanitizers, write(2, ...)) are untouched. Call once, early, on the main thread.
bool hideDecoderNoise();

}  // namespace desktop
