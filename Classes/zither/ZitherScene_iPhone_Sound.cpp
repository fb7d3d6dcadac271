// The instrument's sound bank and playback: key tables into the shared per-string semitones,
// sample names by timbre, plucks (normal, and the harmonic under a resting finger) and looping
// tremolos, one loop per string, and the stop of every tremolo with the reset of all strings.
#include "zither/ZitherScene_iPhone.h"

#include "engine/AudioEngine.h"

void ZitherScene_iPhone::changeSoundXishu() {
  for (int i = 0; i < kXianCount; ++i) {
    yin_int[i] = keyYinOf(biandiao, i);
    anyin_int[i] = keyAnyinOf(biandiao, i);
  }
}

void ZitherScene_iPhone::changeSound() {
  for (int i = 0; i < kXianCount; ++i) {
    soundFiles[i] = pluckFileName(sound, i);
    harmonicFiles[i] = harmonicFileName(sound, i);
  }
  havechange = false;
}

void ZitherScene_iPhone::loadAudio(engine::Ref* /*sender*/) {
  changeSound();
  for (int i = 0; i < kXianCount; ++i) soundFiles[kXianCount + i] = tremoloFileName(i);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  for (const std::string& file : soundFiles) audio->preloadEffect(file);
  for (const std::string& file : harmonicFiles) audio->preloadEffect(file);
}

void ZitherScene_iPhone::initArray() {
  for (int i = 0; i < kXianCount; ++i) boardModel.setAnyinPitch(i, semitoneFactor(yin_int[i]));
  if (songNotes == nullptr) {
    songNotes = RefArray::create();
    songNotes->retain();
  } else {
    songNotes->clear();
  }
  if (biaojiArray != nullptr) biaojiArray->release();
  biaojiArray = RefArray::create();
  biaojiArray->retain();
}

void ZitherScene_iPhone::playSoundOfXian(int i) {
  if (!validXian(i)) return;
  playSoundOfXian(i, boardModel.xian(i).pressed);
}

void ZitherScene_iPhone::playSoundOfXian(int i, bool pressed) {
  if (!validXian(i)) return;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  float factor = 1.0f;
  if (!boardModel.xian(i).xuanxianOn) {
    // A press made by the teaching demonstration stores its own factor in anyinPitch beforehand.
    const bool demonstrationPress = isDemonstrating() && boardModel.xian(i).pressed;
    if (pressed) {
      factor = demonstrationPress ? boardModel.xian(i).anyinPitch : pressedFactorOf(i);
      yinjieAction(i + kXianCount);
    } else {
      factor = semitoneFactor(yin_int[i]);
      yinjieAction(i);
    }
    if (pressed == boardModel.xian(i).pressed) boardModel.setAnyinPitch(i, factor);
    pluckAudioID[i] = audio->playEffect(soundFiles[i], false, factor, 0.0f, 1.0f);
  } else {
    // Soft pluck under a resting finger: the harmonic an octave up, centred, at the soft gain. It is
    // the open string's (the press does not apply), in the current key.
    boardModel.setBending(i, true);
    factor = semitoneFactor(yin_int[i]);
    pluckAudioID[i] = audio->playEffect(harmonicFiles[i], false, factor, 0.0f, 0.5f);
    yinjieAction(i);
  }
  ringingPitch[i] = factor;
  recordPluck(i,
              boardModel.xian(i).xuanxianOn ? 2.0f * factor : factor);  // the score notes the octave a harmonic sounds
}

void ZitherScene_iPhone::lunzhiWithIndex(int i) {
  if (!validXian(i) || !boardModel.xian(i).enabled || boardModel.xian(i).lunzhiOn) return;
  playLunzhi(i);
}

void ZitherScene_iPhone::playLunzhi(int i) {
  if (boardModel.xian(i).pressed) {
    boardModel.setAnyinPitch(i, semitoneFactor(anyin_int[i]));
    yinjieLunAction(i + kXianCount);
  } else {
    boardModel.setAnyinPitch(i, semitoneFactor(yin_int[i]));
    yinjieLunAction(i);
  }
  lunzhiAudioID[i] = engine::AudioEngine::getInstance()->playEffect(soundFiles[kXianCount + i], true,
                                                                    boardModel.xian(i).anyinPitch, 0.0f, 1.0f);
  boardModel.setLunzhiOn(i, true);
  startXianLunActionWithIndex(i);
  recordLunzhiStart(i, boardModel.xian(i).anyinPitch);
}

void ZitherScene_iPhone::stopLunZhiWithIndex(int i) {
  if (!validXian(i) || !boardModel.xian(i).lunzhiOn) return;
  endLunzhi(i);
}

void ZitherScene_iPhone::endLunzhi(int i) {
  engine::AudioEngine::getInstance()->stopEffect(lunzhiAudioID[i], kLunzhiRingOutSeconds);
  boardModel.setLunzhiOn(i, false);
  lunzhiAudioID[i] = 0;
  if (engine::Node* board = getBoard()) finishedActiong(board->getChildByTag(kRightPartTagBase + i));
  recordLunzhiEnd(i);
}

void ZitherScene_iPhone::clearPlay() {
  for (int i = 0; i < kXianCount; ++i) {
    if (!boardModel.xian(i).touched || boardModel.xian(i).lunzhiOn) {
      stopLunZhiWithIndex(i);
      boardModel.setLunzhiOn(i, false);
      stopYinjieLun(i);
    }
  }
  resetTips();
}
