// The program's last work under a time limit: finishing a recording must not keep a quitting
// program alive when the disk hangs; past the limit the process ends after saying what was left.
#pragma once

#include <functional>

namespace desktop {

// Runs `work` on the calling thread. When it has not returned within `seconds`, `tooLate` runs on a
// watchdog thread (it must only log) and the process ends at once with status 1.
void runBeforeDeadline(double seconds, const std::function<void()>& work, const std::function<void()>& tooLate);

}  // namespace desktop
