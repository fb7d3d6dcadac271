// Breaks text into lines that fit a width: at spaces, and between CJK characters (which have no
// spaces). Measuring is left to the caller so the logic is testable without a font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

std::vector<uint32_t> decodeUtf8(const std::string& text);  // invalid bytes become U+FFFD

// Lines of `text` no wider than `maxWidth` (<= 0: no limit) as measured by `width`. Explicit
// '\n' always breaks; a single word wider than the limit is split between characters.
std::vector<std::string> breakLines(const std::string& text, float maxWidth,
                                    const std::function<float(const std::string&)>& width);

}  // namespace engine
