// One finger on the screen, identified by a stable id while it is down. Positions in design units:
// "in view" has the origin top-left and y down; getLocation() has the origin bottom-left, y up.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
 public:
  // `viewHeight` is the design height used to flip y for getLocation().
  Touch(int id, const Vec2& viewPosition, float viewHeight);

  int getID() const { return id_; }
  Vec2 getLocationInView() const { return current_; }
  Vec2 getPreviousLocationInView() const { return previous_; }
  Vec2 getStartLocationInView() const { return start_; }
  Vec2 getLocation() const { return flip(current_); }
  Vec2 getPreviousLocation() const { return flip(previous_); }
  Vec2 getStartLocation() const { return flip(start_); }
  Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

  // The dispatcher moves the touch: previous := current, current := viewPosition.
  void moveTo(const Vec2& viewPosition);

 private:
  int id_;
  Vec2 start_, previous_, current_;
  float viewHeight_;
  Vec2 flip(const Vec2& p) const { return Vec2(p.x, viewHeight_ - p.y); }
};

}  // namespace engine
