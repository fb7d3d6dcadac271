// The best timed-practice score of each song at each tempo, kept in the engine's stored settings
// (one integer 0..100 per song and tempo) so the song list shows it after a restart.
#pragma once

#include <string>

// The stored-settings key of song `song` at `tempoPercent` (50, 75, 100): "best_6_50".
std::string bestResultKey(int song, int tempoPercent);
// The score kept, or -1 when none was (or the stored value is out of range).
int bestResult(int song, int tempoPercent);
// Keeps `score` when it beats the one kept and writes the settings file; true when it beat it (a new
// best, kept for this run). When the file cannot be written, `notSaved` (when given) gets why
// ("磁盘已满" for a full disk).
bool keepBestResult(int song, int tempoPercent, int score, std::string* notSaved = nullptr);
// A tempo factor as the percentage the results are kept under (0.5 -> 50).
int tempoPercentOf(float tempo);
