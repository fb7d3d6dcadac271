// The desktop's input path into the instrument: a touch's moves reach the scene once a frame at the
// latest position, while presses, lifts and keys are dispatched as they come, in the order made.
#include <SDL.h>

#include "GestureFixture.h"
#include "InputPump.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"

namespace {

using desktop::InputCommand;

InputCommand touch(InputCommand::Kind kind, const engine::Vec2& at) {
  InputCommand c{kind, 0, at};
  return c;
}

SDL_Event keyDown(SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = scancode;
  return e;
}

SDL_Event mouseButton(Uint32 type, const engine::Vec2& at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  return e;
}

}  // namespace

class DesktopInputTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    engine::EventListenerTouchAllAtOnce* counter = engine::EventListenerTouchAllAtOnce::create();
    counter->onTouchesMoved = [this](const std::vector<engine::Touch*>&, engine::Event*) { ++moveEvents; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(counter, -1);
    pump = std::make_unique<desktop::InputPump>(engine::Director::getInstance()->getOpenGLView(), nullptr);
  }
  std::unique_ptr<desktop::InputPump> pump;  // over the harness's view
  int moveEvents = 0;
};

TEST_F(DesktopInputTest, ABurstOfTwentyOneUnitMotionsInOneFrameIsOneMove) {
  std::vector<InputCommand> burst = {touch(InputCommand::Kind::TouchBegan, onRight(15))};
  for (int n = 1; n <= 20; ++n)
    burst.push_back(touch(InputCommand::Kind::TouchMoved, onRight(15, static_cast<float>(n))));
  ASSERT_TRUE(pump->apply(burst));
  EXPECT_EQ(moveEvents, 0) << "moves wait for the frame";
  pump->flushMoves();
  EXPECT_EQ(moveEvents, 1);
  EXPECT_TRUE(zither->xian(15).lunzhiOn) << "one move of 20 units rubs, as on a phone";
  pump->flushMoves();
  EXPECT_EQ(moveEvents, 1) << "nothing new, nothing sent";
}

TEST_F(DesktopInputTest, HeldMovesGoOutBeforeALaterLift) {
  scrollToTop();
  ASSERT_TRUE(pump->apply(
      {touch(InputCommand::Kind::TouchBegan, onRight(3)), touch(InputCommand::Kind::TouchMoved, onRight(5)),
       touch(InputCommand::Kind::TouchMoved, onRight(7)), touch(InputCommand::Kind::TouchEnded, onRight(7))}));
  EXPECT_EQ(moveEvents, 1);
  EXPECT_EQ(pluckedStrings(), std::vector<int>({3, 4, 5, 6, 7})) << "the glissando, then the lift";
}

TEST_F(DesktopInputTest, KeyPressesAndAClickInOneBatchSoundInTheOrderMade) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // Keys of strings on screen (a key of an off-screen string scrolls the board first).
  for (SDL_Event e : {keyDown(SDL_SCANCODE_J), mouseButton(SDL_MOUSEBUTTONDOWN, onRight(15)),
                      mouseButton(SDL_MOUSEBUTTONUP, onRight(15)), keyDown(SDL_SCANCODE_K)})
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  EXPECT_TRUE(pump->serveQueued());
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  EXPECT_EQ(pluckedStrings(), std::vector<int>({16, 15, 17}));
}
