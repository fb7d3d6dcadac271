// Reference counting, the per-frame autorelease pool and the value boxes.
#include "engine/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
std::atomic<size_t> gLive{0};  // atomic: a few objects may be made off the main thread
}  // namespace

Ref::Ref() { gLive.fetch_add(1, std::memory_order_relaxed); }
Ref::~Ref() { gLive.fetch_sub(1, std::memory_order_relaxed); }

size_t Ref::getLiveCount() { return gLive.load(std::memory_order_relaxed); }

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
  assert(referenceCount_ > 0);
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance()->addObject(this);
  return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return &pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
  std::vector<Ref*> drained;
  drained.swap(objects_);
  for (Ref* object : drained) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

IntegerRef* IntegerRef::create(int value) {
  auto* object = new IntegerRef(value);
  object->autorelease();
  return object;
}

StringRef* StringRef::create(const std::string& value) {
  auto* object = new StringRef(value);
  object->autorelease();
  return object;
}

}  // namespace engine
