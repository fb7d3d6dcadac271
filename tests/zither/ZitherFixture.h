// Shared fixture of the instrument tests: a headless harness on the generated resources with the
// app's search paths, the null audio back end and its call record, and a running instrument scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"

inline std::string resourcesDir() { return GZ_RESOURCES_DIR; }

inline bool resourceExists(const std::string& file) {
  return !engine::FileUtils::getInstance()->fullPathForFilename(file).empty();
}

// The instrument layer of a scene made by ZitherScene_iPhone::createScene.
inline ZitherScene_iPhone* zitherOf(engine::Node* scene) {
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* zither = dynamic_cast<ZitherScene_iPhone*>(child)) return zither;
  }
  return nullptr;
}

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override { boot(resourcesDir()); }

  void boot(const std::string& root) {
    harness.reset();
    harness = std::make_unique<engine::testing::Harness>(root, AppDelegate::resourceSearchPaths());
    audio()->useNullBackend();
    audio()->reset();
  }

  static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
  static const std::vector<engine::AudioCall>& calls() { return audio()->getCallRecord(); }
  static std::vector<engine::AudioCall> callsOf(engine::AudioCall::Kind kind) {
    std::vector<engine::AudioCall> out;
    for (const auto& call : calls()) {
      if (call.kind == kind) out.push_back(call);
    }
    return out;
  }

  std::unique_ptr<engine::testing::Harness> harness;
};

class ZitherTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    startZither();
  }

  void startZither() {
    engine::Scene* scene = ZitherScene_iPhone::createScene();
    harness->runScene(scene);
    zither = zitherOf(scene);
    ASSERT_NE(zither, nullptr);
    audio()->clearCallRecord();
  }

  engine::Node* board() const { return zither->getChildByTag(ZitherScene_iPhone::kBoardTag); }
  engine::Node* boardChild(int tag) const { return board()->getChildByTag(tag); }
  engine::Node* rightPart(int i) const { return boardChild(ZitherScene_iPhone::kRightPartTagBase + i); }
  float restY(int i) const { return (743.0f - xianY[i]) * 2.0f; }

  // Children of the board at the label z-order (pluck and tremolo labels).
  std::vector<engine::Node*> labels() const {
    std::vector<engine::Node*> out;
    for (engine::Node* child : board()->getChildren()) {
      if (child->getLocalZOrder() == ZitherScene_iPhone::kLabelZ) out.push_back(child);
    }
    return out;
  }

  ZitherScene_iPhone* zither = nullptr;
};
