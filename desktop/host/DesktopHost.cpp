// Installs the desktop host as the app's host bridge, with its toasts on the overlay and the
// microphone queue drained a few times a second.
#include "DesktopHostBridge.h"
#include "ToastOverlay.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace desktop {

DesktopHostBridge* installDesktopHost() {
  static ToastOverlay* overlay = new ToastOverlay();  // both live for the process
  static DesktopHostBridge* bridge = new DesktopHostBridge([](const std::string& text) { overlay->show(text); });
  HostBridge::setCurrent(bridge);
  engine::Director::getInstance()->getScheduler()->schedule([](float) { bridge->pump(); }, bridge, 0.25f, false,
                                                            "desktop-host-microphone");
  return bridge;
}

}  // namespace desktop
