// The tuner page: the key and the A4 reference, the 21 strings of the key as a scrolling column
// (tap one to tune it alone, again to go back to the nearest), the string heard, a needle over
// +-50 cents with its green zone, the cents and Hz, a mark on each string held in tune, a
// reference sound, and a line about the microphone. Pushed over the instrument or the help page.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/Event.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "tuner/TunerMicrophone.h"
#include "tuner/TunerSession.h"

namespace engine {
class Label;
class LayerColor;
class Menu;
class Touch;
}  // namespace engine

class TunerScene_iPhone : public engine::Layer {
 public:
  static constexpr float kRowHeight = 70;    // a finger's height (44 CSS px) on a 412 px tall phone
  static constexpr float kMeterCents = 50;   // the needle's range either way
  static constexpr float kMeterWidth = 560;  // design units over -50..+50 cents

  // A new engine scene holding one tuner layer (autoreleased); the scene alone when the layer fails.
  // Leaving pops it, or, given `backTo`, replaces it with the scene that makes (the page it was
  // opened from, when that one was replaced rather than kept below).
  static engine::Scene* scene(std::function<engine::Scene*()> backTo = nullptr);
  static TunerScene_iPhone* create();

  TunerScene_iPhone() = default;
  ~TunerScene_iPhone() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  void back();
  void changeKey(int step);
  void changeA4(int step);
  void soundReference();
  // A tap on row i: picks it, or goes back to the nearest string when it was picked.
  void tapXian(int i);

  const TunerSession& session() const { return session_; }
  TunerHearing hearing() const { return listening_ != nullptr ? listening_->hearing() : TunerHearing::Missing; }
  // The needle's x in the layer (its middle at 0 cents), and the texts shown, for tests.
  float needleX() const;
  float meterMiddleX() const { return meterX_; }
  float meterY() const { return meterY_; }  // the needle's middle
  std::string centsText() const;
  std::string hzText() const;
  std::string heardText() const;
  std::string statusText() const;
  // The row of string i (a child of the column), or null.
  engine::Node* xianRow(int i) const { return validXian(i) ? rows_[static_cast<size_t>(i)] : nullptr; }
  // Scrolls the column so that string i's row is on screen.
  void showXianRow(int i);

 private:
  TunerSession session_;
  std::function<engine::Scene*()> backTo_;
  std::unique_ptr<TunerListening> listening_;
  double now_ = 0;  // seconds since the page opened
  bool leaving_ = false;
  int shownHeard_ = -2;  // the row drawn as heard; -2 before the first draw

  // Nodes: children of this layer, owned by it; the pointers are not retained.
  engine::Node* column_ = nullptr;  // the rows; moved by a drag
  std::array<engine::Node*, kXianCount> rows_{};
  std::array<engine::LayerColor*, kXianCount> rowBackgrounds_{};
  std::array<engine::Label*, kXianCount> rowMarks_{};
  engine::Label* keyLabel_ = nullptr;
  engine::Label* a4Label_ = nullptr;
  engine::Label* heardLabel_ = nullptr;
  engine::Label* centsLabel_ = nullptr;
  engine::Label* hzLabel_ = nullptr;
  engine::Label* statusLabel_ = nullptr;
  engine::Label* modeLabel_ = nullptr;
  engine::LayerColor* needle_ = nullptr;
  float meterX_ = 0, meterY_ = 0;
  float columnScroll_ = 0;  // how far the column is dragged up
  float columnTop_ = 0;
  bool dragging_ = false;
  float dragStartY_ = 0, lastDragY_ = 0;

  void buildColumn();
  void buildControls();
  void buildMeter();
  void rebuildRows();  // after a change of key or reference
  void drawReading();
  void drawRowStates();
  float columnLimit() const;
  void scrollColumnBy(float dy);
  int xianAt(const engine::Vec2& worldPoint) const;
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onKeyReleased(engine::KeyCode code);
};
