// The native entry point: one debug line, then the application delegate on the heap.
// The delegate registers itself with the engine and is never deleted.
#include "app/AppEntry.h"

#include "app/AppDelegate.h"
#include "engine/Log.h"

void zither_app_init(void* hostEnv) {
  static AppDelegate* delegate = nullptr;
  engine::log("main", "zither_app_init: host environment %p", hostEnv);
  if (delegate != nullptr) {
    engine::logWarning("main", "zither_app_init called again; the application delegate already exists");
    return;
  }
  delegate = new AppDelegate();
}
