// What the host says on the page, in the page's own words: the notice instead of the video page,
// help page 1's lines (the list of recordings, the keys, offline use), and no NEW badge on 视频.
#pragma once

#include "LocalHostBridge.h"

namespace web {

host::HostWords pageWords();

}  // namespace web
