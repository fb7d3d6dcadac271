// The 21 strings' sample pitches in key D (octave, scale degree, MIDI note) and the string-index
// check: plain constants shared by the instrument, the sound generator and their tests.
#pragma once

constexpr int kXianCount = 21;  // strings 0..20; string 0 sounds lowest

constexpr bool validXian(int i) { return i >= 0 && i < kXianCount; }

// Sample pitch of one string: octave 1..5 and degree 1, 2, 3, 5 or 6 name its files
// ("<timbre>_<octave>_<degree>.mp3"), midiNote is the pitch the sample sounds.
struct XianPitch {
  int octave;
  int degree;
  int midiNote;
};

// Five strings per octave on the notes D E F# A B, from D2 (38) up to D6 (86).
inline constexpr XianPitch xianPitch[kXianCount] = {
    {1, 1, 38}, {1, 2, 40}, {1, 3, 42}, {1, 5, 45}, {1, 6, 47},  //
    {2, 1, 50}, {2, 2, 52}, {2, 3, 54}, {2, 5, 57}, {2, 6, 59},  //
    {3, 1, 62}, {3, 2, 64}, {3, 3, 66}, {3, 5, 69}, {3, 6, 71},  //
    {4, 1, 74}, {4, 2, 76}, {4, 3, 78}, {4, 5, 81}, {4, 6, 83},  //
    {5, 1, 86},
};

// Pitch of string i; an index outside 0..20 reads the nearest string.
constexpr const XianPitch& xianPitchOf(int i) { return xianPitch[i < 0 ? 0 : (i >= kXianCount ? kXianCount - 1 : i)]; }
