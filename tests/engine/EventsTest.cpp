// Touch and key dispatch: swallowing claims, menus taking their touches, disabled items,
// multi-touch with previous positions, fixed priorities, toggles and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

class EventsTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
  Scene* scene = nullptr;
  EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
  std::vector<std::string> seen;

  void SetUp() override {
    testpictures::writePng(harness.writablePath() + "button.png", 100, 50);
    FileUtils::getInstance()->setSearchPaths({harness.writablePath()});
    scene = Scene::create();
    harness.runScene(scene);
  }
  // All-at-once listener on the scene that records every touch id it is given.
  void listenAllAtOnce() {
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
      for (Touch* t : touches) seen.push_back("all:" + std::to_string(t->getID()));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, scene);
  }
  // One-by-one listener on `node` claiming touches with x < claimBelowX.
  EventListenerTouchOneByOne* listenOneByOne(Node* node, const std::string& name, float claimBelowX, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claimBelowX](Touch* t, Event*) {
      seen.push_back(name + ":" + std::to_string(t->getID()));
      return t->getLocationInView().x < claimBelowX;
    };
    l->onTouchEnded = [this, name](Touch* t, Event*) { seen.push_back(name + " ended:" + std::to_string(t->getID())); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
};

TEST_F(EventsTest, ASwallowedClaimKeepsTheTouchFromLowerListeners) {
  Node* top = Node::create();
  scene->addChild(top, 1);
  listenOneByOne(top, "top", 500, true);
  listenOneByOne(scene, "scene", 2000, false);
  listenAllAtOnce();
  harness.touchesBegan({{1, Vec2(100, 100)}, {2, Vec2(900, 100)}});
  harness.touchesEnded({{1, Vec2(100, 100)}, {2, Vec2(900, 100)}});
  // Touch 1: claimed and swallowed by top. Touch 2: top declines, the scene claims without swallowing.
  EXPECT_EQ(seen, (std::vector<std::string>{"top:1", "top:2", "scene:2", "all:2", "top ended:1", "scene ended:2"}));
}

TEST_F(EventsTest, MenuItemTakesItsTouchAndADisabledItemIgnoresIt) {
  int activated = 0;
  Ref* sender = nullptr;
  auto* item = MenuItemImage::create("button.png", "button.png", [&](Ref* s) {
    ++activated;
    sender = s;
  });
  ASSERT_NE(item, nullptr);
  item->setPosition(200, 100);  // covers x 150..250, y 75..125 (bottom-left origin)
  Menu* menu = Menu::create(item, nullptr);
  menu->setPosition(0, 0);
  scene->addChild(menu, 5);
  listenAllAtOnce();

  const float viewY = 640 - 100;
  harness.touchesBegan({{3, Vec2(200, viewY)}});
  EXPECT_TRUE(item->isSelected());
  harness.touchesEnded({{3, Vec2(200, viewY)}});
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(sender, item);
  EXPECT_FALSE(item->isSelected());
  EXPECT_TRUE(seen.empty()) << "the menu swallowed the touch";

  // Sliding off before the lift does not activate.
  harness.touchesBegan({{4, Vec2(200, viewY)}});
  harness.touchesMoved({{4, Vec2(600, viewY)}});
  EXPECT_FALSE(item->isSelected());
  harness.touchesEnded({{4, Vec2(600, viewY)}});
  EXPECT_EQ(activated, 1);

  item->setEnabled(false);
  harness.tap(200, viewY, 5);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"all:5"}));
}

TEST_F(EventsTest, ToggleCyclesItsSubItemsAndCallsBackWithItself) {
  std::vector<unsigned> indexes;
  MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
      [&](Ref* sender) { indexes.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
      MenuItemImage::create("button.png", ""), MenuItemImage::create("button.png", ""), nullptr);
  toggle->setPosition(500, 320);
  Menu* menu = Menu::create(toggle, nullptr);
  menu->setPosition(0, 0);
  scene->addChild(menu);
  EXPECT_EQ(toggle->getContentSize(), Size(100, 50));
  harness.tap(500, 320);
  harness.tap(500, 320);
  harness.tap(520, 330);
  EXPECT_EQ(indexes, (std::vector<unsigned>{1, 0, 1}));
  toggle->setSelectedIndex(5);
  EXPECT_TRUE(harness.logContains("toggle index 5 ignored"));
  EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(EventsTest, MultiTouchKeepsIdsAndPreviousPositions) {
  std::vector<std::string> moves;
  auto* l = EventListenerTouchAllAtOnce::create();
  l->onTouchesMoved = [&](const std::vector<Touch*>& touches, Event*) {
    for (Touch* t : touches) {
      const Vec2 now = t->getLocationInView(), before = t->getPreviousLocationInView();
      moves.push_back(std::to_string(t->getID()) + ":" + std::to_string(int(before.x)) + "," +
                      std::to_string(int(before.y)) + "->" + std::to_string(int(now.x)) + "," +
                      std::to_string(int(now.y)) + " y-up " + std::to_string(int(t->getLocation().y)));
    }
  };
  dispatcher->addEventListenerWithFixedPriority(l, 1);
  harness.touchesBegan({{7, Vec2(10, 20)}, {9, Vec2(30, 40)}});
  harness.touchesMoved({{9, Vec2(35, 45)}});
  harness.touchesMoved({{7, Vec2(12, 22)}, {9, Vec2(36, 46)}});
  harness.touchesEnded({{7, Vec2(12, 22)}, {9, Vec2(36, 46)}});
  harness.touchesMoved({{7, Vec2(0, 0)}});  // no longer down
  EXPECT_EQ(moves, (std::vector<std::string>{"9:30,40->35,45 y-up 595", "7:10,20->12,22 y-up 618",
                                             "9:35,45->36,46 y-up 594"}));
  EXPECT_TRUE(harness.logContains("touch 7 moved but it is not down"));
  EXPECT_EQ(dispatcher->activeTouchCount(), 0u);
}

TEST_F(EventsTest, FixedPrioritiesSurroundTheSceneGraph) {
  Node* node = Node::create();
  scene->addChild(node);
  auto fixed = [this](const std::string& name, int priority) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, name](Touch*, Event*) {
      seen.push_back(name);
      return false;
    };
    dispatcher->addEventListenerWithFixedPriority(l, priority);
  };
  fixed("high", 10);
  fixed("low", -5);
  listenOneByOne(node, "graph", -1, false);
  fixed("lowest", -20);
  harness.tap(1, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"lowest", "low", "graph:0", "high"}));
}

TEST_F(EventsTest, BackKeyIsCodeSixAndReachesKeyboardListenersOfRunningNodes) {
  EXPECT_EQ(static_cast<int>(KeyCode::BACK), 6);
  std::vector<int> released;
  Node* covered = Node::create();  // never in the running scene
  covered->retain();
  for (Node* owner : {static_cast<Node*>(scene), covered}) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&released](KeyCode code, Event*) { released.push_back(static_cast<int>(code)); };
    dispatcher->addEventListenerWithSceneGraphPriority(k, owner);
  }
  harness.keyReleased(6);
  harness.keyReleased(KeyCode::ENTER);
  EXPECT_EQ(released, (std::vector<int>{6, static_cast<int>(KeyCode::ENTER)}));
  covered->release();
}

}  // namespace
