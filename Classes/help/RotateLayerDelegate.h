// Receiver of the button pressed in a RotateLayer choice (the song list implements it).
// A plain interface, so that a layer or scene can implement it beside its own engine base class.
#pragma once

class RotateLayerDelegate {
 public:
  virtual ~RotateLayerDelegate() = default;
  // `tag`: 1, 2 or 3, the choice button pressed.
  virtual void catchButtonTag(int tag) = 0;
};
