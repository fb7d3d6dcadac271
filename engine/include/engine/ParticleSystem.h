// Particle effects from particle-designer plist files (gravity emitter): particles are emitted at
// a rate, move under gravity and radial/tangential acceleration, change size and colour over their life.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Texture2D;

// The emitter as described by the plist keys of the same names (angles in degrees, counter-clockwise
// from +x; speeds and accelerations in design units per second (squared); y up).
struct ParticleConfig {
  int maxParticles = 0;
  float emissionRate = 0;  // particles per second; 0: maxParticles / lifespan (the usual reading)
  float duration = -1;     // seconds of emission; -1: for ever
  float lifespan = 1, lifespanVariance = 0;
  float angle = 0, angleVariance = 0;
  float speed = 0, speedVariance = 0;
  Vec2 gravity;
  Vec2 sourcePositionVariance;
  float radialAcceleration = 0, radialAccelerationVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
  float startSize = 0, startSizeVariance = 0;
  float finishSize = -1, finishSizeVariance = 0;  // finishSize -1: keep the start size
  Color4F startColor, startColorVariance{0, 0, 0, 0};
  Color4F finishColor, finishColorVariance{0, 0, 0, 0};
  std::string textureFileName;
  BlendMode blend = BlendMode::Alpha;  // Additive when the destination blend factor is GL_ONE (1)
};

struct Particle {
  Vec2 position;  // in the space given by the system's position type
  Vec2 velocity;  // units per second
  Vec2 origin;    // the emitter's position at emission, same space (radial acceleration points away from it)
  float radialAcceleration = 0, tangentialAcceleration = 0;
  Color4F color, colorPerSecond;
  float size = 0, sizePerSecond = 0;
  float timeToLive = 0;  // seconds
};

class ParticleSystem : public Node {
 public:
  // Where particles live once emitted. Free: in world space (they stay where they were emitted when
  // the emitter moves). Relative: in the parent's space. Grouped: in the emitter's own space.
  enum class PositionType { Free, Relative, Grouped };

  // Null, with one log line naming the file and the fault, when the file is missing or malformed.
  // The picture named by textureFileName is looked up beside the plist first, then by bare name.
  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithConfig(const ParticleConfig& config);
  bool initWithFile(const std::string& plistFile);
  bool initWithConfig(const ParticleConfig& config);

  // Parses plist text; false with `error` set when it is not a usable particle description.
  static bool parseConfig(const std::string& plistText, ParticleConfig* out, std::string* error);

  // Seeds the random source shared by all systems (tests make runs repeatable with it).
  static void setRandomSeed(uint32_t seed);

  const ParticleConfig& getConfig() const { return config_; }
  void setPositionType(PositionType type) { positionType_ = type; }
  PositionType getPositionType() const { return positionType_; }
  // Removes itself from its parent once emission has ended and the last particle died. Default on.
  void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_; }

  // Stops emitting; living particles run out their life.
  void stopSystem();
  // Starts over: no particles, emission from the beginning.
  void resetSystem();
  bool isActive() const { return active_; }
  int getParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& getParticles() const { return particles_; }

  void update(float dt) override;
  void draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
  void onEnter() override;

 protected:
  ParticleSystem();
  ~ParticleSystem() override;

 private:
  void emitOne();
  Vec2 emitterPositionInParticleSpace() const;

  ParticleConfig config_;
  PositionType positionType_ = PositionType::Free;
  bool autoRemoveOnFinish_ = true;
  bool active_ = true;
  float elapsed_ = 0;      // seconds since emission started
  float emitCounter_ = 0;  // particles owed to the emission rate
  std::vector<Particle> particles_;
  Texture2D* texture_ = nullptr;  // retained
};

}  // namespace engine
