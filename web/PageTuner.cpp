// What the page's tests read of the tuner page: its figures and lines as shown, and where its needle
// and meter are, in CSS pixels of the page. Read through ccall; "{}" while no tuner is on screen.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "JsonText.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "tuner/TunerScene_iPhone.h"

using web::jsonText;

namespace {

TunerScene_iPhone* runningTuner() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* tuner = dynamic_cast<TunerScene_iPhone*>(child)) return tuner;
  return nullptr;
}

}  // namespace

// {"heard", "cents", "hz", "status", "marked", "needleX", "middleX", "halfWidth", "y"}: texts as on
// screen, the strings marked in tune; the needle's and the meter's middle x, the width of 50 cents
// and the meter's y, in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gz_web_tuner_view() {
  static std::string json;
  engine::Director* director = engine::Director::getInstance();
  const engine::View* view = director->getOpenGLView();
  TunerScene_iPhone* tuner = runningTuner();
  if (tuner == nullptr || view == nullptr) return "{}";
  const double ratio = emscripten_get_device_pixel_ratio();
  const float height = director->getWinSize().height;
  const float meterY = height - tuner->meterY();  // design units from the top
  const engine::Vec2 needle = view->designToWindow(engine::Vec2(tuner->needleX(), meterY));
  const engine::Vec2 middle = view->designToWindow(engine::Vec2(tuner->meterMiddleX(), meterY));
  const engine::Vec2 end =
      view->designToWindow(engine::Vec2(tuner->meterMiddleX() + TunerScene_iPhone::kMeterWidth / 2, meterY));
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, ",\"needleX\":%.2f,\"middleX\":%.2f,\"halfWidth\":%.2f,\"y\":%.2f}",
                needle.x / ratio, middle.x / ratio, (end.x - middle.x) / ratio, middle.y / ratio);
  std::string marked = "[";
  for (int i = 0; i < kXianCount; ++i) {
    if (!tuner->session().tuned(i)) continue;
    if (marked.size() > 1) marked += ",";
    marked += std::to_string(i);
  }
  marked += "]";
  json = "{\"heard\":" + jsonText(tuner->heardText()) + ",\"cents\":" + jsonText(tuner->centsText()) +
         ",\"hz\":" + jsonText(tuner->hzText()) + ",\"status\":" + jsonText(tuner->statusText()) +
         ",\"marked\":" + marked + numbers;
  return json.c_str();
}
