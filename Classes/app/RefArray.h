// An ordered, reference-counted array of engine objects; it retains what it holds.
// Used for the lesson's notes and the teaching marks, whose element classes live elsewhere.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Ref.h"

class RefArray : public engine::Ref {
 public:
  // A new empty array, handed to the autorelease pool (retain it to keep it).
  static RefArray* create();
  ~RefArray() override;

  // Appends and retains `object` (ignored when null).
  void pushBack(engine::Ref* object);
  // Element at `index`, or null outside 0..size()-1. The array keeps its reference.
  engine::Ref* at(size_t index) const;
  template <typename T>
  T* atAs(size_t index) const {
    return static_cast<T*>(at(index));
  }
  void removeAt(size_t index);
  // Releases every element.
  void clear();
  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  bool contains(const engine::Ref* object) const;

 private:
  RefArray() = default;
  std::vector<engine::Ref*> objects_;
};
