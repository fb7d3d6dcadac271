// What the host says on the page, in the page's own words: the notice instead of the video page and
// help page 1's lines (the list of recordings, the keys, offline use).
#pragma once

#include "LocalHostBridge.h"

namespace web {

host::HostWords pageWords();

}  // namespace web
