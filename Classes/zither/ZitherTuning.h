// Semitone factors, the per-key tables of open and pressed semitones, and the sample names.
// A string's sample is its pitch in key 1 ("D"); other keys and presses play it faster or slower.
#pragma once

#include <string>

#include "app/AppShared.h"
#include "engine/AudioEngine.h"

constexpr int kKeyCount = 7;
constexpr int kSoundFileCount = 2 * kXianCount;  // 0..20 plucks, 21..41 tremolo loops

// 2^(k/12) for k = 0..11, six significant digits.
extern const float semitoneRatio[12];
// One semitone down, 2^(-1/12): the open strings of keys 6 and 7 that sit just below their sample.
constexpr float semitoneBelowRatio = 0.943874f;
// Factor for -1..11 semitones (semitoneBelowRatio for -1, else semitoneRatio). Values outside
// that range are clamped into it.
float semitoneFactor(int semitones);

// Open (yin) and pressed (anyin) semitones above the sample of string i (0..20) in key
// `biandiao` (1..7; any other value reads key 1).
int keyYinOf(int biandiao, int i);
int keyAnyinOf(int biandiao, int i);

// Octave (1..5) and degree (1, 2, 3, 5, 6) of string i's sample; string 20 is (5, 1). Indices
// outside 0..20 read the nearest string.
int sampleOctaveOf(int i);
int sampleDegreeOf(int i);

// The 42 sample names: 0..20 the pluck of each string in the current timbre, 21..41 its tremolo.
extern std::string soundFiles[kSoundFileCount];
// The 21 harmonic sample names of the current timbre (beside the plucks, set with them).
extern std::string harmonicFiles[kXianCount];
// Pluck sample name of string i in timbre `timbre` (0 "zheng_forte", 1 "zitherA"; others read 0).
std::string pluckFileName(int timbre, int i);
std::string tremoloFileName(int i);
// Harmonic (fanyin) sample of string i in timbre `timbre`: the string touched at its middle, an
// octave above its pluck sample.
std::string harmonicFileName(int timbre, int i);

// The nearest sample of the first timbre's plucks (always in the first package) for a sample that may
// come later: a pluck of the second timbre, a tremolo loop, a harmonic (the pluck of the string an
// octave up, or the string's own at twice the pitch). Empty for any other name.
engine::AudioEngine::StandIn sampleStandInFor(const std::string& file);

// Label picture name of entry k (0..20 open string k, 21..41 pressed string k - 21) in key
// `biandiao` 1..7; empty for other keys or k outside 0..41.
std::string yinjieNameFor(int biandiao, int k);
