// Fixture of the gesture and menu tests: a running instrument scene in the headless harness with
// the generated resources, the audio engine's call record, and view points on the strings' parts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"
#include "zither/ZitherTuning.h"

class GestureTest : public ::testing::Test {
 protected:
  using Kind = engine::AudioCall::Kind;
  static constexpr float kRightX = 800;  // on every string's right part (bridges end at 792)

  void SetUp() override {
    harness = std::make_unique<engine::testing::Harness>(GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths());
    audio()->useNullBackend();
    audio()->reset();
    startZither();
  }

  // A new instrument scene in place of the running one (same writable directory).
  void startZither() {
    engine::Scene* scene = ZitherScene_iPhone::createScene();
    harness->runScene(scene);
    zither = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* z = dynamic_cast<ZitherScene_iPhone*>(child)) zither = z;
    ASSERT_NE(zither, nullptr);
    audio()->clearCallRecord();
  }

  static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
  static std::vector<engine::AudioCall> callsOf(Kind kind) {
    std::vector<engine::AudioCall> out;
    for (const auto& call : audio()->getCallRecord())
      if (call.kind == kind) out.push_back(call);
    return out;
  }
  // Strings of the one-shot plucks, in order, read back from their sample names.
  static std::vector<int> pluckedStrings() {
    std::vector<int> out;
    for (const auto& call : callsOf(Kind::PlayEffect)) {
      if (call.loop) continue;
      for (int i = 0; i < kXianCount; ++i)
        if (soundFiles[i] == call.file) out.push_back(i);
    }
    return out;
  }
  static std::vector<engine::AudioCall> loops() {
    std::vector<engine::AudioCall> out;
    for (const auto& call : callsOf(Kind::PlayEffect))
      if (call.loop) out.push_back(call);
    return out;
  }

  engine::Node* board() const { return zither->getChildByTag(ZitherScene_iPhone::kBoardTag); }
  // Board scrolled to its top: strings 0..8 on screen, string i at view y 2 * xianY[i].
  void scrollToTop() { board()->setPositionY(-(1486.0f - 640.0f)); }
  float viewYOf(int i) const { return 640.0f - ((743.0f - xianY[i]) * 2.0f + board()->getPositionY()); }
  engine::Vec2 onRight(int i, float dx = 0) const { return {kRightX + dx, viewYOf(i)}; }
  engine::Vec2 onLeft(int i) const {
    return {((xianGeometry[i].left + xianGeometry[i].bridge) / 2 + 44) * 2, viewYOf(i)};
  }

  void began(std::vector<engine::TouchPoint> points) { harness->touchesBegan(points); }
  void moved(std::vector<engine::TouchPoint> points) { harness->touchesMoved(points); }
  void ended(std::vector<engine::TouchPoint> points) { harness->touchesEnded(points); }

  std::unique_ptr<engine::testing::Harness> harness;
  ZitherScene_iPhone* zither = nullptr;
};
