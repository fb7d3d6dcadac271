// The platform's audio device for the engine's device back end: SDL's on the desktop, Web Audio's
// in the browser. Both offer the same calls (open, close, isOpen, id, bufferFrames, watch, markLost,
// isLost).
#pragma once

#ifdef __EMSCRIPTEN__
#include "audio/web/WebAudioDevice.h"
namespace engine {
namespace audio {
using PlaybackDevice = WebAudioDevice;
}
}  // namespace engine
#else
#include "audio/sdl/SdlAudioDevice.h"
namespace engine {
namespace audio {
using PlaybackDevice = SdlAudioDevice;
}
}  // namespace engine
#endif
