// The desktop keyboard layout covers every string once, and a key press reaches the instrument on the
// screen through the engine's key dispatch, plucking it as a finger would, pressed while Shift is held.
#include "GestureFixture.h"
#include "InputPump.h"
#include "KeyboardPlay.h"
#include "engine/Director.h"

namespace {

SDL_Event keyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat;
  return event;
}

}  // namespace

TEST(KeyboardLayout, EveryStringHasOneKeyLowOnTheBottomRow) {
  std::vector<int> keysOf(kXianCount, 0);
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const int xian = desktop::xianForScancode(static_cast<SDL_Scancode>(code));
    ASSERT_GE(xian, -1);
    ASSERT_LT(xian, kXianCount);
    if (xian >= 0) ++keysOf[xian];
  }
  for (int i = 0; i < kXianCount; ++i) EXPECT_EQ(keysOf[i], 1) << "string " << i;
  EXPECT_EQ(desktop::xianForScancode(SDL_SCANCODE_Z), 0);
  EXPECT_EQ(desktop::xianForScancode(SDL_SCANCODE_SLASH), 9);
  EXPECT_EQ(desktop::xianForScancode(SDL_SCANCODE_A), 10);
  EXPECT_EQ(desktop::xianForScancode(SDL_SCANCODE_APOSTROPHE), 20);
  for (SDL_Scancode back : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_AC_BACK})
    EXPECT_EQ(desktop::xianForScancode(back), -1) << "the back keys pluck nothing";
}

TEST_F(GestureTest, KeyPressesPluckTheRunningInstrument) {
  desktop::InputPump pump(engine::Director::getInstance()->getOpenGLView(), nullptr);
  SDL_Event up = keyDown(SDL_SCANCODE_G);
  up.type = SDL_KEYUP;
  desktop::InputTranslator translator(engine::Director::getInstance()->getOpenGLView());
  std::vector<desktop::InputCommand> commands;
  for (const SDL_Event& e : {keyDown(SDL_SCANCODE_G),                // string 14
                             keyDown(SDL_SCANCODE_B, KMOD_LSHIFT),   // string 4, pressed
                             keyDown(SDL_SCANCODE_B, KMOD_NONE, 1),  // a held key does not repeat
                             keyDown(SDL_SCANCODE_ESCAPE), up})
    translator.translate(e, &commands);
  ASSERT_TRUE(pump.apply(commands));

  EXPECT_EQ(pluckedStrings(), std::vector<int>({14, 4}));
  EXPECT_FLOAT_EQ(callsOf(Kind::PlayEffect)[1].pitch, 1.12246f);
  EXPECT_FALSE(zither->xian(4).pressed) << "the Shift pluck needs no press state";
}
