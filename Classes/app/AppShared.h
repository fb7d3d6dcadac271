// Process-wide performance settings that the scenes exchange (key, timbre, skin, techniques, lesson).
// Main thread only; reset by the instrument scene's start, never saved.
#pragma once

#include <string>

#include "app/RefArray.h"
#include "zither/NotationLayout.h"
#include "zither/XianPitch.h"

// Values of `sound`, `zitherTypes` and `teachingMode`: plain ints, as the settings file stores them.
constexpr int kTimbreForte = 0;  // "zheng_forte", the standard timbre
constexpr int kTimbreSoft = 1;   // "zitherA", the mellow one
constexpr int kSkinModern = 0;
constexpr int kSkinRed = 1;
constexpr int kTeachingDemonstration = 0;  // the lesson plays itself
constexpr int kTeachingPractice = 1;       // the player plucks the marked strings
constexpr int kTeachingTimed = 2;          // 跟奏: the song runs in time and each pluck is judged
constexpr int kScreenStretch = 0;          // 画面 拉伸: the 1136 x 640 design stretched over the window
constexpr int kScreenKeepRatio = 1;        // 画面 原比例: the scenes laid out for the window's shape

extern int nowpage;   // help page 1..12 shown by the help scene
extern int biandiao;  // key 1..7: "D", "G", "C", "F", "Bb", "A", "E"
extern bool isBianD;  // key changed in the settings, not yet applied by the instrument
// Per string, semitones above its sample: open (-1..1) and pressed (0..3), for the current key.
extern int yin_int[kXianCount];
extern int anyin_int[kXianCount];
extern bool isSkill;      // playing techniques on
extern int sound;         // timbre: kTimbreForte or kTimbreSoft
extern bool havechange;   // timbre changed, sample names not yet reloaded
extern int zitherTypes;   // skin: kSkinRed or kSkinModern
extern bool ispush;       // skin changed, pictures not yet rebuilt
extern int screenFit;     // kScreenStretch or kScreenKeepRatio; applied by applyScreenFit (ScreenFit.h)
extern bool teaching;     // a song is being taught
extern int teachingMode;  // kTeachingDemonstration, kTeachingPractice or kTeachingTimed
// Notes of the song chosen for teaching (SongBook objects), in playing order; none until the
// instrument scene starts. The instrument scene holds one reference for the whole run.
extern RefArray* songNotes;
// Title of the song chosen for teaching (set with songNotes); empty until one is chosen.
extern std::string teachingSongTitle;
// Bars and degree 1 of the song chosen for teaching (set with songNotes): the strip's notation. No
// bars when the library has none for it (the strip then counts 4/4).
extern std::vector<NotationBar> teachingBars;
extern int teachingTonic;  // note number of the unmarked degree 1 (25: key 1=D)

// The lesson's tempo and metronome, chosen on the strip; kept for the next lesson of the run.
constexpr int kLessonTempos[] = {100, 75, 50};  // percent of the song's own tempo
extern int lessonTempoPercent;                  // one of kLessonTempos
extern bool lessonMetronome;                    // a click on every beat of the lesson
// The factor a timed lesson stretches the song's gaps by: 1 / factor as long.
inline double lessonTempoFactor() { return lessonTempoPercent / 100.0; }
// Key of the song chosen for teaching (the song table's `song`), 0 until one is chosen: the best
// timed-practice result is kept under it.
extern int teachingSong;
