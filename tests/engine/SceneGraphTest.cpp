// Node tree: draw and touch order by z then insertion, tags, refused children, cleanup on removal,
// nodes that remove themselves or their parent from callbacks, opacity cascade, coordinates.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// A full-screen node that records when it is drawn.
class Recorder : public Node {
 public:
  static Recorder* create(std::string name, std::vector<std::string>* drawn) {
    auto* r = new Recorder();
    r->name_ = std::move(name);
    r->drawn_ = drawn;
    r->setContentSize(Size(1136, 640));
    r->autorelease();
    return r;
  }
  void draw(RenderBackend*, const AffineTransform&, uint8_t) override { drawn_->push_back(name_); }

 private:
  std::vector<std::string>* drawn_ = nullptr;
};

class SceneGraphTest : public SceneFixture {
 protected:
  // A listener on `node` that records the touch and does not claim it.
  void listen(Node* node, std::vector<std::string>* order) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [node, order](Touch*, Event*) {
      order->push_back(node->getName());
      return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
  }
};

TEST_F(SceneGraphTest, ChildrenDrawAndReceiveTouchesInZOrderThenInsertionOrder) {
  std::vector<std::string> drawn, touched;
  Recorder* parent = Recorder::create("parent", &drawn);
  scene->addChild(parent);
  struct Child {
    const char* name;
    int z;
  } children[] = {{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}, {"e", -1}};
  for (const Child& c : children) {
    Recorder* r = Recorder::create(c.name, &drawn);
    r->setName(c.name);
    parent->addChild(r, c.z);
    listen(r, &touched);
  }
  harness.step(kFrame);
  EXPECT_EQ(drawn, (std::vector<std::string>{"b", "e", "parent", "d", "a", "c"}));
  harness.tap(500, 300);
  EXPECT_EQ(touched, (std::vector<std::string>{"c", "a", "d", "e", "b"}));

  // Reordering moves a child behind the others of its new z.
  parent->getChildByName("a")->setLocalZOrder(-1);
  drawn.clear();
  harness.step(kFrame);
  EXPECT_EQ(drawn, (std::vector<std::string>{"b", "e", "a", "parent", "d", "c"}));
}

// Listeners on nested nodes: the order follows the branches where they part (a child behind its
// parent included); a hidden branch takes no new touch but keeps the moves and the end of one it holds.
TEST_F(SceneGraphTest, NestedListenersInDrawOrderAndAHiddenBranchKeepsOnlyWhatItHolds) {
  std::vector<std::string> touched;
  auto named = [](const char* name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
  };
  Node* left = named("left");
  Node* leftChild = named("leftChild");
  Node* right = named("right");
  Node* rightChild = named("rightChild");
  scene->addChild(left, 0);
  left->addChild(leftChild, 0);
  scene->addChild(right, 1);
  right->addChild(rightChild, -1);  // drawn before its parent, after the left branch
  for (Node* n : {left, leftChild, right, rightChild}) listen(n, &touched);
  std::vector<std::string> held;
  auto* holder = EventListenerTouchOneByOne::create();
  holder->onTouchBegan = [&held](Touch*, Event*) { return held.push_back("began"), true; };
  holder->onTouchMoved = [&held](Touch*, Event*) { held.push_back("moved"); };
  holder->onTouchEnded = [&held](Touch*, Event*) { held.push_back("ended"); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(holder, leftChild);

  harness.touchesBegan({{1, Vec2(500, 300)}});
  EXPECT_EQ(touched, (std::vector<std::string>{"right", "rightChild", "leftChild", "left"}));
  left->setVisible(false);
  touched.clear();
  harness.tap(400, 300, 2);
  EXPECT_EQ(touched, (std::vector<std::string>{"right", "rightChild"}));
  harness.touchesMoved({{1, Vec2(510, 300)}});
  harness.touchesEnded({{1, Vec2(510, 300)}});
  EXPECT_EQ(held, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(SceneGraphTest, TagsNullChildrenAndChildrenWithAParent) {
  Node* first = Node::create();
  Node* second = Node::create();
  scene->addChild(first, 0, 42);
  scene->addChild(second, 0, 42);
  EXPECT_EQ(scene->getChildByTag(42), first);
  EXPECT_EQ(scene->getChildByTag(43), nullptr);

  scene->addChild(nullptr);
  scene->addChild(nullptr, 3, 4);
  Node* other = Node::create();
  other->addChild(first);  // already a child of the scene
  EXPECT_EQ(harness.logCount("addChild refused"), 3u);
  EXPECT_EQ(first->getParent(), scene);
  EXPECT_EQ(scene->getChildrenCount(), 2u);

  scene->removeChildByTag(42);
  EXPECT_EQ(scene->getChildByTag(42), second);
}

TEST_F(SceneGraphTest, TagLookUpFollowsRetaggingAndReordering) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  scene->addChild(a, 1, 5);
  scene->addChild(b, 2, 6);
  scene->addChild(c, 0, 7);
  b->setTag(5);  // retagged while a child; a (z 1) still comes first
  EXPECT_EQ(scene->getChildByTag(5), a);
  EXPECT_EQ(scene->getChildByTag(6), nullptr);
  a->setLocalZOrder(3);  // now b (z 2) comes first in draw order
  EXPECT_EQ(scene->getChildByTag(5), b);
  c->setTag(5);
  EXPECT_EQ(scene->getChildByTag(5), c);
  scene->removeChild(c);
  c->setTag(8);  // a node without a parent keeps its own tag only
  EXPECT_EQ(c->getTag(), 8);
  EXPECT_EQ(scene->getChildByTag(5), b);
  EXPECT_EQ(scene->getChildByTag(7), nullptr);
}

// Many children coming, going, retagged and reordered, as a board's strings, labels and marks are:
// every look-up finds what a plain scan of the children in draw order finds.
TEST_F(SceneGraphTest, TagLookUpsAgreeWithAScanThroughManyChangesOfChildren) {
  std::mt19937 random(7);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto tagOf = [&] { return pick(3) == 0 ? 2001 + pick(21) : 101 + pick(150); };
  std::vector<Node*> kept;
  for (int step = 0; step < 3000; ++step) {
    switch (pick(5)) {
      case 0:
      case 1: {
        Node* child = Node::create();
        scene->addChild(child, pick(5), tagOf());
        kept.push_back(child);
        break;
      }
      case 2:
        if (!kept.empty()) {
          const size_t k = static_cast<size_t>(pick(static_cast<int>(kept.size())));
          scene->removeChild(kept[k]);
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
        }
        break;
      case 3:
        if (!kept.empty()) kept[static_cast<size_t>(pick(static_cast<int>(kept.size())))]->setTag(tagOf());
        break;
      default:
        if (!kept.empty()) kept[static_cast<size_t>(pick(static_cast<int>(kept.size())))]->setLocalZOrder(pick(5));
        break;
    }
    const int tag = tagOf();
    Node* scanned = nullptr;
    for (Node* child : scene->getChildren()) {
      if (child->getTag() == tag) {
        scanned = child;
        break;
      }
    }
    ASSERT_EQ(scene->getChildByTag(tag), scanned) << "step " << step << ", tag " << tag;
  }
}

TEST_F(SceneGraphTest, RemovingWithCleanupStopsActionsAndCallbacksOfTheWholeSubtree) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene->addChild(parent);
  int ticks = 0;
  child->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
  child->schedule([&](float) { ++ticks; }, "tick");
  parent->runAction(MoveBy::create(5, Vec2(5, 0)));
  harness.step(kFrame, 2);
  ASSERT_EQ(ticks, 2);
  child->retain();
  parent->retain();
  scene->removeChild(parent, true);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(child->isScheduled("tick"));
  EXPECT_FALSE(child->isRunning());
  harness.step(kFrame, 2);
  EXPECT_EQ(ticks, 2);
  parent->release();
  child->release();
}

TEST_F(SceneGraphTest, ANodeRemovingItselfOrItsParentMidActionIsSafe) {
  Node* parent = Node::create();
  Node* spark = Node::create();
  Node* doomed = Node::create();
  Node* child = Node::create();
  scene->addChild(parent);
  parent->addChild(spark);
  scene->addChild(doomed);
  doomed->addChild(child);
  bool after = false;
  spark->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(5, 0)), RemoveSelf::create(),
                                    CallFunc::create([&] { after = true; })));
  child->runAction(Sequence::create(DelayTime::create(0.05f), CallFuncN::create([](Node* n) {
                                      n->getParent()->removeFromParentAndCleanup(true);  // frees the parent
                                      n->setPosition(1, 1);                              // node itself still alive
                                    })));
  harness.step(kFrame, 10);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_TRUE(after) << "the sequence finishes its step";
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneGraphTest, AListenerThatRemovesItsOwnNodeMidDispatchIsSafe) {
  std::vector<std::string> order;
  Node* top = Node::create();
  top->setName("top");
  Node* below = Node::create();
  below->setName("below");
  scene->addChild(below, 0);
  scene->addChild(top, 1);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [top, &order](Touch*, Event*) {
    order.push_back("top");
    top->removeFromParentAndCleanup(true);
    top->setName("gone");  // still alive until the dispatch ends
    return false;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, top);
  listen(below, &order);
  harness.tap(10, 10);
  harness.step(kFrame);
  harness.tap(10, 10);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "below", "below"}));
  EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 1u);
}

TEST_F(SceneGraphTest, CascadingParentsMultiplyOpacityDown) {
  struct Case {
    bool cascade;
    uint8_t parentOpacity, childOpacity, expected;
  } cases[] = {{true, 128, 128, 64}, {true, 255, 77, 77}, {true, 0, 255, 0}, {false, 128, 128, 128}};
  for (const Case& c : cases) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(c.cascade);
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(c.parentOpacity);
    child->setOpacity(c.childOpacity);
    EXPECT_EQ(child->getDisplayedOpacity(), c.expected);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), c.expected);
  }
  EXPECT_TRUE(Sprite::create()->isCascadeOpacityEnabled());
  EXPECT_FALSE(Layer::create()->isCascadeOpacityEnabled());
}

TEST_F(SceneGraphTest, CoordinatesFollowAnchorScaleRotationAndParents) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2);
  Node* child = Node::create();
  child->setContentSize(Size(40, 20));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(10, 10);
  parent->addChild(child);
  scene->addChild(parent);
  // Child's centre is at parent (10, 10) -> world (120, 70); its corner (0, 0) at world (80, 50).
  const Vec2 corner = child->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(corner.x, 80, 1e-4);
  EXPECT_NEAR(corner.y, 50, 1e-4);
  const Vec2 local = child->convertToNodeSpace(Vec2(120, 70));
  EXPECT_NEAR(local.x, 20, 1e-4);
  EXPECT_NEAR(local.y, 10, 1e-4);
  const Rect box = child->getBoundingBox();
  EXPECT_NEAR(box.origin.x, -10, 1e-4);
  EXPECT_NEAR(box.size.width, 40, 1e-4);

  child->setRotation(90);  // clockwise: the width now runs down
  const Rect turned = child->getBoundingBox();
  EXPECT_NEAR(turned.size.width, 20, 1e-3);
  EXPECT_NEAR(turned.size.height, 40, 1e-3);
  const Vec2 right = child->convertToWorldSpace(Vec2(40, 10));  // the right edge's middle
  EXPECT_NEAR(right.x, 120, 1e-3);
  EXPECT_NEAR(right.y, 70 - 40, 1e-3);

  // A layer is placed by its corner but scales about its centre.
  Layer* layer = Layer::create();
  layer->setScale(0.5f);
  const Vec2 origin = layer->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(origin.x, 1136 / 4.0f, 1e-3);
  EXPECT_NEAR(origin.y, 640 / 4.0f, 1e-3);
}

}  // namespace
