// The scene-graph node: transform, colour and opacity, children ordered by z then insertion,
// actions and scheduled callbacks, enter/exit of the running scene, and drawing by visit().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/RenderBackend.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Touch;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  virtual bool init();
  ~Node() override;

  // --- children. A parent retains its children. Draw and touch order: ascending local z, equal z
  // in insertion order; children with z < 0 draw before their parent, the rest after it.
  // A null child, or one that already has a parent, is refused with a log line.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  // cleanup: stop the child's (and its descendants') actions and scheduled callbacks.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  // First child (in draw order) with that tag / name; null when none.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Children in draw order.
  const std::vector<Node*>& getChildren() const;
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  void reorderChild(Node* child, int localZOrder);

  // --- properties
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  // Anchor in fractions of the content size: the point placed at the position and that scale and
  // rotation turn about. Node, Scene, Layer: (0, 0) in effect; Sprite, Label, MenuItem: (0.5, 0.5).
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const;
  // When true the position places the node's bottom-left corner (scale/rotation still about the
  // anchor). Scene, Layer and Menu set it.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  float getScale() const { return scaleX_; }  // scale x (equal to y unless set apart)
  void setScaleX(float scaleX);
  void setScaleY(float scaleY);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  virtual void setVisible(bool visible) { visible_ = visible; }
  bool isVisible() const { return visible_; }
  void setTag(int tag);
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  // Insertion stamp that orders children of equal z (later = drawn later).
  unsigned long getOrderOfArrival() const { return orderOfArrival_; }

  // Colour tints the node's own picture (white = none). Opacity 0..255.
  virtual void setColor(const Color3B& color) { color_ = color; }
  const Color3B& getColor() const { return color_; }
  virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t getOpacity() const { return opacity_; }
  // When this node cascades, each child's displayed opacity is its own opacity times this node's
  // displayed opacity / 255. Off by default for Node, Scene, Layer, LayerColor; on for Sprite,
  // Label, Menu and menu items.
  void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  uint8_t getDisplayedOpacity() const;

  // --- geometry. World = the running scene's space (design units, origin bottom-left).
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // Relative to the anchor point instead of the bottom-left corner.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  // True when `worldPoint` lies in the node's content rectangle (edges included).
  bool containsWorldPoint(const Vec2& worldPoint) const;
  // The content rectangle in the parent's space (axis-aligned box around it when rotated).
  Rect getBoundingBox() const;

  // --- touch targets. The world rectangle a touch on this node answers in: its content box in
  // world space, grown evenly to the view's minimum touch size where smaller, then moved inside
  // the window when the node itself lies inside it. Menu items take touches there; a scene that hit-tests a node itself
  // may use it too, and marks the node as a target so that the platform can list it (touchTargetsOf).
  Rect getTouchArea() const;
  void setTouchTarget(bool target) { touchTarget_ = target; }
  bool isTouchTarget() const { return touchTarget_; }

  // --- actions (run on the Director's ActionManager; paused while the node is not running).
  // Returns `action`, or null (logged) for a null action.
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduled callbacks (the Director's Scheduler; paused while the node is not running).
  // interval 0: every frame. A key names the callback for unschedule; scheduling a key again replaces it.
  void schedule(const SchedulerCallback& callback, const std::string& key, float interval = 0);
  void schedule(const SchedulerCallback& callback, const std::string& key, float interval, unsigned repeat,
                float delay);
  void scheduleOnce(const SchedulerCallback& callback, const std::string& key, float delay);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  // Calls the virtual update(dt) every frame.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) { (void)dt; }

  // --- life cycle. onEnter: the node joined the running scene (resumes its actions and callbacks);
  // onEnterTransitionDidFinish right after it; onExit: it left (pauses them). Overrides must call the base.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  // Stops actions and callbacks of this node and its descendants.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- drawing. visit draws this node and its children in order through `renderer`;
  // `parentOpacity` is what the parent passes down (its displayed opacity when it cascades, else 255).
  virtual void visit(RenderBackend* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
  // Draws the node's own content; `transform` maps node space to design space.
  virtual void draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity);

  // Ensures children are in draw order (done lazily before drawing and dispatching).
  void sortAllChildren() const;

 public:
  // Public for createAndInit; use create().
  Node();

 protected:
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  bool ignoreAnchorForPosition_ = false;
  bool cascadeOpacity_ = false;
  bool touchTarget_ = false;
  bool running_ = false;
  int tag_ = INVALID_TAG;
  int localZOrder_ = 0;
  std::string name_;
  Color3B color_;
  uint8_t opacity_ = 255;

 private:
  Node* parent_ = nullptr;
  mutable std::vector<Node*> children_;  // retained
  // children_[i]->tag_ at i: tag look-ups scan plain ints instead of visiting every child.
  mutable std::vector<int> childTags_;
  // A bit per hashed tag that some child may have: a look-up of a tag whose bit is clear skips the
  // scan. Set as children come; rebuilt from childTags_ after one leaves or changes its tag.
  mutable uint64_t childTagBits_[4] = {};
  mutable bool childTagBitsStale_ = false;
  static unsigned childTagBit(int tag) { return (static_cast<uint32_t>(tag) * 2654435761u) >> 24; }
  void markChildTag(int tag) const { childTagBits_[childTagBit(tag) >> 6] |= uint64_t{1} << (childTagBit(tag) & 63); }
  mutable bool childrenDirty_ = false;
  unsigned long orderOfArrival_ = 0;
  void detachChild(Node* child, size_t index, bool cleanup);
};

}  // namespace engine
