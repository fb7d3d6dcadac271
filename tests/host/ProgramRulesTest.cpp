// The rules both programs share: the key rules (what a held, a repeated, a back or a full-screen key
// means) and the frame step's length (the first frame, a stall capped).
#include <gtest/gtest.h>

#include <vector>

#include "FrameStep.h"
#include "KeyRules.h"

namespace {

using engine::InputCommand;
using engine::KeyCode;
using host::KeyRole;
using Kind = InputCommand::Kind;

TEST(KeyRules, RepeatsBackKeysFullScreenAndShift) {
  struct Case {
    bool down, repeat;
    KeyCode key;
    KeyRole role;
    bool shift;
    std::vector<Kind> kinds;
    const char* what;
  };
  const Case cases[] = {
      {true, true, KeyCode::DOWN_ARROW, KeyRole::Plain, false, {Kind::KeyPressed}, "a held scrolling key scrolls on"},
      {true, true, KeyCode::PAGE_UP, KeyRole::Plain, false, {Kind::KeyPressed}, "a held page key scrolls on"},
      {false, true, KeyCode::UP_ARROW, KeyRole::Plain, false, {}, "a repeated release means nothing"},
      {true, true, engine::letterKey('G'), KeyRole::Plain, false, {}, "a held string key plucks once"},
      {true, false, KeyCode::NONE, KeyRole::Fullscreen, false, {Kind::ToggleFullscreen}, "F11 toggles when pressed"},
      {false, false, KeyCode::NONE, KeyRole::Fullscreen, false, {}, "and not again when let go"},
      {true, true, KeyCode::NONE, KeyRole::Fullscreen, false, {}, "nor while held"},
      {true, false, KeyCode::NONE, KeyRole::Back, false, {}, "the back key waits for its release"},
      {false, false, KeyCode::NONE, KeyRole::Back, false, {Kind::BackKey}, "and acts then"},
      {true, false, KeyCode::NONE, KeyRole::Plain, true, {}, "a key the app has no use for"},
  };
  for (const Case& c : cases) {
    std::vector<InputCommand> out;
    host::translateKey(c.down, c.repeat, c.key, c.role, c.shift, &out);
    std::vector<Kind> kinds;
    for (const InputCommand& command : out) kinds.push_back(command.kind);
    EXPECT_EQ(kinds, c.kinds) << c.what;
  }

  // Shift travels with the key pressed and with its release, each as it is at that moment.
  std::vector<InputCommand> out;
  host::translateKey(true, false, engine::letterKey('A'), KeyRole::Plain, true, &out);
  host::translateKey(false, false, engine::letterKey('A'), KeyRole::Plain, false, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, engine::letterKey('A'));
  EXPECT_EQ(out[0].modifiers, engine::KEY_MODIFIER_SHIFT);
  EXPECT_EQ(out[1].kind, Kind::KeyReleased);
  EXPECT_EQ(out[1].modifiers, engine::KEY_MODIFIER_NONE);
}

TEST(FrameStep, TheFirstFrameIsOneIntervalAndAStallIsCapped) {
  const double interval = 1.0 / 60;
  EXPECT_DOUBLE_EQ(host::frameStepSeconds(0, 5.0, interval), interval);  // the clock ran before the first frame
  EXPECT_DOUBLE_EQ(host::frameStepSeconds(1, 0.02, interval), 0.02);
  EXPECT_DOUBLE_EQ(host::frameStepSeconds(7, 3.0, interval), host::kMaxStepSeconds);
}

}  // namespace
