// Installs the desktop host as the app's host bridge, with its record source, its toasts on the
// overlay, the current key and timbre in its manifests, and the microphone queue drained often.
#include "DesktopHostBridge.h"
#include "ToastOverlay.h"
#include "app/AppShared.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace desktop {

PublishInfo sharedStatePublishInfo() {
  static const char* const kKeyNames[] = {"D", "G", "C", "F", "Bb", "A", "E"};  // biandiao 1..7
  static const char* const kTimbreNames[] = {"zheng_forte", "zitherA"};         // sound 0..1
  PublishInfo info;
  if (biandiao >= 1 && biandiao <= 7) info.key = kKeyNames[biandiao - 1];
  if (sound >= 0 && sound <= 1) info.timbre = kTimbreNames[sound];
  return info;
}

DesktopHostBridge* installDesktopHost(RecordSource source, TapWriter::Drain mixDrain) {
  static ToastOverlay* overlay = new ToastOverlay();  // both live for the process
  static DesktopHostBridge* bridge =
      new DesktopHostBridge([](const std::string& text) { overlay->show(text); }, source, mixDrain);
  bridge->setPublishInfoProvider(sharedStatePublishInfo);
  HostBridge::setCurrent(bridge);
  engine::Director::getInstance()->getScheduler()->schedule([](float) { bridge->pump(); }, bridge, 0.25f, false,
                                                            "desktop-host-microphone");
  return bridge;
}

}  // namespace desktop
