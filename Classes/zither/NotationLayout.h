// A lesson's song in numbered notation (简谱), laid out for the strip: bars of notes in, glyphs with
// their places out (degrees with octave dots, underlines, dashes, dots, bar lines, chords stacked).
// Plain C++: the strip node draws what this computes, and the tests read it without the engine.
#pragma once

#include <vector>

// Beat units: eighths of a quarter note, the song database's `beat` and `sound` units.
constexpr int kUnitsPerQuarter = 8;

struct NotationNote {
  int note = 0;          // chromatic note number (1 = D2)
  int onset = 0;         // beat units from the start of the song
  int length = 0;        // sounding length in beat units (0: until the next onset)
  bool pressed = false;  // played by pressing the string (off the open strings)
};

struct NotationBar {
  int onset = 0;  // beat units from the start of the song
  int beats = 4;  // the meter: `beats` of `unit` (3 and 4 for 3/4)
  int unit = 4;
  int units() const { return beats * kUnitsPerQuarter * 4 / unit; }
  // Units of one counted beat, the group that its notes' underlines join: a dotted quarter in 3/8,
  // 6/8, 9/8 and 12/8, else a quarter.
  int beatUnits() const { return unit == 8 && beats % 3 == 0 ? kUnitsPerQuarter * 3 / 2 : kUnitsPerQuarter; }
};

struct NotationSong {
  int tonic = 25;                   // note number of the unmarked degree 1 (25: D4, key 1=D)
  std::vector<NotationBar> bars;    // in order, each following the last; empty: 4/4 bars
  std::vector<NotationNote> notes;  // in onset order; a chord's notes share their onset
};

enum class GlyphKind {
  Degree,   // a note's scale degree 1..7 (its first glyph, or a tied repeat)
  Rest,     // 0
  Dash,     // the note before held one beat longer
  Dot,      // augmentation dot: the symbol before half as long again
  BarLine,  // between bars
  EndLine,  // the double line after the last bar
};

struct NotationGlyph {
  GlyphKind kind = GlyphKind::Degree;
  float x = 0;           // centre, in slots from the strip's start (one slot: one digit's place)
  int stack = 0;         // a chord's notes: 0 the lowest, drawn upward
  int degree = 0;        // 1..7 for Degree
  int accidental = 0;    // +1 sharp, -1 flat, written before the degree
  int octave = 0;        // dots above (+) or below (-) the degree
  bool pressed = false;  // the mark of a pressed note
  bool tied = false;     // the same note written again, held on from the glyph before
  int underlines = 0;    // 1 an eighth, 2 a sixteenth, 3 a 32nd (Degree, Rest, Dot)
  int noteIndex = -1;    // the note (NotationSong::notes) this glyph writes; -1 for rests and lines
  int bar = 0;           // index of its bar
};

// A line under consecutive glyphs of one beat: level 1 is the first line below the digits.
struct NotationUnderline {
  float x0 = 0, x1 = 0;
  int level = 1;
};

struct NotationBarSpan {
  float x0 = 0, x1 = 0;    // slots the bar's contents cover, bar line excluded
  int onset = 0, end = 0;  // beat units
};

struct NotationLayout {
  std::vector<NotationGlyph> glyphs;
  std::vector<NotationUnderline> underlines;
  std::vector<NotationBarSpan> bars;
  float width = 0;  // slots, end line included

  // x of note `index`'s first glyph (a chord's notes share it); -1 when it is not written.
  float xOfNote(int index) const;
  // The bar under x (the nearest when between two, clamped to the first and last); -1 without bars.
  int barAt(float x) const;
};

// Half the width of a digit's slot, and of an augmentation dot's, in slots.
constexpr float kSlotHalfWidth = 0.5f;
constexpr float kDotHalfWidth = 0.25f;

NotationLayout layoutNotation(const NotationSong& song);

// The bars of `song` with 4/4 bars filled in when it has none (over its last note's end).
std::vector<NotationBar> barsOf(const NotationSong& song);

// Phrases as spans of bar indices [first, last]: a phrase ends with a bar that ends in a rest or a
// note held half a bar or more, once it has four bars, unless the next bar holds the note on.
struct BarSpan {
  int first = 0, last = 0;
};
std::vector<BarSpan> phrasesOf(const NotationSong& song);

// Degree 1..7 with its accidental and octave of `note` in the key whose degree 1 is `tonic`.
struct Degree {
  int degree = 1, accidental = 0, octave = 0;
};
Degree degreeOf(int note, int tonic);
