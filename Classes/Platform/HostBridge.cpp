// The process-wide current host bridge, the no-method host by default.
// Main thread only, like every host call.
#include "Platform/HostBridge.h"

namespace {

NoHostBridge& noHost() {
  static NoHostBridge bridge;
  return bridge;
}

HostBridge* currentBridge = nullptr;  // borrowed; null means the no-method host

}  // namespace

HostBridge* HostBridge::getCurrent() { return currentBridge ? currentBridge : &noHost(); }

void HostBridge::setCurrent(HostBridge* bridge) { currentBridge = bridge; }
