// The quit flag set by SIGINT/SIGTERM; the handler does nothing but store it (async-signal-safe).
// SA_RESTART is left off so a sleeping frame loop wakes at once.
#include "QuitSignals.h"

#include <csignal>

namespace desktop {
namespace {

volatile std::sig_atomic_t gQuit = 0;

void onQuitSignal(int) { gQuit = 1; }

}  // namespace

void installQuitSignals() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool quitSignalled() { return gQuit != 0; }

}  // namespace desktop
