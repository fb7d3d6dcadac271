// Scene-graph node: child ordering, transforms, opacity cascade, life cycle, and the links to
// the Director's scheduler and action manager.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "engine/View.h"

namespace engine {
namespace {

unsigned long nextOrderOfArrival = 1;
const char* const kUpdateKey = "__engine_update";

std::vector<Node*> retainedCopy(const std::vector<Node*>& children) {
  std::vector<Node*> copy = children;
  for (Node* child : copy) child->retain();
  return copy;
}

void releaseAll(const std::vector<Node*>& nodes) {
  for (Node* node : nodes) node->release();
}

}  // namespace

Node::Node() = default;

Node* Node::create() { return createAndInit<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
  Director* director = Director::getInstance();
  director->getActionManager()->removeAllActionsFromTarget(this);
  director->getScheduler()->unscheduleAllForTarget(this);
  director->getEventDispatcher()->removeEventListenersForTarget(this);
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
}

// --- children

void Node::addChild(Node* child) {
  if (!child) {
    logWarning("Node", "addChild refused: the child is null");
    return;
  }
  addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
  if (!child) {
    logWarning("Node", "addChild refused: the child is null");
    return;
  }
  addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) {
    logWarning("Node", "addChild refused: the child is null");
    return;
  }
  if (child->parent_) {
    logWarning("Node", "addChild refused: the child (tag %d) already has a parent", child->tag_);
    return;
  }
  if (child == this) {
    logWarning("Node", "addChild refused: a node cannot be its own child");
    return;
  }
  child->retain();
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->tag_ = tag;
  child->orderOfArrival_ = nextOrderOfArrival++;
  markChildTag(tag);
  if (childrenDirty_) {
    children_.push_back(child);
    childTags_.push_back(tag);
  } else {
    // Already in order: the newest child goes after every sibling of lower or equal z.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* sibling) { return z < sibling->localZOrder_; });
    const std::ptrdiff_t index = at - children_.begin();
    children_.insert(at, child);
    childTags_.insert(childTags_.begin() + index, tag);
  }
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
  // Keep the child alive through its exit handlers, which may remove further nodes.
  child->retain();
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  childTags_.erase(childTags_.begin() + static_cast<std::ptrdiff_t>(index));
  childTagBitsStale_ = true;
  child->release();  // the parent's reference
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// Removing an absent tag is a normal "remove if present" and stays quiet.
void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  if (childTagBitsStale_) {
    for (uint64_t& bits : childTagBits_) bits = 0;
    for (const int childTag : childTags_) markChildTag(childTag);
    childTagBitsStale_ = false;
  }
  const unsigned bit = childTagBit(tag);
  if ((childTagBits_[bit >> 6] >> (bit & 63) & 1) == 0) return nullptr;
  sortAllChildren();
  auto it = std::find(childTags_.begin(), childTags_.end(), tag);
  return it == childTags_.end() ? nullptr : children_[static_cast<size_t>(it - childTags_.begin())];
}

Node* Node::getChildByName(const std::string& name) const {
  sortAllChildren();
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
  sortAllChildren();
  return children_;
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child || child->parent_ != this) return;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = nextOrderOfArrival++;
  childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    localZOrder_ = z;
  }
}

void Node::sortAllChildren() const {
  if (!childrenDirty_) return;
  std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  for (size_t i = 0; i < children_.size(); ++i) childTags_[i] = children_[i]->tag_;
  childrenDirty_ = false;
}

void Node::setTag(int tag) {
  tag_ = tag;
  if (!parent_) return;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  if (it != parent_->children_.end()) {
    parent_->childTags_[static_cast<size_t>(it - parent_->children_.begin())] = tag;
    parent_->childTagBitsStale_ = true;
  }
}

// --- properties

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
Vec2 Node::getAnchorPointInPoints() const {
  return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setScale(float scale) { scaleX_ = scaleY_ = scale; }
void Node::setScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
}
void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }
void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

uint8_t Node::getDisplayedOpacity() const {
  if (parent_ && parent_->cascadeOpacity_) {
    return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
  }
  return opacity_;
}

// --- geometry

AffineTransform Node::getNodeToParentTransform() const {
  const Vec2 anchorPoints = getAnchorPointInPoints();
  float x = position_.x;
  float y = position_.y;
  if (ignoreAnchorForPosition_) {
    x += anchorPoints.x;
    y += anchorPoints.y;
  }
  float cosR = 1, sinR = 0;
  if (rotation_ != 0) {
    const double radians = rotation_ * M_PI / 180.0;
    cosR = static_cast<float>(std::cos(radians));
    sinR = static_cast<float>(std::sin(radians));
  }
  AffineTransform t;
  t.a = cosR * scaleX_;
  t.b = -sinR * scaleX_;
  t.c = sinR * scaleY_;
  t.d = cosR * scaleY_;
  t.tx = x - (t.a * anchorPoints.x + t.c * anchorPoints.y);
  t.ty = y - (t.b * anchorPoints.x + t.d * anchorPoints.y);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

bool Node::containsWorldPoint(const Vec2& worldPoint) const {
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(convertToNodeSpace(worldPoint));
}

Rect Node::getTouchArea() const {
  const AffineTransform toWorld = getNodeToWorldTransform();
  const Vec2 corners[4] = {Vec2(0, 0), Vec2(contentSize_.width, 0), Vec2(0, contentSize_.height),
                           Vec2(contentSize_.width, contentSize_.height)};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = toWorld.apply(corners[i]);
    minX = i == 0 ? p.x : std::min(minX, p.x);
    maxX = i == 0 ? p.x : std::max(maxX, p.x);
    minY = i == 0 ? p.y : std::min(minY, p.y);
    maxY = i == 0 ? p.y : std::max(maxY, p.y);
  }
  Director* director = Director::getInstance();
  const View* view = director->getOpenGLView();
  const Size least = view != nullptr ? view->getMinimumTouchSize() : Size();
  const Size win = director->getWinSize();
  // Grown about its middle on each side that is short; a node wholly on the screen (on that side)
  // keeps its grown area there too. A node scrolled partly off the screen is not moved, so that it
  // never reaches into its neighbour's area.
  auto grow = [](float& low, float& high, float least, float limit) {
    if (high - low >= least) return;
    const bool inside = low >= 0 && high <= limit;
    const float middle = (low + high) / 2;
    low = middle - least / 2;
    high = middle + least / 2;
    if (inside && limit > least) {
      const float shift = low < 0 ? -low : high > limit ? limit - high : 0;
      low += shift;
      high += shift;
    }
  };
  grow(minX, maxX, least.width, win.width);
  grow(minY, maxY, least.height, win.height);
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
  const AffineTransform t = getNodeToParentTransform();
  const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(contentSize_.width, 0)),
                           t.apply(Vec2(0, contentSize_.height)),
                           t.apply(Vec2(contentSize_.width, contentSize_.height))};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- actions

Action* Node::runAction(Action* action) {
  if (!action) {
    logWarning("Node", "runAction refused: the action is null");
    return nullptr;
  }
  Director::getInstance()->getActionManager()->addAction(action, this, !running_);
  return action;
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
  Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const {
  return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduled callbacks

void Node::schedule(const SchedulerCallback& callback, const std::string& key, float interval) {
  schedule(callback, key, interval, Scheduler::REPEAT_FOREVER, 0);
}

void Node::schedule(const SchedulerCallback& callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
  Director::getInstance()->getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerCallback& callback, const std::string& key, float delay) {
  schedule(callback, key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate() {
  schedule([this](float dt) { update(dt); }, kUpdateKey, 0);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

// --- life cycle

void Node::onEnter() {
  running_ = true;
  Director* director = Director::getInstance();
  director->getScheduler()->resumeTarget(this);
  director->getActionManager()->resumeTarget(this);
  const std::vector<Node*> children = retainedCopy(children_);
  for (Node* child : children) {
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
  releaseAll(children);
}

void Node::onEnterTransitionDidFinish() {
  const std::vector<Node*> children = retainedCopy(children_);
  for (Node* child : children) {
    if (child->parent_ == this) child->onEnterTransitionDidFinish();
  }
  releaseAll(children);
}

void Node::onExit() {
  running_ = false;
  Director* director = Director::getInstance();
  director->getScheduler()->pauseTarget(this);
  director->getActionManager()->pauseTarget(this);
  const std::vector<Node*> children = retainedCopy(children_);
  for (Node* child : children) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
  releaseAll(children);
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  const std::vector<Node*> children = retainedCopy(children_);
  for (Node* child : children) child->cleanup();
  releaseAll(children);
}

// --- drawing

void Node::visit(RenderBackend* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
  if (!visible_) return;
  const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
  const uint8_t displayed = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
  const uint8_t passed = cascadeOpacity_ ? displayed : 255;
  sortAllChildren();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, transform, passed);
  draw(renderer, transform, displayed);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform, passed);
}

void Node::draw(RenderBackend*, const AffineTransform&, uint8_t) {}

}  // namespace engine
