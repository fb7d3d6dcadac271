// The desktop program: parses options, opens the window (or runs headless), the audio device and the
// local host (with SDL's microphone and the desktop's words), launches the app, runs the frame loop,
// lets the app finish its work (a recording) and ends.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DataFolderLock.h"
#include "DataFolderPermissions.h"
#include "DecoderNoise.h"
#include "DesktopWords.h"
#include "FrameLoop.h"
#include "KeyboardPlay.h"
#include "Launch.h"
#include "LibraryLogs.h"
#include "LocalHostBridge.h"
#include "Options.h"
#include "QuitDeadline.h"
#include "QuitSignals.h"
#include "ResourceCheck.h"
#include "ResourceLocation.h"
#include "SdlCaptureDevice.h"
#include "TunerCapture.h"
#include "app/AppDelegate.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/View.h"
#include "engine/sdl/SdlView.h"

namespace {

// SDL falls back to its invisible "offscreen" or "dummy" video drivers when no display answers; only
// a user who asked for one of them by SDL_VIDEODRIVER gets it.
bool onlyInvisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || name != asked;
}

// The board's dark border, for the letterbox bars of --keep-aspect.
constexpr engine::Color4F kBorderColour{0x2a / 255.0f, 0x12 / 255.0f, 0x0c / 255.0f, 1.0f};

// Settings keys of the window as the user left it.
const char* const kWindowPlacedKey = "desktopWindowPlaced";
const char* const kWindowXKey = "desktopWindowX";
const char* const kWindowYKey = "desktopWindowY";
const char* const kWindowWidthKey = "desktopWindowWidth";
const char* const kWindowHeightKey = "desktopWindowHeight";

// Warnings and errors only, unless asked for everything; every line goes to the --log file.
void setUpLog(const desktop::Options& options, const std::string& program) {
  const char* env = std::getenv("GZ_LOG");
  const std::string asked = env != nullptr ? env : "";
  const bool all = options.verbose || asked == "all";
  engine::setStderrLogLevel(all ? engine::LogLevel::Info : engine::LogLevel::Warning);
  // A damaged sound is said once, by name, in our own warning; the decoder's notes only when asked.
  if (!all) desktop::hideDecoderNoise();
  if (!asked.empty() && asked != "all" && asked != "warnings") {
    engine::logWarning("desktop", "GZ_LOG=%s not understood (all or warnings); printing warnings and errors",
                       asked.c_str());
  }
  std::string error;
  if (!options.logFile.empty() && !engine::setLogFile(options.logFile, &error)) {
    std::fprintf(stderr, "%s: cannot write the log file \"%s\" (%s); logging to the terminal only\n", program.c_str(),
                 options.logFile.c_str(), error.c_str());
  }
}

// When a strip along the window's top edge (where its title bar is) lies on some display, moves the
// window onto that display as far as it fits and returns true; false when it lies on none.
bool placeOnADisplay(int* x, int* y, int width, int height) {
  const SDL_Rect bar = {*x, *y, width, 32};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    SDL_Rect common;
    if (SDL_GetDisplayBounds(i, &bounds) != 0 || !SDL_IntersectRect(&bar, &bounds, &common) || common.w < 64) continue;
    *x = std::max(bounds.x, std::min(*x, bounds.x + bounds.w - width));
    *y = std::max(bounds.y, std::min(*y, bounds.y + bounds.h - height));
    return true;
  }
  return false;
}

// The size and place the window had when the program last ended, unless --window says otherwise.
void restoreWindowPlacement(const desktop::Options& options, engine::SdlWindowSettings* window) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  if (!settings->getBoolForKey(kWindowPlacedKey, false)) return;
  const int width = settings->getIntegerForKey(kWindowWidthKey, 0);
  const int height = settings->getIntegerForKey(kWindowHeightKey, 0);
  int x = settings->getIntegerForKey(kWindowXKey, 0);
  int y = settings->getIntegerForKey(kWindowYKey, 0);
  if (!options.windowGiven) {
    std::string note;
    desktop::storedWindowSize(width, height, &window->width, &window->height, &note);
    if (!note.empty()) engine::logWarning("desktop", "%s (in %s)", note.c_str(), settings->getFilePath().c_str());
  }
  if (placeOnADisplay(&x, &y, window->width, window->height)) {
    window->placed = true;
    window->x = x;
    window->y = y;
  }
}

void rememberWindowPlacement(const engine::SdlView* window) {
  int x = 0, y = 0, width = 0, height = 0;
  if (window == nullptr || !window->windowPlacement(&x, &y, &width, &height)) return;
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  settings->setBoolForKey(kWindowPlacedKey, true);
  settings->setIntegerForKey(kWindowXKey, x);
  settings->setIntegerForKey(kWindowYKey, y);
  settings->setIntegerForKey(kWindowWidthKey, width);
  settings->setIntegerForKey(kWindowHeightKey, height);
}

// The app's last work before the program ends (a running recording is finished and published), given
// this long before the program quits anyway.
constexpr double kLastWorkSeconds = 2.0;

void finishBeforeQuitting(engine::Application* app, const host::LocalHostBridge* host) {
  const std::string wav = host->recordingPath();
  desktop::runBeforeDeadline(
      kLastWorkSeconds, [app] { app->applicationWillTerminate(); },
      [wav] {
        if (wav.empty()) {
          engine::logError("desktop", "the program's last work did not end within %.0f s; quitting without it",
                           kLastWorkSeconds);
          return;
        }
        // Wherever the work stopped (the sound, the hand-over, the publish), the next start has
        // what it needs: the WAV and the take's journal, or the publish's own manifest.
        engine::logError("desktop",
                         "the recording could not be finished within %.0f s; what it holds so far is kept (%s and "
                         "its take, or the publish under way) and the next start publishes it",
                         kLastWorkSeconds, wav.c_str());
      });
}

void printNoDisplayHelp(const std::string& program, const char* sdlError) {
  std::fprintf(stderr,
               "%s: no display to open a window on (SDL: %s).\n"
               "  Without a display, run headless:   %s --headless [--frames N]\n"
               "  or under a virtual X server:       xvfb-run -a %s\n",
               program.c_str(), sdlError, program.c_str(), program.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "guzheng";
  desktop::Options defaults;
  defaults.resources = desktop::defaultResourceDirectory(desktop::ownProgramPath(program));
  defaults.data = desktop::defaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  desktop::Options options;
  std::string error;
  switch (desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc), defaults, &options, &error)) {
    case desktop::ParseResult::Help:
      std::fputs(desktop::usageText(program).c_str(), stdout);
      std::fputs(desktop::keyboardLayoutText().c_str(), stdout);
      std::fputs(desktop::scrollingHelpText(), stdout);
      return 0;
    case desktop::ParseResult::Error:
      std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), desktop::usageText(program).c_str());
      return 2;
    case desktop::ParseResult::Run:
      break;
  }

  setUpLog(options, program);
  desktop::routeLibraryLogs();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::vector<std::string> missing = desktop::missingResources(
      options.resources, AppDelegate::resourceSearchPaths(), AppDelegate::essentialResources());
  if (!missing.empty()) {
    std::fputs(
        desktop::brokenResourcesMessage(program, options.resources, missing, AppDelegate::essentialResources().size())
            .c_str(),
        stderr);
    return 1;
  }
  for (const std::string& name : desktop::missingResources(options.resources, AppDelegate::resourceSearchPaths(),
                                                           AppDelegate::optionalResources())) {
    engine::logWarning("desktop", "resource file not found: %s (the pages that use it will lack it)", name.c_str());
  }
  files->setResourceRoot(options.resources);
  if (options.data.empty()) {
    std::fprintf(stderr, "%s: no data directory: set HOME or XDG_DATA_HOME, or give --data DIR\n", program.c_str());
    return 1;
  }
  if (!files->setWritablePath(options.data)) {
    std::fprintf(stderr,
                 "%s: cannot use \"%s\" as the data directory (not creatable or not writable); "
                 "give another with --data DIR\n",
                 program.c_str(), options.data.c_str());
    return 1;
  }
  // Before anything in the folder is read or written. A second program is refused rather than run
  // read-only: without its settings, database copy and recording file it could play but not keep
  // anything, and the player would find that out only when a recording is lost.
  desktop::DataFolderLock folderLock;
  long holderPid = 0;
  switch (folderLock.take(files->getWritablePath(), &holderPid, &error)) {
    case desktop::DataFolderLock::Result::Taken:
      break;
    case desktop::DataFolderLock::Result::HeldByOther:
      std::fputs(desktop::DataFolderLock::heldMessage(program, options.data, holderPid).c_str(), stderr);
      return 1;
    case desktop::DataFolderLock::Result::Failed:
      std::fprintf(stderr,
                   "%s: cannot take the data folder \"%s\" for this program: %s; give another with --data DIR\n",
                   program.c_str(), options.data.c_str(), error.c_str());
      return 1;
  }

  desktop::tightenDataFolder(files->getWritablePath(), ::geteuid());

  if (!options.headless) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      printNoDisplayHelp(program, SDL_GetError());
      return 1;
    }
    if (onlyInvisibleDisplay()) {
      printNoDisplayHelp(program, "no X11 or Wayland display; DISPLAY and WAYLAND_DISPLAY name none that answers");
      SDL_Quit();
      return 1;
    }
    engine::SdlWindowSettings window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.title = "Guzheng";
    window.fit.keepAspect = options.keepAspect;
    window.fit.border = kBorderColour;
    restoreWindowPlacement(options, &window);
    engine::SdlView::installFactory(window);
  }

  engine::AudioEngine::getInstance()->openDeviceBackend();
  host::LocalHostSetup setup;
  setup.words = desktop::desktopWords(host::recordingsFolderOf(files->getWritablePath()));
  setup.microphone = std::make_unique<desktop::SdlCaptureDevice>();
  setup.source = options.recordSource;
  host::LocalHostBridge* host = host::installLocalHost(std::move(setup));
  // The tuner page's microphone, opened only while that page listens.
  auto tunerMicrophone = std::make_unique<desktop::CaptureTunerMicrophone>();
  TunerMicrophone::setCurrent(tunerMicrophone.get());

  engine::Application* app = nullptr;
  engine::SdlView* window = nullptr;
  const auto openView = [&]() -> engine::View* {
    engine::View* view = engine::View::create("My Game");
    window = dynamic_cast<engine::SdlView*>(view);
    return options.headless || window ? view : nullptr;  // headless: the null renderer's view
  };
  switch (host::launchApp(host, openView, &app)) {
    case host::LaunchResult::Launched:
      break;
    case host::LaunchResult::NoApp:
      std::fprintf(stderr, "%s: the app did not create its application delegate\n", program.c_str());
      return 1;
    case host::LaunchResult::NoView:
      printNoDisplayHelp(program, SDL_GetError());
      SDL_Quit();
      return 1;
    case host::LaunchResult::Failed:
      engine::logError("desktop", "the app failed to launch");
      return 1;
  }
  engine::Director* director = engine::Director::getInstance();

  desktop::installQuitSignals();
  desktop::FrameLoopSettings loop;
  loop.window = window;
  loop.frames = options.frames;
  loop.keepAspect = options.keepAspect;
  const long frames = desktop::runFrameLoop(loop);
  engine::log("desktop", "quitting after %ld frames", frames);
  finishBeforeQuitting(app, host);

  // Settings first, then sound, then the scenes and the window.
  rememberWindowPlacement(window);
  engine::UserDefault::getInstance()->flush();
  engine::AudioEngine::getInstance()->shutdown();
  director->reset();
  TunerMicrophone::setCurrent(nullptr);
  tunerMicrophone.reset();
  if (!options.headless) SDL_Quit();
  return 0;
}
