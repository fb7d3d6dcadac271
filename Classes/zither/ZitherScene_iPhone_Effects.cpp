// String animation and effects: the pluck entry point, the ten-swing vibration and its exact
// return to rest, tremolo vibration, damping, grey highlight, sparks, string reset and the burst.
#include "zither/ZitherScene_iPhone.h"

#include "engine/Actions.h"
#include "engine/ParticleSystem.h"

namespace {

const engine::Color3B kTouchedGrey(155, 155, 155);
const engine::Color3B kRestColour(255, 255, 255);

}  // namespace

engine::Node* ZitherScene_iPhone::rightPartOf(int i) const {
  engine::Node* board = getBoard();
  return board != nullptr ? board->getChildByTag(kRightPartTagBase + i) : nullptr;
}

void ZitherScene_iPhone::startXianActionWithIndex(int i) {
  if (!validXian(i)) return;
  startXianActionWithIndex(i, boardModel.xian(i).pressed);
}

void ZitherScene_iPhone::startXianActionWithIndex(int i, bool pressed) {
  if (!validXian(i) || !boardModel.xian(i).enabled) return;
  bendAction(rightPartOf(i));
  playSoundOfXian(i, pressed);
  if (isPractising()) finishedBiaoji(i, pressed);
  if (isTimedPractising()) judgeTimedPluck(i, pressed);
}

namespace {

// Vibration: ten up-and-down swings of 0.5 units, 0.048 s per half swing (0.96 s in all).
constexpr float kHalfSwingSeconds = 0.048f;
constexpr float kSwingAmplitude = 0.5f;
constexpr unsigned kPluckSwings = 10;

// One up-and-down swing about p: up 0.5, then down 0.5 below p.
engine::Sequence* swingAbout(const engine::Vec2& p) {
  return engine::Sequence::create(engine::MoveTo::create(kHalfSwingSeconds, p + engine::Vec2(0, kSwingAmplitude)),
                                  engine::MoveTo::create(kHalfSwingSeconds, p + engine::Vec2(0, -kSwingAmplitude)));
}

}  // namespace

void ZitherScene_iPhone::bendAction(engine::Node* node) {
  if (node == nullptr) return;
  node->stopAllActions();
  engine::Action* vibration =
      engine::Sequence::create(engine::Repeat::create(swingAbout(node->getPosition()), kPluckSwings),
                               engine::CallFuncN::create([this](engine::Node* target) { finishedActiong(target); }));
  vibration->setTag(kVibrationActionTag);
  node->runAction(vibration);
}

void ZitherScene_iPhone::finishedActiong(engine::Node* node) {
  if (node == nullptr) return;
  const int i = node->getTag() - kRightPartTagBase;
  if (!validXian(i)) return;
  node->stopActionByTag(kVibrationActionTag);
  node->setPositionY(currentFrame().restYOf(i));
}

void ZitherScene_iPhone::startXianLunActionWithIndex(int i) {
  if (!validXian(i)) return;
  if (engine::Node* node = rightPartOf(i)) {
    node->stopAllActions();
    engine::Action* vibration = engine::RepeatForever::create(swingAbout(node->getPosition()));
    vibration->setTag(kVibrationActionTag);
    node->runAction(vibration);
  }
  boardModel.setBending(i, false);
}

void ZitherScene_iPhone::stopXianActiongWithIndex(int i) {
  if (!validXian(i) || !(boardModel.xian(i).bending || boardModel.xian(i).lunzhiOn)) return;
  if (boardModel.xian(i).bending)
    recordTakeEvent(TakeEvent::Damp, i);  // a soft-plucked string damped by its resting finger
  stopLunZhiWithIndex(i);
  stopBendingWithIndex(i);
}

void ZitherScene_iPhone::stopBendingWithIndex(int i) {
  if (!validXian(i)) return;
  stopBendingWithXian(rightPartOf(i));
}

void ZitherScene_iPhone::stopBendingWithXian(engine::Node* node) {
  if (node == nullptr) return;
  const int i = node->getTag() - kRightPartTagBase;
  if (validXian(i)) boardModel.setBending(i, false);
  finishedActiong(node);
}

void ZitherScene_iPhone::setXianWithTag(int tag, bool grey) {
  const bool leftPart = tag >= kLeftPartTagBase && tag < kLeftPartTagBase + kXianCount;
  const bool rightPart = tag >= kRightPartTagBase && tag < kRightPartTagBase + kXianCount;
  if (!leftPart && !rightPart) return;
  engine::Node* board = getBoard();
  if (engine::Node* part = board != nullptr ? board->getChildByTag(tag) : nullptr) {
    part->setColor(grey ? kTouchedGrey : kRestColour);
  }
}

void ZitherScene_iPhone::setSparkWithIndex(int i, bool visible, float x) {
  if (!validXian(i)) return;
  engine::Node* board = getBoard();
  engine::Node* spark = board != nullptr ? board->getChildByTag(kSparkTagBase + i) : nullptr;
  if (spark == nullptr) return;
  spark->setVisible(visible);
  if (visible) spark->setPositionX(x);
}

void ZitherScene_iPhone::chushihuaXian() {
  for (int i = 0; i < kXianCount; ++i) {
    boardModel.setPressed(i, false, semitoneFactor(yin_int[i]));
    setXianWithTag(kLeftPartTagBase + i, false);
    setXianWithTag(kRightPartTagBase + i, false);
    setSparkWithIndex(i, false, 0);
  }
}

void ZitherScene_iPhone::resetTips() { chushihuaXian(); }

void ZitherScene_iPhone::texiaoAction(const engine::Vec2& p) {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  engine::ParticleSystem* burst = engine::ParticleSystem::create("explode_ipad.plist");
  if (burst == nullptr) return;
  burst->setPositionType(engine::ParticleSystem::PositionType::Free);
  burst->setAutoRemoveOnFinish(true);
  board->addChild(burst, kBurstZ, kBurstTag);
  burst->setPosition(p);
}
