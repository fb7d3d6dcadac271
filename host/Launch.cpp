// The launch: entry point, context attributes, view, launch, then the unfinished recording kept
// before the first frame.
#include "Launch.h"

#include "LocalHostBridge.h"
#include "Platform/RecordAudioManager.h"
#include "app/AppEntry.h"
#include "engine/Application.h"
#include "engine/Director.h"

namespace host {

LaunchResult launchApp(LocalHostBridge* host, const std::function<engine::View*()>& openView,
                       engine::Application** app) {
  zither_app_init(nullptr);
  engine::Application* application = engine::Application::getInstance();
  if (app) *app = application;
  if (!application) return LaunchResult::NoApp;
  application->initGLContextAttrs();
  engine::View* view = openView();
  if (!view) return LaunchResult::NoView;
  engine::Director::getInstance()->setOpenGLView(view);
  if (!application->applicationDidFinishLaunching()) return LaunchResult::Failed;
  host->keepUnfinishedRecording(RecordAudioManager::getInstance()->getRecordPath());
  return LaunchResult::Launched;
}

}  // namespace host
