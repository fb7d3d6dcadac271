// The browser's input as app input: every finger its own small id kept until it lifts, a lift or a
// cancel ending only its finger, CSS pixels through the pixel ratio to design units, the mouse as
// touch 0, keys by their code, and the page hidden or blurred lifting what was down.
#include <gtest/gtest.h>

#include "WebInputTranslator.h"
#include "engine/View.h"

namespace {

using engine::InputCommand;
using Kind = InputCommand::Kind;
using web::TouchPhase;
using web::WebTouch;

class WebInputTranslatorTest : public ::testing::Test {
 protected:
  // A 915 x 412 CSS-pixel page at pixel ratio 2: a 1830 x 824 canvas over the 1136 x 640 design.
  WebInputTranslatorTest() {
    view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::EXACT_FIT);
    view->setFrameSize(1830, 824);
    translator.setPixelRatio(2);
  }
  ~WebInputTranslatorTest() override { view->release(); }

  std::vector<InputCommand> touches(TouchPhase phase, const std::vector<WebTouch>& changed) {
    std::vector<InputCommand> out;
    translator.touches(phase, changed, &out);
    return out;
  }

  engine::View* view = new engine::View("test", nullptr);
  web::WebInputTranslator translator{view};
};

TEST_F(WebInputTranslatorTest, FingersKeepTheirIdsAndALiftEndsOnlyItsOwn) {
  auto out = touches(TouchPhase::Start, {{31, 457.5f, 206}, {7, 0, 0}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::TouchBegan);
  EXPECT_EQ(out[0].touchId, 0);
  EXPECT_EQ(out[0].position, engine::Vec2(568, 320));  // the page's centre is the design's
  EXPECT_EQ(out[1].touchId, 1);
  EXPECT_EQ(out[1].position, engine::Vec2(0, 0));

  out = touches(TouchPhase::End, {{31, 457.5f, 206}});  // finger 7 stays down
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::TouchEnded);
  EXPECT_EQ(out[0].touchId, 0);

  out = touches(TouchPhase::Move, {{7, 91.5f, 41.2f}, {31, 1, 1}});  // 31 has lifted: ignored
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::TouchMoved);
  EXPECT_EQ(out[0].touchId, 1);
  EXPECT_EQ(out[0].position, engine::Vec2(113.6f, 64));

  out = touches(TouchPhase::Start, {{40, 0, 0}, {7, 0, 0}});  // a new finger takes the freed id; 7 is down already
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].touchId, 0);

  out = touches(TouchPhase::Cancel, {{7, 10, 10}});  // the browser took finger 7: it ends where it was
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::TouchEnded);
  EXPECT_EQ(out[0].touchId, 1);
  EXPECT_TRUE(touches(TouchPhase::End, {{7, 10, 10}}).empty()) << "a finger ends once";
}

TEST_F(WebInputTranslatorTest, MouseIsTouchZeroAndWaitsWhileAFingerHoldsIt) {
  std::vector<InputCommand> out;
  translator.mouse(web::MousePhase::Move, 0, 5, 5, &out);  // no button down: nothing
  translator.touches(TouchPhase::Start, {{3, 0, 0}}, &out);
  translator.mouse(web::MousePhase::Down, 0, 10, 10, &out);  // id 0 is the finger's: the mouse waits
  translator.touches(TouchPhase::End, {{3, 0, 0}}, &out);
  translator.mouse(web::MousePhase::Down, 2, 10, 10, &out);  // not the main button
  translator.mouse(web::MousePhase::Down, 0, 91.5f, 41.2f, &out);
  translator.mouse(web::MousePhase::Move, 0, 183, 82.4f, &out);
  translator.mouse(web::MousePhase::Up, 0, 183, 82.4f, &out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[2].kind, Kind::TouchBegan);
  EXPECT_EQ(out[2].touchId, 0);
  EXPECT_EQ(out[2].position, engine::Vec2(113.6f, 64));
  EXPECT_EQ(out[3].kind, Kind::TouchMoved);
  EXPECT_EQ(out[4].kind, Kind::TouchEnded);
}

TEST_F(WebInputTranslatorTest, KeysByCodeWithRepeatsBackAndFullscreen) {
  struct Case {
    bool down;
    const char* code;
    bool repeat;
    std::vector<Kind> kinds;
    engine::KeyCode key;
  };
  const Case cases[] = {
      {true, "KeyQ", false, {Kind::KeyPressed}, engine::letterKey('Q')},
      {false, "Comma", false, {Kind::KeyReleased}, engine::KeyCode::COMMA},
      {true, "KeyQ", true, {}, engine::KeyCode::NONE},                         // a held key's repeats mean nothing
      {true, "ArrowUp", true, {Kind::KeyPressed}, engine::KeyCode::UP_ARROW},  // ...but a held scroll key scrolls on
      {true, "Escape", false, {}, engine::KeyCode::NONE},
      {false, "Escape", false, {Kind::BackKey}, engine::KeyCode::NONE},
      {false, "BrowserBack", false, {Kind::BackKey}, engine::KeyCode::NONE},
      {true, "F11", false, {Kind::ToggleFullscreen}, engine::KeyCode::NONE},
      {true, "F5", false, {}, engine::KeyCode::NONE},  // the browser keeps the keys the app has no use for
      {true, "Key", false, {}, engine::KeyCode::NONE},
  };
  for (const Case& c : cases) {
    std::vector<InputCommand> out;
    translator.key(c.down, c.code, c.repeat, true, &out);
    ASSERT_EQ(out.size(), c.kinds.size()) << c.code;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].kind, c.kinds[i]) << c.code;
    if (!out.empty() && (out[0].kind == Kind::KeyPressed || out[0].kind == Kind::KeyReleased)) {
      EXPECT_EQ(out[0].key, c.key) << c.code;
      EXPECT_EQ(out[0].modifiers, engine::KEY_MODIFIER_SHIFT) << c.code;
    }
  }
}

TEST_F(WebInputTranslatorTest, HiddenOrBlurredPageLiftsWhatWasDown) {
  touches(TouchPhase::Start, {{1, 0, 0}, {2, 0, 0}});
  std::vector<InputCommand> out;
  translator.visibility(true, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::EnterBackground);
  EXPECT_TRUE(touches(TouchPhase::End, {{1, 0, 0}}).empty()) << "forgotten while hidden";
  out.clear();
  translator.visibility(false, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::EnterForeground);
  EXPECT_EQ(out[1].kind, Kind::Redraw);

  EXPECT_EQ(touches(TouchPhase::Start, {{9, 0, 0}})[0].touchId, 0) << "ids start again from 0";
  out.clear();
  translator.blurred(&out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::CancelTouches);
  EXPECT_EQ(touches(TouchPhase::Start, {{9, 0, 0}}).size(), 1u) << "a blurred page's fingers are up";
}

TEST_F(WebInputTranslatorTest, WheelAndResize) {
  std::vector<InputCommand> out;
  translator.wheel(-150, &out);  // up the page: towards the top of the board
  translator.wheel(0, &out);
  translator.resized(2379, 1071, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Scroll);
  EXPECT_FLOAT_EQ(out[0].scroll, 1.5f);
  EXPECT_EQ(out[1].kind, Kind::Resized);
  EXPECT_EQ(out[1].width, 2379);
  EXPECT_EQ(out[1].height, 1071);
}

}  // namespace
