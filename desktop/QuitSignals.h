// SIGINT and SIGTERM end the program cleanly in every mode: the handler only raises a flag, and
// the frame loop ends at its next turn, so main finishes a recording, flushes settings and closes
// audio as on any quit.
#pragma once

namespace desktop {

// Installs the handlers (after SDL's own, which they replace). Call once from main.
void installQuitSignals();
// True once SIGINT or SIGTERM has arrived.
bool quitSignalled();

}  // namespace desktop
