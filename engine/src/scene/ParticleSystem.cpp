// Gravity-mode particle emitter read from particle-designer plists; one shared seeded random
// source so runs repeat exactly; removes itself from its parent when its last particle dies.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "scene/ParticlePlist.h"

namespace engine {
namespace {

std::mt19937& randomSource() {
  static std::mt19937 source(20240601u);
  return source;
}

// Uniform in [-1, 1].
float randomMinus1To1() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(randomSource()); }

float varied(float base, float variance) { return base + variance * randomMinus1To1(); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color4F variedColor(const Color4F& base, const Color4F& variance) {
  return {clamp01(varied(base.r, variance.r)), clamp01(varied(base.g, variance.g)), clamp01(varied(base.b, variance.b)),
          clamp01(varied(base.a, variance.a))};
}

constexpr float kPi = 3.14159265358979f;
constexpr int kGlOne = 1;

}  // namespace

void ParticleSystem::setRandomSeed(uint32_t seed) { randomSource().seed(seed); }

bool ParticleSystem::parseConfig(const std::string& plistText, ParticleConfig* out, std::string* error) {
  PlistDict dict;
  if (!parsePlistDict(plistText, &dict, error)) return false;
  bool ok = true;
  auto number = [&](const char* key, float fallback) {
    auto it = dict.find(key);
    if (it == dict.end()) return fallback;
    if (it->second.type != PlistValue::Type::Number) {
      if (ok) *error = std::string("key ") + key + " is not a number";
      ok = false;
      return fallback;
    }
    return static_cast<float>(it->second.number);
  };
  auto colour = [&](const char* prefix, const Color4F& fallback) {
    const std::string p = prefix;
    return Color4F(number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                   number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a));
  };

  ParticleConfig c;
  const float emitterType = number("emitterType", 0);
  c.maxParticles = static_cast<int>(number("maxParticles", 0));
  c.emissionRate = number("emissionRate", 0);
  c.duration = number("duration", -1);
  c.lifespan = number("particleLifespan", 1);
  c.lifespanVariance = number("particleLifespanVariance", 0);
  c.angle = number("angle", 0);
  c.angleVariance = number("angleVariance", 0);
  c.speed = number("speed", 0);
  c.speedVariance = number("speedVariance", 0);
  c.gravity = Vec2(number("gravityx", 0), number("gravityy", 0));
  c.sourcePositionVariance = Vec2(number("sourcePositionVariancex", 0), number("sourcePositionVariancey", 0));
  c.radialAcceleration = number("radialAcceleration", 0);
  c.radialAccelerationVariance = number("radialAccelVariance", 0);
  c.tangentialAcceleration = number("tangentialAcceleration", 0);
  c.tangentialAccelerationVariance = number("tangentialAccelVariance", 0);
  c.startSize = number("startParticleSize", 0);
  c.startSizeVariance = number("startParticleSizeVariance", 0);
  c.finishSize = number("finishParticleSize", -1);
  c.finishSizeVariance = number("finishParticleSizeVariance", 0);
  c.startColor = colour("startColor", Color4F(1, 1, 1, 1));
  c.startColorVariance = colour("startColorVariance", Color4F(0, 0, 0, 0));
  c.finishColor = colour("finishColor", Color4F(1, 1, 1, 0));
  c.finishColorVariance = colour("finishColorVariance", Color4F(0, 0, 0, 0));
  const float destination = number("blendFuncDestination", 771);
  c.blend = static_cast<int>(destination) == kGlOne ? BlendMode::Additive : BlendMode::Alpha;
  auto texture = dict.find("textureFileName");
  if (texture != dict.end()) c.textureFileName = texture->second.text;
  if (!ok) return false;

  if (emitterType != 0) {
    *error = "emitterType " + std::to_string(static_cast<int>(emitterType)) + " is not supported (only 0, gravity)";
    return false;
  }
  if (c.maxParticles < 1) {
    *error = "maxParticles must be at least 1";
    return false;
  }
  *out = c;
  return true;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
  if (texture_) texture_->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  ParticleSystem* system = new ParticleSystem();
  if (system->initWithFile(plistFile)) {
    system->autorelease();
    return system;
  }
  delete system;
  return nullptr;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
  ParticleSystem* system = new ParticleSystem();
  if (system->initWithConfig(config)) {
    system->autorelease();
    return system;
  }
  delete system;
  return nullptr;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(plistFile);
  if (path.empty()) {
    logWarning("ParticleSystem", "particle file \"%s\" not found", plistFile.c_str());
    return false;
  }
  bool read = false;
  const std::string text = files->getStringFromFile(path, &read);
  ParticleConfig config;
  std::string error = "cannot be read";
  if (!read || !parseConfig(text, &config, &error)) {
    logWarning("ParticleSystem", "particle file \"%s\": %s", plistFile.c_str(), error.c_str());
    return false;
  }
  if (!initWithConfig(config)) return false;
  if (!config.textureFileName.empty()) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string beside = folder + config.textureFileName;
    Texture2D* texture = files->isFileExist(beside) ? cache->addImage(beside) : cache->addImage(config.textureFileName);
    if (texture) {
      setTexture(texture);
    } else {
      logWarning("ParticleSystem", "particle file \"%s\": picture \"%s\" missing, particles drawn as squares",
                 plistFile.c_str(), config.textureFileName.c_str());
    }
  }
  return true;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
  if (!Node::init()) return false;
  if (config.maxParticles < 1) {
    logWarning("ParticleSystem", "maxParticles must be at least 1 (got %d)", config.maxParticles);
    return false;
  }
  config_ = config;
  particles_.reserve(static_cast<size_t>(config.maxParticles));
  setAnchorPoint(Vec2(0.5f, 0.5f));
  resetSystem();
  scheduleUpdate();
  return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
  if (texture) texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  particles_.clear();
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
}

Vec2 ParticleSystem::emitterPositionInParticleSpace() const {
  switch (positionType_) {
    case PositionType::Free:
      return convertToWorldSpace(getAnchorPointInPoints());
    case PositionType::Relative:
      return getNodeToParentTransform().apply(getAnchorPointInPoints());
    case PositionType::Grouped:
      break;
  }
  return getAnchorPointInPoints();
}

void ParticleSystem::emitOne() {
  const float life = std::max(0.0f, varied(config_.lifespan, config_.lifespanVariance));
  if (life <= 0) return;
  Particle p;
  p.timeToLive = life;
  p.origin = emitterPositionInParticleSpace();
  p.position = p.origin + Vec2(config_.sourcePositionVariance.x * randomMinus1To1(),
                               config_.sourcePositionVariance.y * randomMinus1To1());
  const float angle = varied(config_.angle, config_.angleVariance) * kPi / 180.0f;
  const float speed = varied(config_.speed, config_.speedVariance);
  p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
  p.radialAcceleration = varied(config_.radialAcceleration, config_.radialAccelerationVariance);
  p.tangentialAcceleration = varied(config_.tangentialAcceleration, config_.tangentialAccelerationVariance);
  p.color = variedColor(config_.startColor, config_.startColorVariance);
  const Color4F end = variedColor(config_.finishColor, config_.finishColorVariance);
  p.colorPerSecond = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                      (end.a - p.color.a) / life};
  p.size = std::max(0.0f, varied(config_.startSize, config_.startSizeVariance));
  const float endSize =
      config_.finishSize < 0 ? p.size : std::max(0.0f, varied(config_.finishSize, config_.finishSizeVariance));
  p.sizePerSecond = (endSize - p.size) / life;
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  if (dt < 0) return;
  // Existing particles age and move first; those emitted below start at their origin.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    Vec2 radial = p.position - p.origin;
    const float length = std::sqrt(radial.x * radial.x + radial.y * radial.y);
    radial = length > 0 ? radial * (1.0f / length) : Vec2();
    const Vec2 tangential(-radial.y, radial.x);
    const Vec2 acceleration = radial * p.radialAcceleration + tangential * p.tangentialAcceleration + config_.gravity;
    p.velocity = p.velocity + acceleration * dt;
    p.position = p.position + p.velocity * dt;
    p.color = {clamp01(p.color.r + p.colorPerSecond.r * dt), clamp01(p.color.g + p.colorPerSecond.g * dt),
               clamp01(p.color.b + p.colorPerSecond.b * dt), clamp01(p.color.a + p.colorPerSecond.a * dt)};
    p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
    ++i;
  }

  if (active_) {
    const float rate = config_.emissionRate > 0
                           ? config_.emissionRate
                           : static_cast<float>(config_.maxParticles) / std::max(config_.lifespan, 1e-3f);
    emitCounter_ += dt * rate;
    while (emitCounter_ >= 1.0f && getParticleCount() < config_.maxParticles) {
      emitOne();
      emitCounter_ -= 1.0f;
    }
    if (getParticleCount() >= config_.maxParticles) emitCounter_ = std::min(emitCounter_, 1.0f);
    elapsed_ += dt;
    if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
  }

  if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
    // The parent holds the last reference; keep this object alive until the frame ends.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
  }
}

void ParticleSystem::draw(RenderBackend* renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
  AffineTransform base = transform;  // Grouped: node space
  if (positionType_ == PositionType::Free) {
    base = transform.concat(getNodeToWorldTransform().inverted());
  } else if (positionType_ == PositionType::Relative) {
    base = transform.concat(getNodeToParentTransform().inverted());
  }
  const float opacity = displayedOpacity / 255.0f;
  const Rect source = texture_ ? Rect(0, 0, static_cast<float>(texture_->getPixelsWide()),
                                      static_cast<float>(texture_->getPixelsHigh()))
                               : Rect();
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    const AffineTransform at =
        base.concat(AffineTransform{1, 0, 0, 1, p.position.x - p.size / 2, p.position.y - p.size / 2});
    const Color4F tint(p.color.r, p.color.g, p.color.b, p.color.a * opacity);
    if (texture_) {
      renderer->drawTexture(texture_->getHandle(), source, Size(p.size, p.size), at, tint, config_.blend);
    } else {
      renderer->drawRect(Size(p.size, p.size), at, tint);
    }
  }
}

}  // namespace engine
