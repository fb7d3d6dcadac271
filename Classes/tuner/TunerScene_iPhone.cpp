// The tuner page's life: listening from entry to exit, a reading per hop into the session, the
// choices (key, A4, a string picked), the reference sound, the column's drag, and leaving by the
// back button or the back key.
#include "tuner/TunerScene_iPhone.h"

#include <cmath>
#include <cstdio>

#include "app/AppShared.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "tuner/TunerSettings.h"
#include "zither/ZitherTuning.h"

namespace {

const char* const kTag = "tuner";
constexpr float kDragSlop = 12;  // design units a finger moves before a tap becomes a drag

}  // namespace

engine::Scene* TunerScene_iPhone::scene(std::function<engine::Scene*()> backTo) {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  if (TunerScene_iPhone* layer = create()) {
    layer->backTo_ = std::move(backTo);
    scene->addChild(layer);
  }
  return scene;
}

TunerScene_iPhone* TunerScene_iPhone::create() { return engine::createAndInit<TunerScene_iPhone>(); }

TunerScene_iPhone::~TunerScene_iPhone() = default;

bool TunerScene_iPhone::init() {
  if (!engine::Layer::init()) return false;
  session_.setKey(biandiao);
  session_.setA4(loadTunerA4());
  buildColumn();
  buildControls();
  buildMeter();
  drawReading();

  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) { onKeyReleased(code); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { dragging_ = false; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, column_);
  return true;
}

void TunerScene_iPhone::onEnter() {
  engine::Layer::onEnter();
  engine::log(kTag, "the tuner opens (key %d, A4 %d Hz)", session_.key(), session_.a4());
  listening_ = std::make_unique<TunerListening>(TunerMicrophone::current());
  scheduleUpdate();
}

void TunerScene_iPhone::onExit() {
  unscheduleUpdate();
  listening_.reset();  // closes the microphone
  engine::Layer::onExit();
}

void TunerScene_iPhone::update(float dt) {
  now_ += dt;
  if (listening_ != nullptr) {
    // The readings' own clock: the samples heard, so a frame that came late changes nothing.
    listening_->pump(now_, [this](const TrackedPitch& reading) { session_.hear(reading, now_); });
  }
  session_.update(now_);
  drawReading();
}

void TunerScene_iPhone::back() {
  if (leaving_) return;
  leaving_ = true;
  engine::log(kTag, "the tuner closes");
  if (backTo_) {
    engine::Director::getInstance()->replaceScene(backTo_());
    return;
  }
  engine::Director::getInstance()->popScene();
}

void TunerScene_iPhone::onKeyReleased(engine::KeyCode code) {
  if (code == engine::KeyCode::BACK) back();
}

void TunerScene_iPhone::changeKey(int step) {
  if (!session_.setKey(session_.key() + step)) return;
  rebuildRows();
  drawReading();
}

void TunerScene_iPhone::changeA4(int step) {
  if (!session_.setA4(session_.a4() + step)) return;
  storeTunerA4(session_.a4());
  rebuildRows();
  drawReading();
}

void TunerScene_iPhone::tapXian(int i) {
  if (!validXian(i)) return;
  session_.pickXian(session_.pickedXian() == i ? -1 : i);
  drawReading();
}

void TunerScene_iPhone::soundReference() {
  const int i = session_.pickedXian() >= 0 ? session_.pickedXian() : session_.heardXian();
  if (!validXian(i)) return;
  // The string's own sample, raised to the key and moved to the reference (samples sound at 440).
  const float factor = semitoneFactor(keyYinOf(session_.key(), i)) * static_cast<float>(session_.a4()) / 440.0f;
  engine::AudioEngine::getInstance()->playEffect(pluckFileName(sound, i), false, factor);
  engine::log(kTag, "reference: string %d at %.2f Hz", i, session_.xian(i).hz);
}

std::string TunerScene_iPhone::centsText() const {
  if (!session_.hasReading()) return "—";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f 音分", session_.cents());
  return text;
}

std::string TunerScene_iPhone::hzText() const {
  if (!session_.hasReading()) return "— Hz";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f Hz", session_.hz());
  return text;
}

std::string TunerScene_iPhone::heardText() const {
  const int i = session_.hasReading() ? session_.heardXian() : session_.pickedXian();
  if (!validXian(i)) return "—";
  char text[48];
  std::snprintf(text, sizeof text, "第%d弦 %s %.1f Hz", kXianCount - i, session_.xian(i).name.c_str(),
                session_.xian(i).hz);
  return text;
}

std::string TunerScene_iPhone::statusText() const {
  switch (hearing()) {
    case TunerHearing::Asking:
      return "正在请求使用麦克风…";
    case TunerHearing::Refused:
      return "未获得麦克风权限，无法调音";
    case TunerHearing::Missing:
      return "未找到麦克风，无法调音";
    case TunerHearing::Lost:
      return "麦克风已断开，重新连接后继续调音";
    case TunerHearing::Listening:
      break;
  }
  if (!session_.hasReading()) return "请拨响一根弦";
  return session_.inTune() ? "音准" : (session_.cents() < 0 ? "偏低" : "偏高");
}

float TunerScene_iPhone::needleX() const {
  const double cents = session_.hasReading() ? session_.cents() : 0;
  const double clamped = cents < -kMeterCents ? -kMeterCents : (cents > kMeterCents ? kMeterCents : cents);
  return meterX_ + static_cast<float>(clamped / kMeterCents) * kMeterWidth / 2;
}

// --- the column's touches: a drag scrolls it, a tap picks the row under the finger.

int TunerScene_iPhone::xianAt(const engine::Vec2& worldPoint) const {
  for (int i = 0; i < kXianCount; ++i) {
    engine::Node* row = rows_[static_cast<size_t>(i)];
    if (row != nullptr && row->getTouchArea().containsPoint(worldPoint)) return i;
  }
  return -1;
}

bool TunerScene_iPhone::onTouchBegan(engine::Touch* touch) {
  if (xianAt(touch->getLocation()) < 0) return false;
  dragging_ = false;
  dragStartY_ = lastDragY_ = touch->getLocation().y;
  return true;
}

void TunerScene_iPhone::onTouchMoved(engine::Touch* touch) {
  const float y = touch->getLocation().y;
  if (!dragging_ && std::fabs(y - dragStartY_) > kDragSlop) dragging_ = true;
  if (dragging_) scrollColumnBy(y - lastDragY_);
  lastDragY_ = y;
}

void TunerScene_iPhone::onTouchEnded(engine::Touch* touch) {
  if (!dragging_) tapXian(xianAt(touch->getLocation()));
  dragging_ = false;
}
