// Fixture of the engine's scene tests: a headless harness running one empty scene, entered
// without time passing.
#pragma once

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/testing/Harness.h"

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = engine::Scene::create();
    harness.runScene(scene);
  }

  engine::testing::Harness harness;
  engine::Scene* scene = nullptr;  // held by the Director
};
