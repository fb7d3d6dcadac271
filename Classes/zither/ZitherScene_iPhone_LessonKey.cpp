// The key of a lesson: a lesson plays in key 1, the key its songs are written in for the D strings,
// and the key the player chose comes back (tuning and labels) however the lesson ends.
#include "zither/ZitherScene_iPhone.h"

void ZitherScene_iPhone::playLessonKey() {
  playerBiandiao = biandiao;
  biandiao = 1;
  yinjieWithSound();
  changeSoundXishu();
}

void ZitherScene_iPhone::restorePlayerKey() {
  biandiao = playerBiandiao;
  yinjieWithSound();
  changeSoundXishu();
}

void ZitherScene_iPhone::onExit() {
  // While another scene covers a lesson, the settings page shows and stores the player's key; the
  // lesson takes key 1 again when it restarts on the return.
  if (lessonRunning) biandiao = playerBiandiao;
  engine::Layer::onExit();
}
