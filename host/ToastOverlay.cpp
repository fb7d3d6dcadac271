// The toast is a node kept on top of the running scene: every frame it follows scene switches and
// its opacity follows its own clock (not actions, which a replaced scene's cleanup would stop).
#include "ToastOverlay.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace host {
namespace {

const char* const kScheduleKey = "host-toast";
const char* const kFont = "WenQuanYi Micro Hei";
const float kFontSize = 26;
const float kPadX = 28, kPadY = 16, kRadius = 14;
const float kMaxTextWidth = 1000;
const engine::Color4B kBoxColor(24, 24, 24, 200);

// A filled rounded rectangle of w x h built from horizontal strips: one for the straight middle,
// and one per unit of the corner radius above and below it, each inset along the corner's circle.
engine::Node* makeRoundedBox(float w, float h, float r) {
  engine::Node* box = engine::Node::create();
  box->setContentSize(engine::Size(w, h));
  box->setCascadeOpacityEnabled(true);
  r = std::min(r, std::min(w, h) / 2);
  const auto strip = [&](float x, float y, float width, float height) {
    engine::LayerColor* layer = engine::LayerColor::create(kBoxColor, width, height);
    layer->setPosition(x, y);
    box->addChild(layer);
  };
  strip(0, r, w, h - 2 * r);
  const int rows = static_cast<int>(std::ceil(r));
  for (int i = 0; i < rows; ++i) {
    const float dy = r - (i + 0.5f);  // distance of the row's middle from the corner circle's centre
    const float inset = r - std::sqrt(std::max(0.0f, r * r - dy * dy));
    strip(inset, i, w - 2 * inset, 1);          // bottom rows, i = 0 outermost
    strip(inset, h - i - 1, w - 2 * inset, 1);  // top rows
  }
  return box;
}

}  // namespace

const int ToastOverlay::kZOrder = INT_MAX;

ToastOverlay::~ToastOverlay() { drop(); }

namespace {
// `longer` says what `shorter` says and more: a notice that repeats the one before it.
bool repeatsAndAdds(const std::string& longer, const std::string& shorter) {
  return longer.size() > shorter.size() && longer.compare(0, shorter.size(), shorter) == 0;
}
}  // namespace

void ToastOverlay::show(const std::string& text) {
  if (text.empty()) return;
  if (!toast_) {
    display(text);
    return;
  }
  if (waiting_.empty()) {
    if (text == text_) {
      elapsed_ = 0;  // the same notice again: its time starts over
      tick(0);
      return;
    }
    if (repeatsAndAdds(text, text_)) {
      display(text);
      return;
    }
  } else if (text == waiting_.back()) {
    return;
  } else if (repeatsAndAdds(text, waiting_.back())) {
    waiting_.back() = text;
    return;
  }
  if (waiting_.size() == kMaxWaiting) {
    engine::logWarning("LocalHost", "toast: too many waiting; \"%s\" is not shown", waiting_.front().c_str());
    waiting_.pop_front();
  }
  waiting_.push_back(text);
}

bool ToastOverlay::display(const std::string& text) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kFont, kFontSize);
  if (!label) {
    engine::logWarning("LocalHost", "toast: cannot draw \"%s\"", text.c_str());
    return false;
  }
  drop();
  engine::Size textSize = label->getContentSize();
  if (textSize.width > kMaxTextWidth) {  // a long text is shrunk to fit the screen
    label->setScale(kMaxTextWidth / textSize.width);
    textSize = engine::Size(kMaxTextWidth, textSize.height * kMaxTextWidth / textSize.width);
  }
  const float w = textSize.width + 2 * kPadX, h = textSize.height + 2 * kPadY;
  engine::Node* toast = makeRoundedBox(w, h, kRadius);
  label->setPosition(w / 2, h / 2);
  toast->addChild(label);
  toast->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  toast->setPosition(win.width / 2, win.height * 0.18f);
  toast->retain();
  toast_ = toast;
  text_ = text;
  elapsed_ = 0;
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { tick(dt); }, this, 0, false,
                                                            kScheduleKey);
  tick(0);
  return true;
}

void ToastOverlay::tick(float dt) {
  if (!toast_) return;
  elapsed_ += dt;
  if (elapsed_ >= kShowSeconds + kFadeSeconds) {
    drop();
    // The next waiting notice has the screen; one that cannot be drawn gives it to the one after.
    while (!waiting_.empty()) {
      const std::string next = waiting_.front();
      waiting_.pop_front();
      if (display(next)) break;
    }
    return;
  }
  const float fade = std::clamp((elapsed_ - kShowSeconds) / kFadeSeconds, 0.0f, 1.0f);
  toast_->setOpacity(static_cast<uint8_t>(std::lround(255 * (1 - fade))));
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene && toast_->getParent() != scene) {
    if (toast_->getParent()) toast_->removeFromParentAndCleanup(false);
    scene->addChild(toast_, kZOrder);
  }
}

void ToastOverlay::drop() {
  if (!toast_) return;
  engine::Director::getInstance()->getScheduler()->unschedule(kScheduleKey, this);
  if (toast_->getParent()) toast_->removeFromParentAndCleanup(true);
  toast_->release();
  toast_ = nullptr;
  text_.clear();
}

}  // namespace host
