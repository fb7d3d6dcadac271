// The libraries' own messages (SDL's log, ALSA's error lines, Wayland's client log) routed into the
// engine's log: on the terminal only with --verbose (or GZ_LOG=all), always in the --log file.
#pragma once

#include <string>

namespace desktop {

// Installs the three log hooks; call once, before SDL starts. Safe to call again.
void routeLibraryLogs();

// One library line as it goes to the engine's log: the library's text without its trailing newline.
std::string libraryLine(const char* text);

}  // namespace desktop
