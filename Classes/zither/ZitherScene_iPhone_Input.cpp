// Input wiring of the instrument scene: one multi-touch listener on the layer (cancels included), one
// keyboard listener and one mouse-wheel listener. The handlers are in ZitherScene_iPhone_Gestures.cpp,
// _Keys.cpp, _Menus.cpp and _Scrolling.cpp.
#include "zither/ZitherScene_iPhone.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

void ZitherScene_iPhone::registerInput() {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  engine::EventListenerTouchAllAtOnce* touches = engine::EventListenerTouchAllAtOnce::create();
  touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
  touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
  touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
  touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesCancelled(t, e);
  };
  dispatcher->addEventListenerWithSceneGraphPriority(touches, this);

  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::KeyCode code, engine::Event* e) { onKeyPressed(code, e); };
  keys->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

  engine::EventListenerMouse* wheel = engine::EventListenerMouse::create();
  wheel->onMouseScroll = [this](engine::EventMouseScroll* e) { scrollFromWheel(e->getScrollY()); };
  dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);
}
