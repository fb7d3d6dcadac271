// Reference-counted array of engine objects: retains on insertion, releases on removal.
// Removal releases after erasing, so an element's destructor never sees a half-updated array.
#include "app/RefArray.h"

#include <algorithm>

RefArray* RefArray::create() {
  auto* array = new RefArray();
  array->autorelease();
  return array;
}

RefArray::~RefArray() { clear(); }

void RefArray::pushBack(engine::Ref* object) {
  if (object == nullptr) return;
  object->retain();
  objects_.push_back(object);
}

engine::Ref* RefArray::at(size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }

void RefArray::removeAt(size_t index) {
  if (index >= objects_.size()) return;
  engine::Ref* object = objects_[index];
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  object->release();
}

void RefArray::clear() {
  std::vector<engine::Ref*> held;
  held.swap(objects_);
  for (engine::Ref* object : held) object->release();
}

bool RefArray::contains(const engine::Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}
