// Input under --keep-aspect: the design area letterboxed in a window of another shape, clicks and
// fingers measured from its corner; and the wheel, scrolling keys and redraw events of the window
// as the translator turns them into commands.
#include <gtest/gtest.h>

#include "InputTranslator.h"
#include "engine/View.h"

namespace {

using desktop::InputCommand;

SDL_Event mouseButton(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

}  // namespace

TEST(Letterbox, DesignAreaFitsTheWindowEvenlyAndCentred) {
  const engine::Size design(1136, 640);
  const engine::Rect wide = engine::designAreaInWindow(design, {1600, 700}, engine::ResolutionPolicy::SHOW_ALL);
  EXPECT_FLOAT_EQ(wide.size.height, 700);
  EXPECT_FLOAT_EQ(wide.size.width, 1136 * 700 / 640.0f);
  EXPECT_FLOAT_EQ(wide.origin.x, (1600 - wide.size.width) / 2);
  EXPECT_FLOAT_EQ(wide.origin.y, 0);
  const engine::Rect tall = engine::designAreaInWindow(design, {568, 640}, engine::ResolutionPolicy::SHOW_ALL);
  EXPECT_FLOAT_EQ(tall.size.width, 568);
  EXPECT_FLOAT_EQ(tall.size.height, 320);
  EXPECT_FLOAT_EQ(tall.origin.y, 160);
  const engine::Rect stretched = engine::designAreaInWindow(design, {1600, 700}, engine::ResolutionPolicy::EXACT_FIT);
  EXPECT_FLOAT_EQ(stretched.size.width, 1600);
  EXPECT_FLOAT_EQ(stretched.origin.x, 0);
}

TEST(Letterbox, ClicksAndFingersMapToTheDesignArea) {
  engine::View* view = new engine::View("letterbox", nullptr);
  view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::EXACT_FIT);
  view->setFrameSize(1600, 700);
  desktop::InputTranslator translator(view);
  translator.setPolicy(engine::ResolutionPolicy::SHOW_ALL);
  std::vector<InputCommand> out;
  translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 800, 350), &out);
  translator.translate(mouseButton(SDL_MOUSEBUTTONUP, 800, 350), &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].position.x, 568, 0.01f) << "the window's centre is the design centre";
  EXPECT_NEAR(out[0].position.y, 320, 0.01f);

  const float left = (1600 - 1136 * 700 / 640.0f) / 2;
  out.clear();
  translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(left) + 1, 699), &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].position.x, (static_cast<int>(left) + 1 - left) * 640 / 700.0f, 0.01f);
  EXPECT_NEAR(out[0].position.y, 699 * 640 / 700.0f, 0.01f);

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.05f;  // in the left border
  finger.tfinger.y = 0.5f;
  out.clear();
  translator.translate(finger, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LT(out[0].position.x, 0) << "the border lies outside the design area";
  EXPECT_NEAR(out[0].position.y, 320, 0.01f);
  view->release();
}

TEST(WindowEvents, WheelScrollKeysAndExposeMeanScrollsKeysAndRedraws) {
  struct Case {
    const char* name;
    SDL_Event event;
    InputCommand::Kind kind;  // of the one command, when `count` is 1
    size_t count;
    float scroll;
    engine::KeyCode key;
  };
  auto wheel = [](float y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = direction;
    return e;
  };
  auto key = [](SDL_Scancode code, Uint8 repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  };
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  using K = InputCommand::Kind;
  using C = engine::KeyCode;
  const Case cases[] = {
      {"wheel up", wheel(1, SDL_MOUSEWHEEL_NORMAL), K::Scroll, 1, 1, C::NONE},
      {"wheel down", wheel(-2, SDL_MOUSEWHEEL_NORMAL), K::Scroll, 1, -2, C::NONE},
      {"touchpad, natural scrolling", wheel(0.25f, SDL_MOUSEWHEEL_FLIPPED), K::Scroll, 1, -0.25f, C::NONE},
      {"sideways only", wheel(0, SDL_MOUSEWHEEL_NORMAL), K::Scroll, 0, 0, C::NONE},
      {"page up", key(SDL_SCANCODE_PAGEUP, 0), K::KeyPressed, 1, 0, C::PAGE_UP},
      {"page down held", key(SDL_SCANCODE_PAGEDOWN, 1), K::KeyPressed, 1, 0, C::PAGE_DOWN},
      {"arrow up", key(SDL_SCANCODE_UP, 0), K::KeyPressed, 1, 0, C::UP_ARROW},
      {"arrow down held", key(SDL_SCANCODE_DOWN, 1), K::KeyPressed, 1, 0, C::DOWN_ARROW},
      {"a string key held", key(SDL_SCANCODE_Z, 1), K::KeyPressed, 0, 0, C::NONE},
      {"exposed", window(SDL_WINDOWEVENT_EXPOSED), K::Redraw, 1, 0, C::NONE},
      {"restored", window(SDL_WINDOWEVENT_RESTORED), K::Redraw, 1, 0, C::NONE},
      {"moved", window(SDL_WINDOWEVENT_MOVED), K::Redraw, 0, 0, C::NONE},
  };
  engine::View* view = new engine::View("events", nullptr);
  desktop::InputTranslator translator(view);
  for (const Case& c : cases) {
    std::vector<InputCommand> out;
    translator.translate(c.event, &out);
    ASSERT_EQ(out.size(), c.count) << c.name;
    if (c.count == 0) continue;
    EXPECT_EQ(out[0].kind, c.kind) << c.name;
    EXPECT_FLOAT_EQ(out[0].scroll, c.scroll) << c.name;
    EXPECT_EQ(out[0].key, c.key) << c.name;
  }
  view->release();
}
