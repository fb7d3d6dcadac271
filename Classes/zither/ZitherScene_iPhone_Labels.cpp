// Scale labels of the instrument: the 42 label names of the current key, the short flash of a
// pluck's label at the string's bridge, and the label held for the length of a tremolo.
#include "zither/ZitherScene_iPhone.h"

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

constexpr uint8_t kLabelStartOpacity = 150;
constexpr uint8_t kLabelFullOpacity = 255;
constexpr uint8_t kLabelEndOpacity = 120;

}  // namespace

const std::string& ZitherScene_iPhone::yinjie(int k) const {
  static const std::string none;
  return k >= 0 && k < kSoundFileCount ? yinjieArray[k] : none;
}

void ZitherScene_iPhone::yinjieWithSound() {
  isBianD = false;
  if (biandiao < 1 || biandiao > kKeyCount) return;
  for (int k = 0; k < kSoundFileCount; ++k) yinjieArray[k] = yinjieNameFor(biandiao, k);
}

namespace {

// The label picture of entry k placed at its string's bridge, or null when k is outside 0..41,
// the name is empty or the picture is missing (the engine logs the name).
engine::Sprite* createLabel(const ZitherFrame& frame, const std::string& name, int k) {
  if (k < 0 || k >= kSoundFileCount || name.empty()) return nullptr;
  const int s = k < kXianCount ? k : k - kXianCount;
  engine::Sprite* label = engine::Sprite::create(name);
  if (label == nullptr) return nullptr;
  label->setPosition(frame.bridgeXOf(s), frame.restYOf(s));
  label->setOpacity(kLabelStartOpacity);
  return label;
}

}  // namespace

void ZitherScene_iPhone::yinjieAction(int k) {
  if (k < 0 || k >= kSoundFileCount) return;
  const std::string& name = yinjieArray[k];
  engine::log("zither", "yinjieArray[%d] = %s", k, name.c_str());
  engine::Node* board = getBoard();
  engine::Sprite* label = board != nullptr ? createLabel(currentFrame(), name, k) : nullptr;
  if (label == nullptr) return;
  board->addChild(label, kLabelZ);
  label->runAction(
      engine::Sequence::create(engine::FadeTo::create(0.2f, kLabelFullOpacity), engine::DelayTime::create(0.2f),
                               engine::FadeTo::create(0.1f, kLabelEndOpacity),
                               engine::CallFuncN::create([this](engine::Node* node) { removeSprite(node); })));
}

void ZitherScene_iPhone::yinjieLunAction(int k) {
  if (k < 0 || k >= kSoundFileCount) return;
  engine::Node* board = getBoard();
  engine::Sprite* label = board != nullptr ? createLabel(currentFrame(), yinjieArray[k], k) : nullptr;
  if (label == nullptr) return;
  const int s = k < kXianCount ? k : k - kXianCount;
  board->addChild(label, kLabelZ, kTremoloLabelTagBase + s);
  label->runAction(engine::FadeTo::create(0.2f, kLabelFullOpacity));
}

void ZitherScene_iPhone::stopYinjieLun(int i) {
  if (!validXian(i)) return;
  engine::Node* board = getBoard();
  engine::Node* label = board != nullptr ? board->getChildByTag(kTremoloLabelTagBase + i) : nullptr;
  if (label == nullptr) return;
  // A fading label no longer stands for the string's tremolo: a tremolo restarted during the fade
  // gets its own label, which the next stop must find.
  label->setTag(engine::Node::INVALID_TAG);
  label->runAction(
      engine::Sequence::create(engine::FadeTo::create(0.1f, kLabelEndOpacity),
                               engine::CallFuncN::create([this](engine::Node* node) { removeSprite(node); })));
}
