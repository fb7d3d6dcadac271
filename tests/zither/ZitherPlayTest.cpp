// Plucks, soft plucks, tremolos, labels and string animation of the instrument scene, as the
// audio engine's call record and the board's nodes show them.
#include <functional>

#include "ZitherFixture.h"
#include "engine/Action.h"

using Kind = engine::AudioCall::Kind;

TEST_F(ZitherTest, PluckSoundsAtTheFactorOfKeyAndPress) {
  struct Case {
    int key, string;
    bool pressed;
    const char* file;
    float pitch;
    const char* label;
  };
  const Case cases[] = {
      {1, 4, false, "zheng_forte_1_6.mp3", 1.0f, "six--_ipad.png"},
      {1, 4, true, "zheng_forte_1_6.mp3", 1.12246f, "seven--_ipad.png"},
      {5, 2, true, "zheng_forte_1_3.mp3", 1.1892f, "seven---_ipad.png"},
      {3, 2, false, "zheng_forte_1_3.mp3", 1.05946f, "five--_ipad.png"},
      {6, 0, false, "zheng_forte_1_1.mp3", 0.943874f, "three---_ipad.png"},
      {7, 3, false, "zheng_forte_1_5.mp3", 0.943874f, "three--_ipad.png"},
      {2, 2, false, "zheng_forte_1_3.mp3", 1.05946f, "one--_ipad.png"},
  };
  for (const Case& c : cases) {
    biandiao = c.key;
    zither->yinjieWithSound();
    zither->changeSoundXishu();
    zither->xianBoard().setPressed(c.string, c.pressed, zither->xian(c.string).anyinPitch);
    audio()->clearCallRecord();
    harness->clearLog();
    zither->startXianActionWithIndex(c.string);
    const auto plays = callsOf(Kind::PlayEffect);
    ASSERT_EQ(plays.size(), 1u) << "key " << c.key << " string " << c.string;
    EXPECT_EQ(plays[0].file, c.file);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, c.pitch) << "key " << c.key << " string " << c.string;
    EXPECT_FLOAT_EQ(plays[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(plays[0].gain, 1.0f);
    EXPECT_FLOAT_EQ(zither->xian(c.string).anyinPitch, c.pitch);
    const int k = c.string + (c.pressed ? 21 : 0);
    EXPECT_TRUE(harness->logContains("yinjieArray[" + std::to_string(k) + "] = " + c.label))
        << "key " << c.key << " string " << c.string << ": " << zither->yinjie(k);
  }
}

TEST_F(ZitherTest, PluckLabelFlashesAtTheBridgeAndIsRemoved) {
  zither->startXianActionWithIndex(12);
  harness->step(0.05f, 2);
  zither->startXianActionWithIndex(12);  // a second quick pluck: a second label with its own life
  std::vector<engine::Node*> shown = labels();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->getPosition(), engine::Vec2((244 + 44) * 2.0f, restY(12)));
  EXPECT_EQ(shown[1]->getOpacity(), 150);
  harness->step(0.1f, 1);  // first label at 0.2 s
  EXPECT_EQ(labels()[0]->getOpacity(), 255);
  harness->step(0.1f, 3);  // first at 0.5 s: gone; second at 0.4 s
  ASSERT_EQ(labels().size(), 1u);
  EXPECT_EQ(labels()[0], shown[1]);
  harness->step(0.1f, 1);
  EXPECT_TRUE(labels().empty());
}

TEST_F(ZitherTest, QuickPlucksKeepOneVibrationAndEndExactlyAtRest) {
  engine::Node* string7 = rightPart(7);
  for (int pluck = 0; pluck < 3; ++pluck) {
    zither->startXianActionWithIndex(7);
    EXPECT_EQ(string7->getNumberOfRunningActions(), 1u);
    ASSERT_NE(string7->getActionByTag(0), nullptr);
    if (pluck < 2) harness->step(0.02f, 5);  // 0.1 s apart: the picture is mid-swing when plucked again
  }
  harness->step(0.02f, 47);  // 0.94 s after the last pluck: still swinging
  EXPECT_EQ(string7->getNumberOfRunningActions(), 1u);
  harness->step(0.02f, 1);  // 0.96 s
  EXPECT_EQ(string7->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(string7->getPositionY(), restY(7));
  EXPECT_EQ(string7->getPositionX(), (176 + 44) * 2.0f);
}

TEST_F(ZitherTest, VibrationSwingsHalfAUnitEachWay) {
  engine::Node* string9 = rightPart(9);
  zither->startXianActionWithIndex(9);
  harness->step(0.048f, 1);
  EXPECT_NEAR(string9->getPositionY(), restY(9) + 0.5f, 1e-4);
  harness->step(0.048f, 1);
  EXPECT_NEAR(string9->getPositionY(), restY(9) - 0.5f, 1e-4);
}

TEST_F(ZitherTest, SoftPluckUnderARestingFingerAndDamping) {
  zither->xianBoard().setRestOfTouch(1, 6);
  zither->xianBoard().setPressed(6, true, zither->xian(6).anyinPitch);  // the press does not apply to a soft pluck
  zither->startXianActionWithIndex(6);
  auto plays = callsOf(Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].file, "zheng_forte_fan_2_2.mp3") << "the harmonic of the string";
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(plays[0].pan, 0.0f);
  EXPECT_FLOAT_EQ(plays[0].gain, 0.5f);
  EXPECT_TRUE(zither->xian(6).bending);
  EXPECT_TRUE(harness->logContains("yinjieArray[6] = "));

  harness->step(0.03f, 1);
  zither->stopXianActiongWithIndex(6);  // damping: the picture is back at once, the sound rings on
  EXPECT_FALSE(zither->xian(6).bending);
  EXPECT_EQ(rightPart(6)->getActionByTag(0), nullptr);
  EXPECT_EQ(rightPart(6)->getPositionY(), restY(6));
  EXPECT_TRUE(callsOf(Kind::StopEffect).empty());
}

TEST_F(ZitherTest, DisabledStringDoesNothingAtAll) {
  zither->xianBoard().setEnabled(3, false);
  zither->startXianActionWithIndex(3);
  zither->lunzhiWithIndex(3);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(rightPart(3)->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(labels().empty());
}

TEST_F(ZitherTest, TremoloLoopsOncePerStringAndStopsBackToRest) {
  zither->xianBoard().setPressed(10, true, zither->xian(10).anyinPitch);
  zither->lunzhiWithIndex(10);
  zither->lunzhiWithIndex(10);  // a second start does nothing
  auto plays = callsOf(Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].file, "yaozhi-3-1.mp3");
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.05946f);
  EXPECT_TRUE(zither->xian(10).lunzhiOn);
  EXPECT_EQ(zither->lunzhiIdOf(10), plays[0].id);
  engine::Node* label = boardChild(2011);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(labels().size(), 1u);

  sound = 1;  // a timbre change leaves the running loop alone
  zither->changeSound();
  harness->step(0.1f, 20);  // 2 s: vibration and label stay
  EXPECT_NE(rightPart(10)->getActionByTag(0), nullptr);
  EXPECT_EQ(label->getOpacity(), 255);
  EXPECT_EQ(callsOf(Kind::PlayEffect).size(), 1u);

  zither->stopLunZhiWithIndex(10);
  auto stops = callsOf(Kind::StopEffect);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].id, plays[0].id);
  EXPECT_FALSE(zither->xian(10).lunzhiOn);
  EXPECT_EQ(zither->lunzhiIdOf(10), 0);
  EXPECT_EQ(rightPart(10)->getActionByTag(0), nullptr);
  EXPECT_EQ(rightPart(10)->getPositionY(), restY(10));

  zither->stopYinjieLun(10);
  harness->step(0.05f, 3);
  EXPECT_TRUE(labels().empty());

  audio()->clearCallRecord();
  zither->stopLunZhiWithIndex(10);  // no tremolo: nothing
  zither->stopYinjieLun(10);
  EXPECT_TRUE(calls().empty());
}

TEST_F(ZitherTest, TremoloRestartedWhileItsLabelFadesKeepsOneLabelPerStop) {
  zither->lunzhiWithIndex(8);
  zither->stopLunZhiWithIndex(8);
  zither->stopYinjieLun(8);
  harness->step(0.02f, 1);
  zither->lunzhiWithIndex(8);  // within the 0.1 s fade of the first label
  zither->stopLunZhiWithIndex(8);
  zither->stopYinjieLun(8);
  harness->step(0.05f, 4);
  EXPECT_TRUE(labels().empty());
}

TEST_F(ZitherTest, ClearPlayStopsTremolosAndResetsStrings) {
  zither->lunzhiWithIndex(2);
  zither->xianBoard().setTouched(5, true);
  zither->lunzhiWithIndex(5);
  zither->xianBoard().setPressed(9, true, 1.12246f);
  zither->setXianWithTag(101 + 9, true);
  zither->setSparkWithIndex(9, true, 200);
  zither->clearPlay();
  EXPECT_EQ(callsOf(Kind::StopEffect).size(), 2u);
  EXPECT_FALSE(zither->xian(2).lunzhiOn || zither->xian(5).lunzhiOn || zither->xian(9).pressed);
  EXPECT_FLOAT_EQ(zither->xian(9).anyinPitch, 1.0f);
  EXPECT_EQ(boardChild(101 + 9)->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_FALSE(boardChild(201 + 9)->isVisible());
}

TEST_F(ZitherTest, PartColoursAndSparksFollowTheirTags) {
  for (int tag : {101, 121, 131, 151}) {
    zither->setXianWithTag(tag, true);
    EXPECT_EQ(boardChild(tag)->getColor(), engine::Color3B(155, 155, 155)) << tag;
    zither->setXianWithTag(tag, false);
    EXPECT_EQ(boardChild(tag)->getColor(), engine::Color3B(255, 255, 255)) << tag;
  }
  // Tags outside the two ranges are ignored, also those of other board pictures.
  for (int tag : {100, 122, 130, 152, 1, 200}) {
    zither->setXianWithTag(tag, true);
    if (engine::Node* node = boardChild(tag)) {
      EXPECT_EQ(node->getColor(), engine::Color3B(255, 255, 255)) << tag;
    }
  }
  zither->setSparkWithIndex(4, true, 260);
  EXPECT_TRUE(boardChild(205)->isVisible());
  EXPECT_EQ(boardChild(205)->getPosition(), engine::Vec2(260, restY(4)));
  zither->setSparkWithIndex(4, false, 0);
  EXPECT_FALSE(boardChild(205)->isVisible());
}

TEST_F(ZitherTest, BurstIsAddedToTheBoardAndRemovesItself) {
  zither->texiaoAction(engine::Vec2(400, 300));
  engine::Node* burst = boardChild(-100);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getLocalZOrder(), 1501);
  EXPECT_EQ(burst->getPosition(), engine::Vec2(400, 300));
  harness->advance(3.0f);
  EXPECT_EQ(boardChild(-100), nullptr);
}

namespace {

// Everything a per-string operation could change, to compare before and after.
struct Snapshot {
  size_t calls, boardChildren, runningActions;
  std::vector<int> flags;
  std::vector<float> pitches;
  std::vector<std::string> colours;
  bool operator==(const Snapshot& o) const {
    return calls == o.calls && boardChildren == o.boardChildren && runningActions == o.runningActions &&
           flags == o.flags && pitches == o.pitches && colours == o.colours;
  }
};

}  // namespace

TEST_F(ZitherTest, OperationsOutsideTheStringsChangeNothing) {
  auto snapshot = [this] {
    Snapshot s{calls().size(), board()->getChildrenCount(), 0, {}, {}, {}};
    for (engine::Node* child : board()->getChildren()) {
      s.runningActions += child->getNumberOfRunningActions();
      const engine::Color3B c = child->getColor();
      s.colours.push_back(std::to_string(c.r) + std::to_string(c.g) + std::to_string(c.b) +
                          (child->isVisible() ? "v" : "h") + std::to_string(child->getPositionX()));
    }
    for (int i = 0; i < kXianCount; ++i) {
      for (bool flag :
           {zither->xian(i).pressed, zither->xian(i).xuanxianOn, zither->xian(i).bending, zither->xian(i).lunzhiOn}) {
        s.flags.push_back(flag);
      }
      s.flags.push_back(zither->lunzhiIdOf(i));
      s.pitches.push_back(zither->xian(i).anyinPitch);
    }
    return s;
  };
  struct Op {
    const char* name;
    std::function<void(int)> run;
  };
  const Op ops[] = {
      {"startXianActionWithIndex", [this](int i) { zither->startXianActionWithIndex(i); }},
      {"playSoundOfXian", [this](int i) { zither->playSoundOfXian(i); }},
      {"lunzhiWithIndex", [this](int i) { zither->lunzhiWithIndex(i); }},
      {"stopLunZhiWithIndex", [this](int i) { zither->stopLunZhiWithIndex(i); }},
      {"stopYinjieLun", [this](int i) { zither->stopYinjieLun(i); }},
      {"startXianLunActionWithIndex", [this](int i) { zither->startXianLunActionWithIndex(i); }},
      {"stopXianActiongWithIndex", [this](int i) { zither->stopXianActiongWithIndex(i); }},
      {"stopBendingWithIndex", [this](int i) { zither->stopBendingWithIndex(i); }},
      {"setSparkWithIndex", [this](int i) { zither->setSparkWithIndex(i, true, 300); }},
      {"yinjieAction (string index)", [this](int i) { zither->yinjieAction(i < 0 ? i : i + 21); }},
      {"yinjieLunAction (string index)", [this](int i) { zither->yinjieLunAction(i < 0 ? i : i + 21); }},
  };
  for (int bad : {-1, 21}) {
    for (const Op& op : ops) {
      const Snapshot before = snapshot();
      op.run(bad);
      EXPECT_TRUE(snapshot() == before) << op.name << "(" << bad << ")";
    }
  }
}

TEST_F(ZitherTest, HitTestsFollowTheScrolledBoard) {
  const float x = 900;
  EXPECT_EQ(zither->whichXianToTap({x, 640 - 44}), 20);
  zither->moveScreen({1136, 588});
  EXPECT_EQ(board()->getPositionY(), -846);
  EXPECT_EQ(zither->whichXianToTap({x, 640 - 576}), 0);
  EXPECT_EQ(zither->whichXianContainPoint({x, 640 - 576}), 0);
  EXPECT_EQ(zither->whichXianIsOn({200, 640 - 576}), 0);
  zither->moveScreen({1136, 52});
  EXPECT_EQ(board()->getPositionY(), 0);
}
