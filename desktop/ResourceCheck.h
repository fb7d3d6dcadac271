// Refuses a resource folder that cannot show the instrument: the pictures, sounds and font the
// instrument needs are looked up in the app's folders before launch, without logging each miss.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// The names of `required` found in none of `root`/`folder` for the given folders.
std::vector<std::string> missingResources(const std::string& root, const std::vector<std::string>& folders,
                                          const std::vector<std::string>& required);

// The message printed when the folder cannot be used: it names the folder and what to do.
std::string brokenResourcesMessage(const std::string& program, const std::string& root,
                                   const std::vector<std::string>& missing, size_t required);

}  // namespace desktop
