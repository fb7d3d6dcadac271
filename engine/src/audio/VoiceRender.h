// Resampling inner loops of the mixer: one voice or the music stream, added into planar mix buffers.
// Audio thread; no allocation. x86-64: AVX2+FMA or portable, chosen at load time; arm64: NEON dot products.
#pragma once

#include "audio/Mixer.h"

namespace engine {
namespace audio {

// Adds `frames` frames of the voice into left/right and advances it. True when the voice has ended.
// `channels` holds the voice's resampled channels before gain and pan.
bool renderVoice(Mixer::Voice& voice, float* left, float* right, int frames, float (*scratch)[256],
                 float (*channels)[Mixer::kChunkFrames]);
// Same for the music stream. True when the stream has ended or its stop fade is over.
bool renderMusic(Mixer::Music& music, float* left, float* right, int frames, float (*scratch)[256]);

}  // namespace audio
}  // namespace engine
