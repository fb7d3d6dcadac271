// Command-line options of the desktop program and where its writable data lives by default.
// Parsing never exits: the caller prints the usage or the error and picks the exit status.
#pragma once

#include <string>
#include <vector>

#include "RecordSource.h"

namespace desktop {

struct Options {
  int windowWidth = 1136;  // window pixels
  int windowHeight = 640;
  bool windowGiven = false;  // --window was given (else the size remembered from the last run)
  bool keepAspect = false;   // letterbox the design area instead of stretching it
  bool verbose = false;      // every log line on stderr, not only warnings and errors
  std::string logFile;       // every log line also goes here; empty: none
  std::string resources;     // resource root
  std::string data;          // writable directory
  bool headless = false;     // null renderer, no window
  int frames = 0;            // > 0: run this many frames, then quit; 0: until the window is closed
  host::RecordSource recordSource = host::RecordSource::Mix;  // what a recording's WAV holds
};

enum class ParseResult { Run, Help, Error };

// `args` excludes the program name. `defaults` gives the values of options not given.
// On Error, `error` names the offending argument.
ParseResult parseOptions(const std::vector<std::string>& args, const Options& defaults, Options* out,
                         std::string* error);

std::string usageText(const std::string& program);

// `folder` made absolute against the working directory, its "." parts dropped ("./d/" -> "/cwd/d/");
// ".." parts stay, since a link before them decides where they lead. Unchanged when the working
// directory cannot be read.
std::string absoluteFolder(const std::string& folder);

// The smallest window the program opens from a remembered size: a damaged settings file must not
// give a window too small to see or use.
constexpr int kMinWindowWidth = 480;
constexpr int kMinWindowHeight = 270;

// The window size to open from a size remembered in the settings. False (the default size stays) when
// the values cannot be a size (zero, negative, above 16384); otherwise true with each side raised to
// at least the minimum, and `note` saying what was changed (empty when nothing was).
bool storedWindowSize(int width, int height, int* outWidth, int* outHeight, std::string* note);

// "$XDG_DATA_HOME/guzheng" when XDG_DATA_HOME is an absolute path, else "$HOME/.local/share/guzheng";
// empty when neither is known. Arguments are the variables' values (nullptr when unset).
std::string defaultDataDirectory(const char* xdgDataHome, const char* home);

}  // namespace desktop
