// Reads a fuzz input as a stream of small choices: integers in a range, each from the next bytes;
// past the end every choice is its lowest value, so any input is a complete program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // lo..hi inclusive, from two bytes.
  int range(int lo, int hi) {
    unsigned value = 0;
    for (int i = 0; i < 2 && at_ < size_; ++i) value = value << 8 | data_[at_++];
    return lo + static_cast<int>(value % static_cast<unsigned>(hi - lo + 1));
  }
  // The rest of the input as text.
  std::string rest() {
    std::string text(reinterpret_cast<const char*>(data_) + (at_ < size_ ? at_ : size_), at_ < size_ ? size_ - at_ : 0);
    at_ = size_;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};
