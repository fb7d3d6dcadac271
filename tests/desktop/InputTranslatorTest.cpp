// SDL events to app input: mouse as touch 0, fingers with stable small ids, design-unit positions
// under a stretched or letterboxed window, the back key from its three keys, the wheel, the
// scrolling keys and window commands.
#include <gtest/gtest.h>

#include "InputTranslator.h"
#include "engine/View.h"

namespace {

using desktop::InputCommand;
using Kind = InputCommand::Kind;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

class InputTranslatorTest : public ::testing::Test {
 protected:
  // A 2272 x 320 window over the 1136 x 640 design: x halves, y doubles.
  InputTranslatorTest() {
    view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::EXACT_FIT);
    view->setFrameSize(2272, 320);
  }
  ~InputTranslatorTest() override { view->release(); }
  engine::View* view = new engine::View("test", nullptr);
  desktop::InputTranslator translator{view};
  // Translates in order; a resize reaches the view as the frame loop applies it.
  std::vector<InputCommand> feed(const std::vector<SDL_Event>& events) {
    std::vector<InputCommand> out;
    for (const SDL_Event& e : events) {
      const size_t before = out.size();
      translator.translate(e, &out);
      for (size_t i = before; i < out.size(); ++i)
        if (out[i].kind == Kind::Resized)
          view->setFrameSize(static_cast<float>(out[i].width), static_cast<float>(out[i].height));
    }
    return out;
  }
};

TEST_F(InputTranslatorTest, MouseLeftButtonIsOneTouchInDesignUnits) {
  const auto out = feed({mouseMotion(5, 5),  // no button: nothing
                         mouseButton(SDL_MOUSEBUTTONDOWN, 200, 100), mouseMotion(400, 160),
                         mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
                         mouseButton(SDL_MOUSEBUTTONUP, 400, 160), mouseMotion(9, 9)});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, Kind::TouchBegan);
  EXPECT_EQ(out[0].touchId, 0);
  EXPECT_EQ(out[0].position, engine::Vec2(100, 200));
  EXPECT_EQ(out[1].kind, Kind::TouchMoved);
  EXPECT_EQ(out[1].position, engine::Vec2(200, 320));
  EXPECT_EQ(out[2].kind, Kind::TouchEnded);
}

TEST_F(InputTranslatorTest, FingersKeepStableIdsAndReuseFreedOnes) {
  const auto out = feed({finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f),
                         finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f), finger(SDL_FINGERUP, 77, 0.75f, 0.5f),
                         finger(SDL_FINGERDOWN, 99, 1.0f, 1.0f), finger(SDL_FINGERMOTION, 12, 0.2f, 0.2f),
                         finger(SDL_FINGERMOTION, 5, 0.3f, 0.3f),  // never went down: ignored
                         mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(out.size(), 6u);
  const struct {
    Kind kind;
    int id;
    engine::Vec2 at;
  } want[] = {{Kind::TouchBegan, 0, {568, 160}},  {Kind::TouchBegan, 1, {113.6f, 64}},
              {Kind::TouchMoved, 0, {852, 320}},  {Kind::TouchEnded, 0, {852, 320}},
              {Kind::TouchBegan, 0, {1136, 640}}, {Kind::TouchMoved, 1, {227.2f, 128}}};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].kind, want[i].kind) << i;
    EXPECT_EQ(out[i].touchId, want[i].id) << i;
    EXPECT_NEAR(out[i].position.x, want[i].at.x, 1e-3) << i;
    EXPECT_NEAR(out[i].position.y, want[i].at.y, 1e-3) << i;
  }
}

TEST_F(InputTranslatorTest, MouseAndFingerNeverShareAnId) {
  const auto out = feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].touchId, 0);
  EXPECT_EQ(out[1].touchId, 1);
}

TEST_F(InputTranslatorTest, KeysAndWindowEvents) {
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 568;
  resize.window.data2 = 640;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const auto out = feed({key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_BACKSPACE), key(SDL_KEYUP, SDLK_AC_BACK),
                         key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_a), key(SDL_KEYDOWN, SDLK_F11),
                         key(SDL_KEYDOWN, SDLK_F11, 1), resize, mouseButton(SDL_MOUSEBUTTONDOWN, 284, 320), quit});
  const std::vector<Kind> kinds = {Kind::BackKey, Kind::BackKey,    Kind::BackKey, Kind::ToggleFullscreen,
                                   Kind::Resized, Kind::TouchBegan, Kind::Quit};
  ASSERT_EQ(out.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(out[i].kind, kinds[i]) << i;
  EXPECT_EQ(out[4].width, 568);
  EXPECT_EQ(out[5].position, engine::Vec2(568, 320)) << "positions follow the new window size";
}

TEST_F(InputTranslatorTest, LosingTheFocusCancelsTheTouchesDown) {
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  const auto out = feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), focus,
                         mouseButton(SDL_MOUSEBUTTONUP, 10, 10), finger(SDL_FINGERUP, 3, 0.5f, 0.5f),
                         mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20)});
  const std::vector<Kind> kinds = {Kind::TouchBegan, Kind::TouchBegan, Kind::CancelTouches, Kind::TouchBegan};
  ASSERT_EQ(out.size(), kinds.size()) << "the lifts of cancelled touches are not passed on";
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(out[i].kind, kinds[i]) << i;
  EXPECT_EQ(out[3].touchId, 0);
}

TEST_F(InputTranslatorTest, LayoutKeysAndShiftBecomeEngineKeysWithTheirModifiers) {
  SDL_Event g{};
  g.type = SDL_KEYDOWN;
  g.key.keysym.scancode = SDL_SCANCODE_G;
  g.key.keysym.mod = KMOD_RSHIFT;
  SDL_Event shiftUp{};
  shiftUp.type = SDL_KEYUP;
  shiftUp.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  SDL_Event repeat = g;
  repeat.key.repeat = 1;
  const auto out = feed({g, repeat, shiftUp});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::KeyPressed);
  EXPECT_EQ(out[0].key, engine::letterKey('G'));
  EXPECT_EQ(out[0].modifiers, engine::KEY_MODIFIER_SHIFT);
  EXPECT_EQ(out[1].kind, Kind::KeyReleased);
  EXPECT_EQ(out[1].key, engine::KeyCode::LEFT_SHIFT);
}

}  // namespace

namespace {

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

}  // namespace
