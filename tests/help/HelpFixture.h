// Fixture of the help tests: the instrument scene running on the generated resources, with the
// help scene pushed over it on a chosen page, and taps given in column coordinates.
#pragma once

#include "ZitherFixture.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "help/HelpScene_iPhone.h"

// The file name of a sprite's picture, "" for none.
inline std::string textureFileOf(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (sprite == nullptr || sprite->getTexture() == nullptr) return "";
  const std::string& path = sprite->getTexture()->getPath();
  return path.substr(path.find_last_of('/') + 1);
}

// The help layer of a scene made by HelpScene_iPhone::scene.
inline HelpScene_iPhone* helpOf(engine::Node* scene) {
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* help = dynamic_cast<HelpScene_iPhone*>(child)) return help;
  }
  return nullptr;
}

class HelpTest : public ZitherTest {
 protected:
  // Pushes a help scene over the instrument for `page` and lets it enter.
  void openHelp(int page) {
    nowpage = page;
    engine::Director::getInstance()->pushScene(HelpScene_iPhone::scene());
    harness->step();
    help = runningHelp();
    ASSERT_NE(help, nullptr);
  }
  HelpScene_iPhone* runningHelp() const { return helpOf(engine::Director::getInstance()->getRunningScene()); }

  // View point of column point (x, y below the top), unscrolled.
  static engine::Vec2 at(float x, float y) { return engine::Vec2(88 + x, y); }
  void tapAt(float x, float y) { harness->tap(88 + x, y); }
  // A one-finger vertical drag: down at y0, then moves of `step` view points (up is negative).
  void drag(float x, float y0, float step, int moves) {
    harness->touchesBegan({{1, engine::Vec2(x, y0)}});
    float y = y0;
    for (int i = 0; i < moves; ++i) {
      y += step;
      harness->touchesMoved({{1, engine::Vec2(x, y)}});
    }
    harness->touchesEnded({{1, engine::Vec2(x, y)}});
  }
  engine::MenuItem* rowItem(engine::Node* menu, int tag) const {
    return menu != nullptr ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
  }

  HelpScene_iPhone* help = nullptr;
};
