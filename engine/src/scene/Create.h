// Finishing step of create() for objects whose init takes another name or its own arguments.
#pragma once

namespace engine {

// Autoreleases `object` when `ok`; otherwise deletes it and returns null.
template <typename T>
T* finishCreate(T* object, bool ok) {
  if (ok) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

}  // namespace engine
