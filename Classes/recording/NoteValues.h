// Note values in score divisions (256 per quarter note): snapping recorded durations to values,
// the longest value that fits, and the MusicXML type name of a value.
#pragma once

// Nearest note value, ties to the shorter; above 896 the nearest multiple of 256 (tied notes).
int durTrans(int divisions);
// Longest note value not longer than `divisions` (48 excluded); 0 when none fits.
int leftDurTrans(int divisions);
// MusicXML note-type name of a duration ("whole", "half", "quarter", "eighth", "16th", "32nd").
const char* typeWithDur(int divisions);
// True for the dotted values 48, 96, 192, 384 and 768.
bool isDottedDur(int divisions);
