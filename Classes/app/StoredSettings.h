// The player's choices that outlive a run: key, techniques, timbre and skin, kept in the engine's
// stored settings. Written when chosen on the settings page, read when the instrument starts.
#pragma once

// Stored-settings keys; each holds an integer.
constexpr const char* kStoredKeyName = "biandiao";         // 1..7
constexpr const char* kStoredSkillName = "isSkill";        // 1 on, 0 off
constexpr const char* kStoredTimbreName = "sound";         // 0 standard, 1 mellow
constexpr const char* kStoredSkinName = "zitherTypes";     // 1 red, 0 modern
constexpr const char* kStoredScreenFitName = "screenFit";  // 0 stretch, 1 keep ratio

// Sets biandiao, isSkill, sound and zitherTypes from the stored settings. An entry that is
// missing, unreadable or out of range leaves that setting at its start value (key 1, techniques
// on, timbre 0, skin 1) with a log line naming it.
void loadStoredSettings();

// Sets screenFit from the stored settings (stretch when missing or out of range, logged). Read at
// launch, before the first scene, as the view is set up.
void loadStoredScreenFit();

// Writes the four current settings and screenFit and flushes the settings file. A failed write is logged by the
// engine and toasted with the folder and the reason; the choice still applies for this run.
void storeSettings();
