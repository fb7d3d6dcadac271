// Scrolling the board from a computer: wheel, scrolling keys and the strip move it as the matching
// drag of the thumb would and stop where the thumb stops; a key pluck brings its string into view.
#include <functional>

#include "GestureFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/NullRenderBackend.h"

namespace {

engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

constexpr float kThumbX = 1136 - 20;  // on the strip and the thumb
constexpr float kTopBoardY = -(1486.0f - 640.0f);
constexpr float kSpacing = (721.0f - 32.0f) / 20 * 2;  // neighbouring strings, design units

}  // namespace

class ScrollingTest : public GestureTest {
 protected:
  engine::Node* thumb() const { return zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag); }
  // A drag of the thumb from where it is to view y `to`.
  void dragThumbTo(float to) {
    began({{5, {kThumbX, 640 - thumb()->getPositionY()}}});
    moved({{5, {kThumbX, to}}});
    ended({{5, {kThumbX, to}}});
  }
};

TEST_F(ScrollingTest, WheelAndKeysMoveTheBoardAsTheMatchingThumbDrag) {
  struct Case {
    const char* name;
    std::function<void()> input;
    float boardRise;  // design units the view moves towards the top of the board
  };
  const float page = 640 - kSpacing;
  const Case cases[] = {
      {"wheel notch up", [] { dispatcher()->dispatchMouseScroll(1); }, kSpacing},
      {"wheel notch down", [] { dispatcher()->dispatchMouseScroll(-1); }, -kSpacing},
      {"touchpad fraction", [] { dispatcher()->dispatchMouseScroll(0.25f); }, kSpacing / 4},
      {"arrow up", [] { dispatcher()->dispatchKeyPressed(engine::KeyCode::UP_ARROW); }, kSpacing},
      {"arrow down", [] { dispatcher()->dispatchKeyPressed(engine::KeyCode::DOWN_ARROW); }, -kSpacing},
      {"page up", [] { dispatcher()->dispatchKeyPressed(engine::KeyCode::PAGE_UP); }, page},       // stops at the top
      {"page down", [] { dispatcher()->dispatchKeyPressed(engine::KeyCode::PAGE_DOWN); }, -page},  // and at the bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dragThumbTo(320);  // the middle: half the scroll range either way
    const float startBoard = board()->getPositionY();
    ASSERT_FLOAT_EQ(startBoard, kTopBoardY / 2);
    c.input();
    harness->step();
    const float thumbY = thumb()->getPositionY();
    const float boardY = board()->getPositionY();
    const float expected = std::max(kTopBoardY, std::min(0.0f, startBoard - c.boardRise));
    EXPECT_NEAR(boardY, expected, 1e-3f);
    // The thumb drag to the place the input left the thumb puts the board at the same place.
    dragThumbTo(320);
    dragThumbTo(640 - thumbY);
    EXPECT_NEAR(board()->getPositionY(), boardY, 1e-3f);
  }
  EXPECT_TRUE(pluckedStrings().empty()) << "scrolling plucks nothing";
}

TEST_F(ScrollingTest, ScrollingStopsAtBothEndsLikeTheThumb) {
  for (int i = 0; i < 30; ++i) dispatcher()->dispatchMouseScroll(1);
  EXPECT_FLOAT_EQ(thumb()->getPositionY(), 640 - 52);
  EXPECT_FLOAT_EQ(board()->getPositionY(), kTopBoardY);
  for (int i = 0; i < 3; ++i) dispatcher()->dispatchKeyPressed(engine::KeyCode::PAGE_DOWN);
  EXPECT_FLOAT_EQ(thumb()->getPositionY(), 52);
  EXPECT_FLOAT_EQ(board()->getPositionY(), 0);
  dispatcher()->dispatchKeyPressed(engine::KeyCode::DOWN_ARROW);
  EXPECT_FLOAT_EQ(board()->getPositionY(), 0);
}

TEST_F(ScrollingTest, AClickOnTheStripMovesTheThumbThereAndDragsIt) {
  began({{0, {kThumbX, 200}}});  // well above the thumb, which sits at the bottom
  EXPECT_FLOAT_EQ(thumb()->getPositionY(), 440);
  const float atClick = board()->getPositionY();
  moved({{0, {kThumbX, 100}}});
  EXPECT_FLOAT_EQ(thumb()->getPositionY(), 540);
  ended({{0, {kThumbX, 100}}});
  EXPECT_EQ(zither->scrollButton, nullptr);
  const float afterDrag = board()->getPositionY();

  // The same places reached by dragging the thumb itself.
  dragThumbTo(200);
  EXPECT_FLOAT_EQ(board()->getPositionY(), atClick);
  dragThumbTo(100);
  EXPECT_FLOAT_EQ(board()->getPositionY(), afterDrag);

  harness->tap(kThumbX, 2);  // beyond the thumb's margin: the thumb stops at the top
  EXPECT_FLOAT_EQ(thumb()->getPositionY(), 640 - 52);
  EXPECT_FLOAT_EQ(board()->getPositionY(), kTopBoardY);
  EXPECT_TRUE(pluckedStrings().empty());
}

TEST_F(ScrollingTest, DemonstrationKeepsTheScrollToItself) {
  teaching = true;
  teachingMode = 0;
  dispatcher()->dispatchMouseScroll(3);
  dispatcher()->dispatchKeyPressed(engine::KeyCode::PAGE_UP);
  teaching = false;
  EXPECT_FLOAT_EQ(board()->getPositionY(), 0);
}

TEST_F(ScrollingTest, AKeyPluckOfAnOffScreenStringScrollsItIntoView) {
  // Unscrolled, the bottom of the board shows: the lowest strings (0, 1 ...) are above the window.
  ASSERT_LT(viewYOf(0), 0);
  zither->pluckFromKey(0, false);
  EXPECT_NEAR(viewYOf(0), kSpacing / 2, 1e-3f) << "the nearest scroll: just inside the top edge";
  EXPECT_FLOAT_EQ(board()->getPositionY(), boardYForThumb(zither->currentFrame(), thumb()->getPositionY()));

  const float shown = board()->getPositionY();
  zither->pluckFromKey(5, false);  // on screen already
  EXPECT_FLOAT_EQ(board()->getPositionY(), shown);

  zither->pluckFromKey(20, true);
  EXPECT_NEAR(viewYOf(20), 640 - kSpacing / 2, 1e-3f) << "just inside the bottom edge";
  EXPECT_EQ(pluckedStrings(), std::vector<int>({0, 5, 20}));
}

TEST_F(ScrollingTest, TheIdleInstrumentDrawsNothingUntilItScrolls) {
  harness->advance(1.0f);  // opening animations over
  const auto drawn = [&] { return harness->backend()->counters().frames; };
  const int before = drawn();
  harness->advance(2.0f);
  EXPECT_EQ(drawn(), before) << "two idle seconds, no frame drawn";
  dispatcher()->dispatchMouseScroll(1);
  harness->step();
  EXPECT_EQ(drawn(), before + 1);
  harness->advance(1.0f);
  EXPECT_EQ(drawn(), before + 1);
}

TEST_F(ScrollingTest, TheSideMenuStaysInTheWindowAtEitherEndAndItsRecordToggleAnswersAClick) {
  auto sideItem = [&](int tag) { return board()->getChildByTag(ZitherScene_iPhone::kSideMenuTag)->getChildByTag(tag); };
  // Window y (origin bottom) of a board child or of an item of the side menu.
  auto windowY = [](engine::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()).y; };
  engine::Node* toggle = sideItem(ZitherScene_iPhone::kRecordToggleTag);
  const float toggleY = windowY(toggle);
  const float moreY = windowY(sideItem(ZitherScene_iPhone::kMoreButtonTag));
  const float clockY = windowY(board()->getChildByTag(ZitherScene_iPhone::kRecordClockTag));
  ASSERT_FLOAT_EQ(toggleY, 300);

  struct End {
    const char* how;
    std::function<void()> scroll;
    float boardY;  // where the scroll ends, or kByTheString: just far enough to show the string
  };
  constexpr float kByTheString = 1;
  const End ends[] = {
      {"a key pluck of the lowest string", [&] { zither->pluckFromKey(0, false); }, kByTheString},
      {"page up to the top",
       [] {
         for (int i = 0; i < 3; ++i) dispatcher()->dispatchKeyPressed(engine::KeyCode::PAGE_UP);
       },
       kTopBoardY},
      {"a key pluck of the highest string", [&] { zither->pluckFromKey(20, false); }, kByTheString},
      {"the thumb dragged to the bottom", [&] { dragThumbTo(640); }, 0},
      {"the thumb dragged to the top", [&] { dragThumbTo(0); }, kTopBoardY},
      {"the wheel to the bottom",
       [] {
         for (int i = 0; i < 30; ++i) dispatcher()->dispatchMouseScroll(-1);
       },
       0},
  };
  bool recording = false;
  for (const End& e : ends) {
    SCOPED_TRACE(e.how);
    e.scroll();
    harness->step();
    if (e.boardY != kByTheString) {
      EXPECT_FLOAT_EQ(board()->getPositionY(), e.boardY);
    }
    EXPECT_FLOAT_EQ(windowY(toggle), toggleY);
    EXPECT_FLOAT_EQ(windowY(sideItem(ZitherScene_iPhone::kMoreButtonTag)), moreY);
    EXPECT_FLOAT_EQ(windowY(board()->getChildByTag(ZitherScene_iPhone::kRecordClockTag)), clockY);
    const engine::Vec2 at = toggle->getParent()->convertToWorldSpace(toggle->getPosition());
    harness->tap(at.x, 640 - at.y, 9);
    recording = !recording;
    EXPECT_EQ(zither->isRecording, recording) << "the click reached the toggle";
  }
  // The more pop-up opened at the top of the board opens beside its button, in the window.
  dragThumbTo(0);
  zither->showMoreMenu(nullptr);
  EXPECT_FLOAT_EQ(windowY(board()->getChildByTag(ZitherScene_iPhone::kMoreMenuBackgroundTag)), 170);
}
