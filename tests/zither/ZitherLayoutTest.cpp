// The instrument's node tree and the picture sizes against the geometry (a headless screenshot),
// skins, the return to the screen, and a scene that builds without pictures or samples.
#include <cstdio>
#include <cstdlib>

#include "ZitherFixture.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace {

float X(float t) { return (t + 44) * 2; }

std::string textureFileOf(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (sprite == nullptr || sprite->getTexture() == nullptr) return "";
  const std::string& path = sprite->getTexture()->getPath();
  return path.substr(path.find_last_of('/') + 1);
}

void expectBox(engine::Node* node, float minX, float maxX, float midY, const char* what, int i) {
  ASSERT_NE(node, nullptr) << what << " " << i;
  const engine::Rect box = node->getBoundingBox();
  EXPECT_NEAR(box.getMinX(), minX, 0.01) << what << " " << i;
  EXPECT_NEAR(box.getMaxX(), maxX, 0.01) << what << " " << i;
  EXPECT_NEAR((box.getMinY() + box.getMaxY()) / 2, midY, 0.01) << what << " " << i;
}

}  // namespace

TEST_F(ZitherTest, StringsSparksAndSkinLineUpWithTheGeometry) {
  for (int i = 0; i < kXianCount; ++i) {
    engine::Node* left = boardChild(101 + i);
    engine::Node* right = boardChild(131 + i);
    engine::Node* spark = boardChild(201 + i);
    ASSERT_TRUE(left && right && spark) << "string " << i;
    EXPECT_EQ(left->getLocalZOrder(), 101);
    EXPECT_EQ(right->getLocalZOrder(), 131);
    EXPECT_EQ(spark->getLocalZOrder(), 201);
    EXPECT_EQ(left->getPosition(), engine::Vec2(X(xianGeometry[i].bridge), restY(i)));
    EXPECT_EQ(right->getPosition(), left->getPosition());
    EXPECT_EQ(left->getAnchorPoint(), engine::Vec2(1, 0.5f));
    EXPECT_EQ(right->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(left->getScale(), 1.0f);
    char name[64];
    std::snprintf(name, sizeof name, "line_red_%dL_iphone-hd.png", 21 - i);
    EXPECT_EQ(textureFileOf(left), name);
    // The pictures span bridge to ends: the left part from the left end, the right part to the right end.
    expectBox(left, X(xianGeometry[i].left), X(xianGeometry[i].bridge), restY(i), "left part", i);
    expectBox(right, X(xianGeometry[i].bridge), X(xianGeometry[i].right), restY(i), "right part", i);
    EXPECT_FALSE(spark->isVisible());
    EXPECT_EQ(spark->getPosition(), engine::Vec2(X((xianGeometry[i].left + xianGeometry[i].bridge) / 2), restY(i)));
  }
  EXPECT_FLOAT_EQ(restY(0), 1422);
  EXPECT_FLOAT_EQ(restY(20), 44);

  engine::Node* background = boardChild(1);
  engine::Node* top = boardChild(200);
  ASSERT_TRUE(background && top);
  EXPECT_EQ(textureFileOf(background), "red_bg_iphone-hd.jpg");
  EXPECT_EQ(background->getLocalZOrder(), 1);
  EXPECT_EQ(top->getLocalZOrder(), 200);
  for (engine::Node* boardPicture : {background, top}) {
    const engine::Rect box = boardPicture->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 0.01);
    EXPECT_NEAR(box.getMaxX(), 1136, 0.01);
    EXPECT_NEAR(box.getMinY(), 0, 0.01);
    EXPECT_NEAR(box.getMaxY(), 1486, 0.01);
  }
  engine::Node* strip = zither->getChildByTag(9999);
  engine::Node* thumb = zither->getChildByTag(10000);
  ASSERT_TRUE(strip && thumb);
  EXPECT_EQ(textureFileOf(strip), "red_scroll_bg-hd.png");
  EXPECT_NEAR(strip->getBoundingBox().getMaxX(), 1136, 0.01);
  EXPECT_NEAR(strip->getBoundingBox().getMinY(), 0, 0.01);
  EXPECT_NEAR(strip->getBoundingBox().getMaxY(), 640, 8);  // about 320 tall, drawn at vertical scale 2
  EXPECT_EQ(thumb->getPosition(), engine::Vec2(1136, 52));
  EXPECT_EQ(thumb->getAnchorPoint(), engine::Vec2(1, 0.5f));
  EXPECT_EQ(board()->getLocalZOrder(), 0);
  EXPECT_EQ(board()->getPosition(), engine::Vec2(0, 0));
}

TEST_F(ZitherTest, FreshStartPutsTheSharedSettingsToTheirDefaults) {
  const int keyOneAnyin[21] = {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1};
  biandiao = 6;
  zither->changeSoundXishu();
  isSkill = false;
  sound = 1;
  zitherTypes = 0;
  teaching = true;
  teachingMode = 1;
  startZither();
  EXPECT_EQ(biandiao, 1);
  EXPECT_TRUE(isSkill);
  EXPECT_EQ(sound, 0);
  EXPECT_EQ(zitherTypes, 1);
  EXPECT_FALSE(teaching || isBianD || havechange || ispush);
  EXPECT_EQ(teachingMode, 0);
  for (int i = 0; i < kXianCount; ++i) {
    EXPECT_EQ(yin_int[i], 0);
    EXPECT_EQ(anyin_int[i], keyOneAnyin[i]);
    EXPECT_TRUE(zither->xian(i).enabled);
    EXPECT_FLOAT_EQ(zither->xian(i).anyinPitch, 1.0f);
  }
  ASSERT_NE(songNotes, nullptr);
  EXPECT_TRUE(songNotes->empty());
  EXPECT_EQ(soundFiles[0], "zheng_forte_1_1.mp3");
  EXPECT_EQ(soundFiles[41], "yaozhi-5-1.mp3");
  EXPECT_EQ(zither->yinjie(0), "one--_ipad.png");
}

TEST_F(HarnessTest, StartLoadsEverySampleOnceInIndexOrder) {
  engine::Scene* scene = ZitherScene_iPhone::createScene();
  const auto preloads = callsOf(engine::AudioCall::Kind::PreloadEffect);
  ASSERT_EQ(preloads.size(), 42u + 21u);
  for (int k = 0; k < 42; ++k) {
    EXPECT_EQ(preloads[k].file, k < 21 ? pluckFileName(0, k) : tremoloFileName(k - 21));
  }
  for (int i = 0; i < 21; ++i) EXPECT_EQ(preloads[42 + i].file, harmonicFileName(0, i)) << "then the harmonics";
  // The first entry applies nothing of the re-entry steps: the strings built at the start stay.
  engine::Node* board = zitherOf(scene)->getChildByTag(0);
  engine::Node* stringBefore = board->getChildByTag(131);
  engine::Node* backgroundBefore = board->getChildByTag(1);
  audio()->clearCallRecord();
  harness->runScene(scene);
  EXPECT_EQ(board->getChildByTag(131), stringBefore);
  EXPECT_EQ(board->getChildByTag(1), backgroundBefore);
  EXPECT_TRUE(calls().empty());
}

TEST_F(ZitherTest, ReturnToTheScreenAppliesSkinKeyAndTimbre) {
  zither->startXianActionWithIndex(15);
  zither->setXianWithTag(131 + 15, true);
  zither->xianBoard().setPressed(4, true, zither->xian(4).anyinPitch);
  engine::Node* oldString = rightPart(15);
  oldString->retain();  // kept alive so that a rebuilt string cannot reuse its address

  engine::Director::getInstance()->pushScene(engine::Scene::create());
  harness->step();
  zitherTypes = 1;  // changed twice on the settings page: the last skin counts
  ispush = true;
  zitherTypes = 0;
  biandiao = 3;
  isBianD = true;
  sound = 1;
  havechange = true;
  engine::Director::getInstance()->popScene();
  harness->step();

  EXPECT_EQ(textureFileOf(boardChild(1)), "xiandai_bg_iphone-hd.jpg");
  EXPECT_EQ(textureFileOf(zither->getChildByTag(9999)), "xiandai_scroll_bg-hd.png");
  engine::Node* newString = rightPart(15);
  ASSERT_NE(newString, nullptr);
  EXPECT_NE(newString, oldString);
  EXPECT_EQ(oldString->getParent(), nullptr);
  oldString->release();
  EXPECT_EQ(newString->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(newString->getPositionY(), restY(15));
  EXPECT_EQ(newString->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(boardChild(201 + 15)->isVisible(), false);
  EXPECT_FALSE(zither->xian(4).pressed);
  EXPECT_EQ(zither->yinjie(4), "one-_ipad.png");
  EXPECT_EQ(yin_int[2], 1);
  EXPECT_EQ(soundFiles[0], "zitherA_1_1.mp3");
  EXPECT_FALSE(ispush || isBianD || havechange);
}

TEST_F(ZitherTest, StartedLessonOnReturnPlaysInKeyOne) {
  engine::Director::getInstance()->pushScene(engine::Scene::create());
  harness->step();
  biandiao = 4;
  zither->changeSoundXishu();
  teaching = true;
  engine::Director::getInstance()->popScene();
  harness->step();
  EXPECT_EQ(biandiao, 1);
  EXPECT_EQ(yin_int[1], 0);
  EXPECT_EQ(zither->yinjie(0), "one--_ipad.png");
}

TEST_F(HarnessTest, MissingPicturesAndSamplesAreLoggedAndTheRestStillPlays) {
  // A resource tree without the first string's pictures and sample, and without the skin.
  const std::string root = harness->writablePath() + "partial/";
  engine::FileUtils::getInstance()->createDirectory(root);
  const std::string skipped[] = {"line_red_21L_iphone-hd.png", "line_red_21R_iphone-hd.png", "zheng_forte_1_1.mp3",
                                 "red_bg_iphone-hd.jpg"};
  const std::string link = "cp -rs '" + resourcesDir() + "/.' '" + root + "'";
  ASSERT_EQ(std::system(link.c_str()), 0);
  for (const std::string& file : skipped) {
    const std::string drop = "find '" + root + "' -name '" + file + "' -delete";
    ASSERT_EQ(std::system(drop.c_str()), 0);
  }
  auto* files = engine::FileUtils::getInstance();
  files->setResourceRoot(root);
  files->setSearchPaths(AppDelegate::resourceSearchPaths());
  files->purgeCachedEntries();
  harness->clearLog();

  engine::Scene* scene = ZitherScene_iPhone::createScene();
  harness->runScene(scene);
  ZitherScene_iPhone* zither = zitherOf(scene);
  ASSERT_NE(zither, nullptr);
  for (const std::string& file : skipped) EXPECT_TRUE(harness->logContains(file)) << file;
  engine::Node* board = zither->getChildByTag(0);
  EXPECT_EQ(board->getChildByTag(101), nullptr);
  EXPECT_EQ(board->getChildByTag(1), nullptr);
  EXPECT_NE(board->getChildByTag(132), nullptr);

  audio()->clearCallRecord();
  harness->clearLog();
  zither->startXianActionWithIndex(0);  // no picture, no sample: logged, nothing else breaks
  zither->startXianActionWithIndex(1);
  harness->advance(1.0f);
  EXPECT_TRUE(harness->logContains("zheng_forte_1_1.mp3"));
  ASSERT_EQ(callsOf(engine::AudioCall::Kind::PlayEffect).size(), 2u);
  EXPECT_GT(callsOf(engine::AudioCall::Kind::PlayEffect)[1].id, 0);
  EXPECT_EQ(board->getChildByTag(132)->getPositionY(), (743.0f - xianY[1]) * 2.0f);
}
