// Resampling inner loops of the mixer: one voice or the music stream, added into planar mix buffers.
// Audio thread; no allocation. x86-64: AVX2+FMA or portable, chosen at load time; arm64: NEON dot products.
#pragma once

#include "audio/Mixer.h"

namespace engine {
namespace audio {

// Adds `frames` frames of the voice into left/right and advances it. True when the voice has ended.
// `channels` holds the voice's resampled channels before gain and pan. A voice with ready-made PCM
// is read from it instead of resampled.
bool renderVoice(Mixer::Voice& voice, float* left, float* right, int frames, float (*scratch)[256],
                 float (*channels)[Mixer::kChunkFrames]);
// Resamples up to `frames` (at most Mixer::kChunkFrames) of the voice into `channels` without mixing,
// and advances it; returns the frames made (fewer once a one-shot has ended). Any thread.
int resampleFrames(Mixer::Voice& voice, int frames, float (*scratch)[256], float (*channels)[Mixer::kChunkFrames]);
// Same for the music stream. True when the stream has ended or its stop fade is over.
bool renderMusic(Mixer::Music& music, float* left, float* right, int frames, float (*scratch)[256]);

}  // namespace audio
}  // namespace engine
