// Where the program finds its resources when --resources is not given: beside its own file, as
// installed (<prefix>/bin/guzheng with <prefix>/share/guzheng) or as built (build/desktop/guzheng).
#pragma once

#include <string>

namespace desktop {

// The running program's own file, from /proc/self/exe; `fallback` (its argv[0]) when unreadable.
std::string ownProgramPath(const std::string& fallback);

// "<program's folder>/../share/guzheng" when that folder exists, else the build tree's
// "<program's folder>/../Resources" when that exists; with neither, the installed one, so that the
// refusal names where the resources belong.
std::string defaultResourceDirectory(const std::string& programPath);

}  // namespace desktop
