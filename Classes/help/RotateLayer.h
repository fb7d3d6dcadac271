// A modal colour layer that shows a waiting picture (type 1) or a choice of three or four buttons
// (type 2: the lesson's) and reports the pressed button's tag to its delegate. Its owner removes it.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "help/RotateLayerDelegate.h"

enum RotateAlertType {
  RotateAlertWaiting = 1,  // waiting picture
  RotateAlertChoice = 2,   // the lesson's choice: demonstration, practice, timed practice, cancel
};

// The lesson's choice buttons' tags. Cancel keeps tag 3 and sits last; timed practice, added after
// it, shows above it.
constexpr int kChoiceDemonstration = 1;
constexpr int kChoicePractice = 2;
constexpr int kChoiceCancel = 3;
constexpr int kChoiceTimedPractice = 4;

// The pictures of one choice: the background with its heading drawn on it, and buttons 1..3 (and 4
// when named), each picture serving as normal, selected and disabled image. Names, not owned.
struct RotateChoicePictures {
  const char* background;
  const char* buttons[4];
};

class RotateLayer : public engine::LayerColor {
 public:
  static constexpr int kChoiceMenuZ = 10;
  static constexpr int kChoiceTitleTag = 20;  // the title label, a child of the choice background

  // A window-sized layer filled with `color` (autoreleased), or null when it cannot be made.
  static RotateLayer* createWithColor(const engine::Color4B& color);
  bool initWithColor(const engine::Color4B& color) override;

  // Shows the picture of `type` (RotateAlertType); other values add nothing. The choice is the
  // lesson's (demonstration, practice, timed practice, cancel).
  void showWithWhichAlertView(int type);
  // Shows a choice of other pictures, laid out as the lesson's; `phone` or `tablet`
  // as phonePictures says. choiceBackground stays null when its background picture is missing.
  void showChoice(const RotateChoicePictures& phone, const RotateChoicePictures& tablet);
  // Names what the choice is about (a song's title) under the choice's heading; nothing when the
  // choice is not shown or `title` is empty.
  void showChoiceTitle(const std::string& title);
  // Choice buttons' action: the sender's tag goes to the delegate, when one is set.
  void buttonAction(engine::Ref* sender);

  virtual RotateLayerDelegate* getRotateLayerDelegate() const { return delegate; }
  virtual void setRotateLayerDelegate(RotateLayerDelegate* newDelegate) { delegate = newDelegate; }

  RotateLayerDelegate* delegate = nullptr;     // not owned; must outlive the layer or be cleared
  bool phonePictures = false;                  // phone-sized pictures (Android, iPhone)
  engine::Sprite* choiceBackground = nullptr;  // child of this layer while the choice shows

 protected:
  RotateLayer() = default;
};
