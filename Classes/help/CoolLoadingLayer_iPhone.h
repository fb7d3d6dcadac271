// The opening animation: background, title pictures and a spinning note over "loading.mp3";
// 3.0 s after it starts it hands over to the instrument scene, whatever its animations are doing;
// a tap hands over at once.
#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

class CoolLoadingLayer_iPhone : public engine::Layer {
 public:
  static constexpr float kHandOverSeconds = 3.0f;

  // A scene holding one opening layer (autoreleased); the scene alone when the layer fails.
  static engine::Scene* createScene();
  static CoolLoadingLayer_iPhone* create();

  CoolLoadingLayer_iPhone() = default;
  bool init() override;
  // Stops every sound effect and replaces the running scene with the instrument scene (once).
  void end(engine::Ref* sender);

  bool portrait = false;  // the window is narrower than it is tall
  bool ended = false;     // the hand-over has been asked for

 private:
  // Layout position (x, y) of the picture table in design units for the current orientation.
  engine::Vec2 place(float x, float y) const;
  float landscapeFactor() const;
};
