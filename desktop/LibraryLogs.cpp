// Hooks SDL_LogSetOutputFunction, ALSA's snd_lib_error_set_handler and Wayland's client log handler
// so that their lines reach the engine's log (tags "sdl", "alsa", "wayland") instead of stderr.
#include "LibraryLogs.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "engine/Log.h"

#ifdef GZ_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef GZ_HAVE_WAYLAND
#include <wayland-client-core.h>
#endif

namespace desktop {

namespace {

const char* priorityName(SDL_LogPriority priority) {
  switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
      return "verbose";
    case SDL_LOG_PRIORITY_DEBUG:
      return "debug";
    case SDL_LOG_PRIORITY_INFO:
      return "info";
    case SDL_LOG_PRIORITY_WARN:
      return "warning";
    case SDL_LOG_PRIORITY_ERROR:
      return "error";
    case SDL_LOG_PRIORITY_CRITICAL:
      return "critical";
    default:
      return "message";
  }
}

void sdlOutput(void*, int, SDL_LogPriority priority, const char* message) {
  engine::log("sdl", "%s: %s", priorityName(priority), libraryLine(message).c_str());
}

// printf-style text of a library's variadic callback.
std::string formatted(const char* format, va_list args) {
  if (format == nullptr) return "";
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  return libraryLine(text);
}

#ifdef GZ_HAVE_ALSA
void alsaError(const char* file, int line, const char* function, int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  engine::log("alsa", "ALSA lib %s:%d:(%s) %s", file != nullptr ? file : "?", line,
              function != nullptr ? function : "?", text.c_str());
}
#endif

#ifdef GZ_HAVE_WAYLAND
void waylandLog(const char* format, va_list args) { engine::log("wayland", "%s", formatted(format, args).c_str()); }
#endif

}  // namespace

std::string libraryLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

void routeLibraryLogs() {
  SDL_LogSetOutputFunction(sdlOutput, nullptr);
#ifdef GZ_HAVE_ALSA
  // The program links the same libasound that SDL loads for its ALSA driver, so the handler holds there.
  snd_lib_error_set_handler(alsaError);
#endif
#ifdef GZ_HAVE_WAYLAND
  wl_log_set_handler_client(waylandLog);
#endif
}

}  // namespace desktop
