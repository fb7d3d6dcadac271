// Particle systems: plist reading and its errors, emission over the duration, motion under gravity,
// colour and size over a life, free versus grouped particles, removal when done, repeatable runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/testing/TempDir.h"

namespace {

using engine::ParticleConfig;
using engine::ParticleSystem;

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         body + "</dict>\n</plist>\n";
}

const char* const kBurst =
    "  <key>maxParticles</key><integer>20</integer>\n"
    "  <key>duration</key><real>0.5</real>\n"
    "  <key>particleLifespan</key><real>1.0</real>\n"
    "  <key>angle</key><real>90</real>\n"
    "  <key>speed</key><real>100</real>\n"
    "  <key>gravityy</key><real>-50</real>\n"
    "  <key>startParticleSize</key><real>10</real>\n"
    "  <key>finishParticleSize</key><real>30</real>\n"
    "  <key>startColorAlpha</key><real>1</real>\n"
    "  <key>finishColorAlpha</key><real>0</real>\n"
    "  <!-- a comment, and nested containers that are skipped -->\n"
    "  <key>extra</key><dict><key>a</key><array><integer>1</integer></array></dict>\n"
    "  <key>textureFileName</key><string>spark&amp;glow.png</string>\n"
    "  <key>emitterType</key><real>0</real>\n"
    "  <key>blendFuncSource</key><integer>770</integer>\n"
    "  <key>blendFuncDestination</key><integer>1</integer>\n";

TEST(ParticlePlist, ReadsTheDesignerKeys) {
  ParticleConfig c;
  std::string error;
  ASSERT_TRUE(ParticleSystem::parseConfig(plist(kBurst), &c, &error)) << error;
  EXPECT_EQ(c.maxParticles, 20);
  EXPECT_FLOAT_EQ(c.duration, 0.5f);
  EXPECT_FLOAT_EQ(c.speed, 100);
  EXPECT_FLOAT_EQ(c.gravity.y, -50);
  EXPECT_FLOAT_EQ(c.finishSize, 30);
  EXPECT_FLOAT_EQ(c.finishColor.a, 0);
  EXPECT_EQ(c.textureFileName, "spark&glow.png");
  EXPECT_EQ(c.blend, engine::BlendMode::Additive);
}

TEST(ParticlePlist, MalformedFilesAreRefusedWithTheFault) {
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {"not xml at all", "no top-level <dict>"},
      {"<plist><array></array></plist>", "no top-level <dict>"},
      {plist("<key>maxParticles</key><integer>ten</integer>"), "bad number \"ten\""},
      {plist("<key>maxParticles</key><integer>0</integer>"), "maxParticles"},
      {plist("<key>speed</key><real>3</real>"), "maxParticles"},
      {plist("<key>maxParticles</key><integer>5</integer><key>emitterType</key><real>1</real>"), "emitterType 1"},
      {plist("<key>maxParticles</key><string>5</string>"), "maxParticles is not a number"},
      {"<plist><dict><key>maxParticles</key><integer>5</integer>", "unclosed"},
      {plist("<key>maxParticles</key><integer>5"), "unclosed <integer>"},
      {"<plist><dict><key>speed</key></dict></plist>", "expected a value"},
      {"<plist><dict><key>speed</key><real>1</real", "unterminated tag"},
  };
  for (const auto& c : cases) {
    ParticleConfig config;
    std::string error;
    EXPECT_FALSE(ParticleSystem::parseConfig(c.text, &config, &error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << "got: " << error;
  }
}

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<engine::testing::Harness>(root_.path());
    scene_ = engine::Scene::create();
    harness_->runScene(scene_);
    ParticleSystem::setRandomSeed(7);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(root_.file(name)) << text; }

  // A system from a config, added to the scene at (x, y).
  ParticleSystem* add(const ParticleConfig& config, float x = 0, float y = 0) {
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(x, y);
    scene_->addChild(system);
    return system;
  }

  engine::testing::TempDir root_{"gz-particles"};
  std::unique_ptr<engine::testing::Harness> harness_;
  engine::Scene* scene_ = nullptr;
};

TEST_F(ParticleSystemTest, MissingOrMalformedFilesGiveNullAndALogLineNamingTheFile) {
  write("bad.plist", "<plist><dict><key>maxParticles</key><integer>x</integer></dict></plist>");
  EXPECT_EQ(ParticleSystem::create("nowhere.plist"), nullptr);
  EXPECT_TRUE(harness_->logContains("nowhere.plist"));
  EXPECT_EQ(ParticleSystem::create("bad.plist"), nullptr);
  EXPECT_TRUE(harness_->logContains("bad.plist\": bad number \"x\""));
}

TEST_F(ParticleSystemTest, EmitsForItsDurationThenRemovesItselfWhenTheLastParticleDies) {
  write("burst.plist", plist(kBurst));  // its picture is missing: squares, one log line
  ParticleSystem* system = ParticleSystem::create("burst.plist");
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(harness_->logContains("spark&glow.png"));
  scene_->addChild(system);
  harness_->step(0.05f, 5);  // 0.25 s at 20 per second
  EXPECT_NEAR(system->getParticleCount(), 5, 1);
  EXPECT_TRUE(system->isActive());
  harness_->step(0.05f, 6);  // past the 0.5 s duration: emission has stopped
  EXPECT_FALSE(system->isActive());
  const int emitted = system->getParticleCount();
  EXPECT_NEAR(emitted, 10, 1);
  harness_->step(0.05f, 10);
  EXPECT_LT(system->getParticleCount(), emitted) << "the first ones die after their 1 s life";
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
  harness_->step(0.05f, 12);
  EXPECT_EQ(scene_->getChildrenCount(), 0u) << "removed after the last particle";
}

TEST_F(ParticleSystemTest, ParticleFollowsGravityAndBlendsSizeAndColourOverItsLife) {
  ParticleConfig c;
  c.maxParticles = 1;
  c.emissionRate = 1000;  // emitted in the first step
  c.lifespan = 2;
  c.angle = 0;  // along +x
  c.speed = 100;
  c.gravity = engine::Vec2(0, -40);
  c.startSize = 10;
  c.finishSize = 30;
  c.startColor = engine::Color4F(1, 0, 0, 1);
  c.finishColor = engine::Color4F(0, 0, 1, 0);
  ParticleSystem* system = add(c, 100, 200);
  harness_->step(0.01f, 1);  // emitted at (100, 200)
  ASSERT_EQ(system->getParticleCount(), 1);
  harness_->step(0.01f, 100);  // one second later
  const engine::Particle& p = system->getParticles().at(0);
  EXPECT_NEAR(p.position.x, 200, 0.5);
  EXPECT_NEAR(p.position.y, 200 - 0.5 * 40, 0.5);
  EXPECT_NEAR(p.size, 20, 0.2);
  EXPECT_NEAR(p.color.r, 0.5, 0.01);
  EXPECT_NEAR(p.color.b, 0.5, 0.01);
  EXPECT_NEAR(p.color.a, 0.5, 0.01);
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereEmittedGroupedOnesMoveWithTheEmitter) {
  ParticleConfig c;
  c.maxParticles = 1;
  c.emissionRate = 1000;
  c.lifespan = 5;
  for (auto type : {ParticleSystem::PositionType::Free, ParticleSystem::PositionType::Grouped}) {
    ParticleSystem* system = add(c, 50, 60);
    system->setPositionType(type);
    harness_->step(0.01f, 1);
    system->setPosition(500, 300);
    harness_->step(0.01f, 1);
    ASSERT_EQ(system->getParticleCount(), 1);
    const engine::Vec2 world = type == ParticleSystem::PositionType::Free
                                   ? system->getParticles()[0].position
                                   : system->convertToWorldSpace(system->getParticles()[0].position);
    const engine::Vec2 want =
        type == ParticleSystem::PositionType::Free ? engine::Vec2(50, 60) : engine::Vec2(500, 300);
    EXPECT_NEAR(world.x, want.x, 1e-3);
    EXPECT_NEAR(world.y, want.y, 1e-3);
    system->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, TheSameSeedRepeatsTheSameParticles) {
  ParticleConfig c;
  c.maxParticles = 30;
  c.lifespan = 1;
  c.lifespanVariance = 0.5f;
  c.angleVariance = 180;
  c.speed = 80;
  c.speedVariance = 40;
  c.sourcePositionVariance = engine::Vec2(5, 5);
  std::vector<engine::Vec2> runs[2];
  for (auto& run : runs) {
    ParticleSystem::setRandomSeed(42);
    ParticleSystem* system = add(c, 300, 300);
    harness_->step(0.05f, 10);
    for (const engine::Particle& p : system->getParticles()) run.push_back(p.position);
    system->removeFromParent();
  }
  ASSERT_GT(runs[0].size(), 10u);
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
