// The opening animation's pictures and timings, in landscape and portrait layouts, and the
// hand-over to the instrument scene after 3.0 s, or at once when the player taps.
#include "help/CoolLoadingLayer_iPhone.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Sprite.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

}  // namespace

engine::Scene* CoolLoadingLayer_iPhone::createScene() {
  engine::Scene* scene = engine::Scene::create();
  if (CoolLoadingLayer_iPhone* layer = create()) scene->addChild(layer);
  return scene;
}

CoolLoadingLayer_iPhone* CoolLoadingLayer_iPhone::create() { return engine::createAndInit<CoolLoadingLayer_iPhone>(); }

float CoolLoadingLayer_iPhone::landscapeFactor() const {
  // By the width as on a 568-point-wide phone, but no more than the height allows: a window wider
  // than the design's shape keeps the pictures their height.
  const engine::Size win = windowSize();
  const float width = std::min(win.width, win.height * 568 / 320);
  return width <= 568 ? 1.0f : width / 568;
}

engine::Vec2 CoolLoadingLayer_iPhone::place(float x, float y) const {
  const engine::Size win = windowSize();
  if (portrait) return {x, win.height - y};
  const float ox = (win.width - 960) / 2;
  return {ox + x, win.height - y * landscapeFactor()};
}

bool CoolLoadingLayer_iPhone::init() {
  if (!engine::Layer::init()) return false;
  const engine::Size win = windowSize();
  portrait = win.width < win.height;
  const float pictureScale = portrait ? 1.0f : landscapeFactor() * 0.5f;

  // Adds a picture, transparent at first, with z-order and tag `number`; null when it is missing.
  auto addPicture = [this, pictureScale](const char* file, int number, const engine::Vec2& at) -> engine::Sprite* {
    engine::Sprite* picture = engine::Sprite::create(file);
    if (picture == nullptr) return nullptr;
    picture->setScale(pictureScale);
    picture->setPosition(at);
    picture->setOpacity(0);
    addChild(picture, number, number);
    return picture;
  };
  using engine::DelayTime;
  using engine::FadeIn;
  using engine::FadeOut;
  using engine::Sequence;

  const engine::Vec2 centre(win.width / 2, win.height / 2);
  if (auto* bg = addPicture(portrait ? "sbg_iphone-hd.png" : "hbg_iphone-hd.png", 1, centre)) {
    bg->runAction(FadeIn::create(2.38f));
  }
  if (auto* wxp = addPicture("wxp_iphone-hd.png", 2, portrait ? place(320, 247) : place(480, 183))) {
    wxp->runAction(Sequence::create(DelayTime::create(0.16f), FadeIn::create(0.21f)));
  }
  if (auto* txt = addPicture("txt_iphone-hd.png", 3, portrait ? place(320, 284) : place(480, 220))) {
    txt->runAction(Sequence::create(DelayTime::create(0.52f), FadeIn::create(1.52f)));
  }
  const engine::Vec2 logoAt = portrait ? place(320, 170) : place(480, 102);
  if (auto* logo1 = addPicture("logo1_iphone-hd.png", 5, logoAt)) {
    logo1->runAction(Sequence::create(DelayTime::create(1.51f), FadeIn::create(0.49f)));
  }
  if (auto* logo2 = addPicture("logo2_iphone-hd.png", 4, logoAt)) {
    logo2->runAction(Sequence::create(DelayTime::create(0.52f), FadeIn::create(1.03f), FadeOut::create(0.5f)));
  }
  if (auto* note = addPicture("yinfu_iphone-hd.png", 6, portrait ? place(112, 241) : place(272, 177))) {
    const engine::Vec2 firstStop = portrait ? place(204, 275) : place(360, 212);
    const engine::Vec2 lastStop = portrait ? place(456, 275) : place(626, 212);
    auto* flight = Sequence::create(
        engine::MoveTo::create(0.25f, firstStop),
        engine::Spawn::create(engine::MoveTo::create(0.79f, lastStop), engine::ScaleTo::create(0.79f, 2.0f)),
        FadeOut::create(0.12f));
    note->runAction(Sequence::create(DelayTime::create(0.58f), FadeIn::create(0.42f),
                                     engine::Spawn::create(engine::RotateBy::create(1.16f, -1170), flight)));
  }

  engine::AudioEngine::getInstance()->playEffect("loading.mp3", false, 1.0f, 0.0f, 1.0f);
  runAction(Sequence::create(DelayTime::create(kHandOverSeconds), engine::CallFunc::create([this] { end(this); })));
  // A tap (a finger lifted anywhere) skips the rest of the opening.
  engine::EventListenerTouchOneByOne* taps = engine::EventListenerTouchOneByOne::create();
  taps->setSwallowTouches(true);
  taps->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  taps->onTouchEnded = [this](engine::Touch*, engine::Event*) { end(this); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(taps, this);
  return true;
}

void CoolLoadingLayer_iPhone::end(engine::Ref* /*sender*/) {
  if (ended) return;  // a tap and the timer, or two taps: one hand-over
  ended = true;
  engine::AudioEngine::getInstance()->stopAllEffects();
  engine::Director::getInstance()->replaceScene(ZitherScene_iPhone::createScene());
}
