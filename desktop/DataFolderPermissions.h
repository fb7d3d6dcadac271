// The data folder is the user's alone (0700, as the XDG base directory rules make data folders):
// one an earlier build made readable by others is tightened at start, when it is ours.
#pragma once

#include <sys/types.h>

#include <string>

namespace desktop {

enum class FolderTightening {
  AlreadyPrivate,  // no permission for group or others: nothing to do
  Tightened,       // group's and others' permissions taken away (logged)
  NotOurs,         // owned by another user: left as it is (logged)
  Failed,          // cannot be opened or changed (logged)
};

// Takes group's and others' permissions from `folder` when `user` owns it (links followed: a data
// folder may be a link to one elsewhere). The program passes geteuid().
FolderTightening tightenDataFolder(const std::string& folder, uid_t user);

}  // namespace desktop
