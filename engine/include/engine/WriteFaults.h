// Test seam of the file layer: makes writes to chosen files fail as a full disk or an unwritable
// file would, so every writer's failure path can be driven. Inactive (one atomic load) unless set.
#pragma once

#include <string>

namespace engine {

// DiskFull fails the writes of an open file; DiskFullAtOpen already the making of one (a disk too
// full for a new file's first bytes).
enum class WriteFault { None, Unwritable, DiskFull, DiskFullAtOpen };

// Writes to every path containing `pathPart` fail with `fault` (None lifts it). Any thread.
void injectWriteFault(const std::string& pathPart, WriteFault fault);
void clearWriteFaults();

// Asked by the writers before opening a file for writing and before each write: 0 to go on, or
// the errno to fail with (EACCES when unwritable at open, ENOSPC when the disk is full at write or
// already at open).
int writeFaultAtOpen(const std::string& path);
int writeFaultAtWrite(const std::string& path);

}  // namespace engine
