// Left-hand techniques on a ringing string, with techniques on: the bend (huayin) of a press and its
// return, and the vibrato (rouxian) of a pressing finger moved along the string.
#include "zither/ZitherScene_iPhone.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"

float ZitherScene_iPhone::pressedFactorOf(int i) const {
  const float taught = practicePressPitch(i);
  return taught > 0 ? taught : semitoneFactor(anyin_int[i]);
}

bool ZitherScene_iPhone::isXianRinging(int i) const {
  if (!validXian(i)) return false;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  return (pluckAudioID[i] != 0 && audio->isEffectPlaying(pluckAudioID[i])) ||
         (boardModel.xian(i).lunzhiOn && lunzhiAudioID[i] != 0);
}

// Both sounds of the string follow: its last pluck and, while it rolls, its tremolo loop.
void ZitherScene_iPhone::glideRingingXian(int i, float target, float seconds) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  recordTakeEvent(TakeEvent::Glide, i, 0, sampleMidiNote(i) + 12.0f * std::log2(target));
  if (pluckAudioID[i] != 0 && ringingPitch[i] != target) {
    audio->setEffectPitch(pluckAudioID[i], target, seconds);
    ringingPitch[i] = target;
  }
  if (boardModel.xian(i).lunzhiOn && lunzhiAudioID[i] != 0) audio->setEffectPitch(lunzhiAudioID[i], target, seconds);
}

void ZitherScene_iPhone::bendXian(int i, bool pressed) {
  if (!validXian(i) || !isSkill || !isXianRinging(i)) return;
  glideRingingXian(i, pressed ? pressedFactorOf(i) : semitoneFactor(yin_int[i]), kBendSeconds);
}

void ZitherScene_iPhone::vibratoXian(int i, float offset) {
  if (!validXian(i) || !isSkill || !boardModel.xian(i).pressed || !isXianRinging(i)) return;
  const float cents = std::max(-kVibratoCents, std::min(kVibratoCents, offset / kVibratoUnits * kVibratoCents));
  glideRingingXian(i, pressedFactorOf(i) * std::pow(2.0f, cents / 1200.0f), kVibratoSeconds);
}
