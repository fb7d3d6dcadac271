// The browser program: mounts the packaged resources, opens the canvas view and the Web Audio device,
// installs the local host (the page's microphone and words, recording into /data, toasts), launches
// the app and runs the host's frame step on requestAnimationFrame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "FrameStep.h"
#include "Launch.h"
#include "LocalHostBridge.h"
#include "PageCaptureDevice.h"
#include "PageTunerMicrophone.h"
#include "PageWords.h"
#include "WebInput.h"
#include "WebView.h"
#include "app/AppDelegate.h"
#include "app/AppShared.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "zither/ZitherScene_iPhone.h"
#include "zither/ZitherTuning.h"

namespace {

const char* const kCanvas = "#canvas";
const char* const kResourceRoot = "/res";    // where the resource package is mounted
const char* const kWritableRoot = "/data/";  // IndexedDB-backed, mounted by the page before main
constexpr int kBufferFrames = 256;           // rendered ahead of the output: two Web Audio quanta
constexpr double kHiddenPumpMs = 1000;

web::WebView* gView = nullptr;
host::LocalHostBridge* gHost = nullptr;
web::WebInput* gInput = nullptr;
double gLastFrame = 0;
long gFrames = 0;
int gBoardIdle = -1;  // last told to the page; -1 before the first frame
int gBusy = -1;       // a lesson or a recording runs (last told to the page); -1 before the first frame

// clang-format off
// The page's ?buffer=N (frames the mixer renders ahead of the output), else 0.
EM_JS(int, gz_page_buffer_frames, (), {
  var n = parseInt(new URLSearchParams(location.search).get("buffer"), 10);
  return n > 0 ? n : 0;
});

// The page's ?log=all: every log line on the console, not only warnings and errors.
EM_JS(int, gz_page_logs_all, (), { return new URLSearchParams(location.search).get("log") === "all" ? 1 : 0; });
// clang-format on

// True while the instrument is on screen and no lesson runs: the page's button to its list of
// recordings sits in the board's top-left corner, where the song list's and the help pages' back
// buttons and a lesson's stop tab would be under it.
bool boardIdle() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || teaching) return false;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* zither = dynamic_cast<ZitherScene_iPhone*>(child))
      return !zither->isLessonRunning() && !zither->isShowingVerdict();
  }
  return false;
}

// True while a lesson or a recording runs: the page keeps the screen awake.
bool lessonOrRecording() {
  if (teaching || (gHost && !gHost->recordingPath().empty())) return true;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return false;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* zither = dynamic_cast<ZitherScene_iPhone*>(child)) return zither->isLessonRunning();
  }
  return false;
}

void frame() {
  engine::Director* director = engine::Director::getInstance();
  if (director->isEndRequested()) {
    // A page cannot close itself: the loop stops and the page leaves (or says it has closed).
    emscripten_cancel_main_loop();
    engine::AudioEngine::getInstance()->stopAllEffects();
    engine::AudioEngine::getInstance()->stopBackgroundMusic();
    EM_ASM({
      if (Module.onAppEnd) Module.onAppEnd();
    });
    return;
  }
  const double now = emscripten_get_now();
  const double interval = director->getAnimationInterval();
  const double dt = host::frameStepSeconds(gFrames, (now - gLastFrame) / 1000.0, interval);
  gLastFrame = now;
  gInput->flushMoves();
  host::stepFrame(dt);
  const int idle = boardIdle() ? 1 : 0;
  if (idle != gBoardIdle) {
    gBoardIdle = idle;
    EM_ASM(
        {
          if (window.gzRecordings) gzRecordings.showButton($0 != 0);
        },
        idle);
  }
  const int busy = lessonOrRecording() ? 1 : 0;
  if (busy != gBusy) {
    gBusy = busy;
    EM_ASM(
        {
          if (window.gzWakeLock) gzWakeLock.busy($0 != 0);
        },
        busy);
  }
  if (gFrames++ == 0)
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
}

}  // namespace

// The browser's back gesture (the page's history trap) acts as the app's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void gz_web_back_key() {
  if (!gInput) return;
  gInput->commands().push_back({engine::InputCommand::Kind::BackKey, 0, {}});
  gInput->dispatch();
}

// A notice from the page (the microphone refused or lost), shown as the app's toast.
extern "C" EMSCRIPTEN_KEEPALIVE void gz_web_toast(const char* text) {
  if (gHost && text) gHost->showToast(text);
}

// Another tab takes over the page's storage: a running recording is finished and handed over now
// (as when the program ends), the sound stops and the frame loop pauses; the page then writes what
// is pending and stops writing.
extern "C" EMSCRIPTEN_KEEPALIVE void gz_web_storage_handover() {
  engine::log("web", "another tab takes over storage: finishing here");
  engine::NotificationCenter::getInstance()->postNotification(AppDelegate::kWillTerminateNotification);
  engine::AudioEngine::getInstance()->stopAllEffects();
  engine::AudioEngine::getInstance()->stopBackgroundMusic();
  emscripten_pause_main_loop();
}

// What the next recording takes: 1 the microphone (the page has one, allowed), 0 the mix.
extern "C" EMSCRIPTEN_KEEPALIVE void gz_web_record_source(int microphone) {
  if (gHost) gHost->setRecordSource(microphone ? host::RecordSource::Microphone : host::RecordSource::Mix);
}

// Scheduled sound starts that reached the mixer after their frame (each sounded late).
extern "C" EMSCRIPTEN_KEEPALIVE double gz_late_sound_starts() {
  return static_cast<double>(engine::AudioEngine::getInstance()->getLateStartCount());
}

int main() {
  engine::setStderrLogLevel(gz_page_logs_all() ? engine::LogLevel::Info : engine::LogLevel::Warning);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // The package holds no empty folders; the app's search paths all exist, filled or not.
  for (const std::string& folder : AppDelegate::resourceSearchPaths()) {
    std::error_code ignored;
    std::filesystem::create_directories(std::string(kResourceRoot) + "/" + folder, ignored);
  }
  files->setResourceRoot(kResourceRoot);
  if (!files->setWritablePath(kWritableRoot)) {
    engine::logError("web", "cannot use %s as the writable folder", kWritableRoot);
    return 1;
  }
  gView = web::WebView::open(kCanvas);
  if (!gView) return 1;
  engine::View::setFactory([](const std::string&) {
    gView->retain();
    return static_cast<engine::View*>(gView);
  });
  const int asked = gz_page_buffer_frames();
  engine::AudioEngine::getInstance()->openDeviceBackend(asked > 0 ? asked : kBufferFrames);
  // The techniques' sounds and the second timbre come in packages after the first frame: until they
  // arrive, the nearest pluck already there sounds in their place.
  engine::AudioEngine::getInstance()->setStandIn(sampleStandInFor);
  // The mix by default; the page switches to the microphone once the player has allowed it. The
  // mix's WAV is written by the host's pump on this thread, which never waits for a writer thread.
  host::LocalHostSetup setup;
  setup.words = web::pageWords();
  setup.microphone = std::make_unique<web::PageCaptureDevice>();
  setup.source = host::RecordSource::Mix;
  setup.mixDrain = host::TapWriter::Drain::Caller;
  gHost = host::installLocalHost(std::move(setup));
  // A published recording opens the page's list of recordings (recordings.js), as the desktop's
  // publishing page would; the player now keeps a recording, so the browser is asked to keep storage.
  gHost->setPublishedListener([](const std::string&) {
    EM_ASM({
      if (window.gzStorage) gzStorage.persist();
      if (window.gzRecordings) gzRecordings.open();
    });
  });
  // The app's notices are drawn on the canvas; over the page's list of recordings the page shows them.
  gHost->setToastListener([](const std::string& text) {
    EM_ASM(
        {
          if (window.gzAppToast) gzAppToast(UTF8ToString($0));
        },
        text.c_str());
  });
  // The tuner page's microphone, asked for when that page opens (tuner-microphone.js).
  static web::PageTunerMicrophone tunerMicrophone;
  TunerMicrophone::setCurrent(&tunerMicrophone);
  // The player's choice of the microphone, remembered in /data (microphone.js).
  EM_ASM({
    if (window.gzMicrophone) gzMicrophone.restore();
  });

  // Launched, then a recording the page was writing when it was reloaded or closed is kept.
  switch (host::launchApp(
      gHost, [] { return static_cast<engine::View*>(gView); }, nullptr)) {
    case host::LaunchResult::Launched:
      break;
    case host::LaunchResult::NoApp:
      engine::logError("web", "the app did not create its application delegate");
      return 1;
    case host::LaunchResult::NoView:  // the canvas view was opened above
    case host::LaunchResult::Failed:
      engine::logError("web", "the app failed to launch");
      return 1;
  }
  gInput = new web::WebInput(gView, kCanvas);  // lives as long as the page
  gLastFrame = emscripten_get_now();
  emscripten_set_main_loop(frame, 0, 0);
  // A hidden page draws no frames, so the scheduler's pump of the recording stops; a timer (which
  // browsers slow to once a second there) keeps draining the capture ring (2.7 s) and the mix's (5.5 s).
  emscripten_set_interval([](void*) { gHost->pump(); }, kHiddenPumpMs, nullptr);
  return 0;
}
