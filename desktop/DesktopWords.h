// What the local host says on the desktop, in the desktop's own words: the notice instead of the
// video page and help page 1's lines (the terminal's --help, the recordings folder, adding a song).
#pragma once

#include <string>

#include "LocalHostBridge.h"

namespace desktop {

// `recordingsFolder`: where published recordings land, as the player finds it on this machine.
host::HostWords desktopWords(const std::string& recordingsFolder);

}  // namespace desktop
