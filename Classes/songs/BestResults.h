// The best timed-practice score of each song at each tempo, kept in the engine's stored settings
// (one integer 0..100 per song and tempo) so the song list shows it after a restart.
#pragma once

#include <string>

// The stored-settings key of song `song` at `tempoPercent` (50, 75, 100): "best_6_50".
std::string bestResultKey(int song, int tempoPercent);
// The score kept, or -1 when none was (or the stored value is out of range).
int bestResult(int song, int tempoPercent);
// Keeps `score` when it beats the one kept (and flushes the file); true when it did: a new best.
bool keepBestResult(int song, int tempoPercent, int score);
// A tempo factor as the percentage the results are kept under (0.5 -> 50).
int tempoPercentOf(float tempo);
