// Installs the local host as the app's host bridge, with the program's words, microphone and record
// source, its toasts on the overlay, the current key and timbre in its manifests, and its pump (the
// microphone's queue, the mix where no thread writes it, the take's journal) run every 0.25 s.
#include "LocalHostBridge.h"
#include "ToastOverlay.h"
#include "app/AppShared.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace host {

PublishInfo sharedStatePublishInfo() {
  static const char* const kKeyNames[] = {"D", "G", "C", "F", "Bb", "A", "E"};  // biandiao 1..7
  static const char* const kTimbreNames[] = {"zheng_forte", "zitherA"};         // sound 0..1
  PublishInfo info;
  if (biandiao >= 1 && biandiao <= 7) info.key = kKeyNames[biandiao - 1];
  if (sound >= 0 && sound <= 1) info.timbre = kTimbreNames[sound];
  return info;
}

LocalHostBridge* installLocalHost(LocalHostSetup setup) {
  static ToastOverlay* overlay = new ToastOverlay();  // both live for the process
  static LocalHostBridge* bridge = new LocalHostBridge([](const std::string& text) { overlay->show(text); },
                                                       setup.source, setup.mixDrain, std::move(setup.microphone));
  bridge->setWords(std::move(setup.words));
  bridge->setPublishInfoProvider(sharedStatePublishInfo);
  HostBridge::setCurrent(bridge);
  engine::Director::getInstance()->getScheduler()->schedule([](float) { bridge->pump(); }, bridge, 0.25f, false,
                                                            "local-host-pump");
  return bridge;
}

}  // namespace host
