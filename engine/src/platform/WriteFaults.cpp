// The injected write faults: a small table behind a mutex, skipped by an atomic flag while empty.
// Never asked on the audio thread (writers run on the main thread or the recording writer thread).
#include "engine/WriteFaults.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

namespace engine {
namespace {

std::atomic<bool> gActive{false};
std::mutex gMutex;
std::map<std::string, WriteFault>& table() {
  static std::map<std::string, WriteFault> faults;
  return faults;
}

WriteFault faultFor(const std::string& path) {
  if (!gActive.load(std::memory_order_acquire)) return WriteFault::None;
  std::lock_guard<std::mutex> lock(gMutex);
  for (const auto& entry : table()) {
    if (path.find(entry.first) != std::string::npos) return entry.second;
  }
  return WriteFault::None;
}

}  // namespace

void injectWriteFault(const std::string& pathPart, WriteFault fault) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (fault == WriteFault::None)
    table().erase(pathPart);
  else
    table()[pathPart] = fault;
  gActive.store(!table().empty(), std::memory_order_release);
}

void clearWriteFaults() {
  std::lock_guard<std::mutex> lock(gMutex);
  table().clear();
  gActive.store(false, std::memory_order_release);
}

int writeFaultAtOpen(const std::string& path) {
  const WriteFault fault = faultFor(path);
  return fault == WriteFault::Unwritable ? EACCES : fault == WriteFault::DiskFullAtOpen ? ENOSPC : 0;
}

int writeFaultAtWrite(const std::string& path) { return faultFor(path) == WriteFault::DiskFull ? ENOSPC : 0; }

}  // namespace engine
