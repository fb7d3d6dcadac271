// Parses "--window WxH", "--keep-aspect", "--resources DIR", "--data DIR", "--headless", "--frames N",
// "--record-source mix|mic", "--verbose", "--log FILE", "--help"; a value as the next argument or after '='.
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace desktop {
namespace {

// A whole decimal number in 1 .. limit, nothing else.
bool parsePositive(const std::string& text, long limit, int* out) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > limit) return false;
  *out = static_cast<int>(value);
  return true;
}

bool parseWindowSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  return parsePositive(text.substr(0, x), 16384, width) && parsePositive(text.substr(x + 1), 16384, height);
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args, const Options& defaults, Options* out,
                         std::string* error) {
  Options options = defaults;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    const size_t eq = name.find('=');
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    const bool takesValue = name == "--window" || name == "--resources" || name == "--data" || name == "--frames" ||
                            name == "--record-source" || name == "--log";
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) {
        *error = "option " + name + " needs a value";
        return ParseResult::Error;
      }
      value = args[++i];
    } else if (!takesValue && hasValue) {
      *error = "option " + name + " takes no value";
      return ParseResult::Error;
    }

    if (name == "--help" || name == "-h") return ParseResult::Help;
    if (name == "--headless") {
      options.headless = true;
    } else if (name == "--keep-aspect") {
      options.keepAspect = true;
    } else if (name == "--verbose") {
      options.verbose = true;
    } else if (name == "--log") {
      if (value.empty()) {
        *error = "option --log needs a file name";
        return ParseResult::Error;
      }
      options.logFile = value;
    } else if (name == "--window") {
      if (!parseWindowSize(value, &options.windowWidth, &options.windowHeight)) {
        *error = "bad window size \"" + value + "\" (expected WxH, e.g. 1136x640)";
        return ParseResult::Error;
      }
      options.windowGiven = true;
    } else if (name == "--frames") {
      if (!parsePositive(value, 1000000000L, &options.frames)) {
        *error = "bad frame count \"" + value + "\" (expected a positive whole number)";
        return ParseResult::Error;
      }
    } else if (name == "--record-source") {
      if (value != "mix" && value != "mic") {
        *error = "bad record source \"" + value + "\" (expected mix or mic)";
        return ParseResult::Error;
      }
      options.recordSource = value == "mix" ? host::RecordSource::Mix : host::RecordSource::Microphone;
    } else if (name == "--resources" || name == "--data") {
      if (value.empty()) {
        *error = "option " + name + " needs a directory";
        return ParseResult::Error;
      }
      // The data folder is joined to file names later and handed to the host as it stands: taken
      // absolute now, a relative one names the same folder everywhere.
      (name == "--resources" ? options.resources : options.data) = name == "--data" ? absoluteFolder(value) : value;
    } else {
      *error = "unknown option \"" + args[i] + "\"";
      return ParseResult::Error;
    }
  }
  *out = options;
  return ParseResult::Run;
}

std::string absoluteFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return folder;
  std::filesystem::path out;
  for (const std::filesystem::path& part : absolute)
    if (part != ".") out /= part;
  return out.string();
}

std::string usageText(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "  --window WxH      window size in pixels (default: as the window was left last time,\n"
         "                    first 1136x640; size and place are remembered in the settings);\n"
         "                    the 1136 x 640 design area is stretched to the window;\n"
         "                    F11 toggles fullscreen\n"
         "  --keep-aspect     keep the design area's shape: centred, with a dark border\n"
         "  --resources DIR   resource folder (default: ../share/guzheng from the program's folder,\n"
         "                    or ../Resources when run from the build tree)\n"
         "  --data DIR        writable folder for settings and recordings\n"
         "                    (default: $XDG_DATA_HOME/guzheng or ~/.local/share/guzheng)\n"
         "  --headless        no window: null renderer (needs no display)\n"
         "  --frames N        run N frames, then quit\n"
         "  --record-source mix|mic\n"
         "                    what a recording's WAV holds: the instrument's own sound\n"
         "                    (mix, the default) or the default microphone (mic)\n"
         "  --verbose         print every log line, SDL's, ALSA's and Wayland's included\n"
         "                    (default: warnings and errors only; GZ_LOG=all does the same)\n"
         "  --log FILE        write every log line to FILE as well (emptied at start)\n"
         "  --help            this text\n"
         "Without a display, run with --headless, or under Xvfb: xvfb-run -a " +
         program + "\n";
}

bool storedWindowSize(int width, int height, int* outWidth, int* outHeight, std::string* note) {
  note->clear();
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    *note = "remembered window size " + std::to_string(width) + "x" + std::to_string(height) +
            " is not a size; the default is taken";
    return false;
  }
  *outWidth = std::max(width, kMinWindowWidth);
  *outHeight = std::max(height, kMinWindowHeight);
  if (*outWidth != width || *outHeight != height) {
    *note = "remembered window size " + std::to_string(width) + "x" + std::to_string(height) +
            " is below the smallest usable " + std::to_string(kMinWindowWidth) + "x" +
            std::to_string(kMinWindowHeight) + "; opening " + std::to_string(*outWidth) + "x" +
            std::to_string(*outHeight);
  }
  return true;
}

std::string defaultDataDirectory(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/guzheng";
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/guzheng";
  return "";
}

}  // namespace desktop
