// Reference counting for engine objects, and the autorelease pool drained once per frame.
// An object starts with one reference owned by its creator; autorelease() hands that one to the pool.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  // Drops one reference; deletes the object when none is left.
  void release();
  // Puts the creator's reference into the pool, which releases it at the end of the frame.
  Ref* autorelease();
  unsigned getReferenceCount() const { return referenceCount_; }
  // Objects made and not yet deleted, in the whole process (leak checks of long runs).
  static size_t getLiveCount();

 protected:
  Ref();

 private:
  unsigned referenceCount_ = 1;
};

// Holds autoreleased objects until clear(); the Director clears it after every frame.
class AutoreleasePool {
 public:
  static AutoreleasePool* getInstance();
  void addObject(Ref* object);
  // Releases every held object once (objects autoreleased while clearing wait for the next clear).
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Two-phase creation: construct, init(), autorelease; null (and the half-made object deleted) when init fails.
template <typename T, typename... Args>
T* createAndInit(Args&&... args) {
  T* object = new T();
  if (object->init(static_cast<Args&&>(args)...)) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// Reference-counted value boxes, for notification objects and engine containers.
class IntegerRef : public Ref {
 public:
  static IntegerRef* create(int value);
  int getValue() const { return value_; }

 private:
  explicit IntegerRef(int value) : value_(value) {}
  int value_;
};

class StringRef : public Ref {
 public:
  static StringRef* create(const std::string& value);
  const std::string& getValue() const { return value_; }

 private:
  explicit StringRef(std::string value) : value_(std::move(value)) {}
  std::string value_;
};

}  // namespace engine
