// The verdict panel shown over the instrument when a timed practice ends: the song, stars, score, the
// figures, one line per phrase and the best result; it takes every touch until its button closes it.
#pragma once

#include <functional>

#include "engine/Layer.h"
#include "songs/VerdictText.h"

class LessonVerdictLayer : public engine::LayerColor {
 public:
  static constexpr int kPanelTag = 1;
  static constexpr int kOkButtonTag = 2;  // in the panel's menu
  static constexpr int kFiguresTag = 3;   // the whole song's figures, a child of the panel
  static constexpr int kMaxPhraseLines = 12;

  // A window-sized dimmed layer with the panel (autoreleased), or null when it cannot be made.
  static LessonVerdictLayer* create(const VerdictText& text);
  bool initWithText(const VerdictText& text);

  const VerdictText& text() const { return text_; }
  // While shown: a window that changes shape gets the layer and its panel laid out for it.
  void onEnter() override;
  void onExit() override;
  // Called once when the button is pressed, before the layer removes itself.
  std::function<void()> onClosed;
  void close();

 public:
  LessonVerdictLayer() = default;

 private:
  VerdictText text_;
  bool closed_ = false;
};
