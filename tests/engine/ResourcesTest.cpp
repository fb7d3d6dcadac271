// Pictures, labels, the texture cache and stored settings: exact sizes headless, missing files,
// unused textures, settings saved, unwritable and corrupt settings files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "TestPictures.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/NullRenderBackend.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
  void SetUp() override {
    const std::string dir = harness.writablePath();
    testpictures::writePng(dir + "board.png", 1136, 1486);
    testpictures::writeJpeg(dir + "photo.jpg", 640, 480);
    std::ofstream(dir + "broken.png") << "not a picture";
    FileUtils::getInstance()->setSearchPaths({dir});
  }
};

TEST_F(ResourcesTest, SpriteContentSizeIsThePicturesPixelSize) {
  Sprite* png = Sprite::create("board.png");
  Sprite* jpeg = Sprite::create("photo.jpg");
  ASSERT_NE(png, nullptr);
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(png->getContentSize(), Size(1136, 1486));
  EXPECT_EQ(jpeg->getContentSize(), Size(640, 480));
  png->setScale(0.5f);
  png->setPosition(568, 320);
  const Rect box = png->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 284);
  EXPECT_FLOAT_EQ(box.size.height, 743);
}

TEST_F(ResourcesTest, AMissingOrUnreadablePictureGivesANullSpriteAndOneLogLine) {
  struct Case {
    const char* file;
    const char* logged;
  } cases[] = {{"nowhere.png", "picture not found: nowhere.png"}, {"broken.png", "picture cannot be read: broken.png"}};
  for (const Case& c : cases) {
    harness.clearLog();
    EXPECT_EQ(Sprite::create(c.file), nullptr);
    ASSERT_EQ(harness.logLines().size(), 1u) << c.file;
    EXPECT_TRUE(harness.logContains(c.logged)) << harness.logLines()[0].text;
  }
}

TEST_F(ResourcesTest, RemoveUnusedTexturesReleasesOnlyTexturesNoSpriteHolds) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  Sprite* kept = Sprite::create("board.png");
  kept->retain();
  Sprite::create("photo.jpg");
  EXPECT_EQ(Sprite::create("board.png")->getTexture(), kept->getTexture()) << "one texture per file";
  EXPECT_EQ(cache->getTextureCount(), 2u);
  harness.step();  // the autoreleased sprites go
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->getTextureCount(), 1u);
  EXPECT_NE(cache->getTextureForKey("board.png"), nullptr);
  EXPECT_EQ(harness.backend()->liveTextureCount(), 1u);
  kept->release();
  cache->removeUnusedTextures();
  EXPECT_EQ(harness.backend()->liveTextureCount(), 0u);
}

TEST_F(ResourcesTest, LabelSizesAreEstimatedDeterministicallyOrTakenFromTheBox) {
  Label* latin = Label::createWithSystemFont("00:00", "Arial", 20);
  EXPECT_EQ(latin->getContentSize(), Size(60, 24));  // 5 x 20 x 0.6, 20 x 1.2
  Label* chinese = Label::createWithSystemFont("曲库", "Arial", 30);
  EXPECT_EQ(chinese->getContentSize(), Size(60, 36));
  Label* boxed =
      Label::createWithSystemFont("text", "Arial", 20, Size(300, 80), TextAlignH::Center, TextAlignV::Center);
  EXPECT_EQ(boxed->getContentSize(), Size(300, 80));
  latin->setString("0:00:00\nx");
  EXPECT_EQ(latin->getContentSize(), Size(84, 48));
  EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 20), nullptr);
  EXPECT_TRUE(harness.logContains("font file not found: missing.ttf"));
}

TEST_F(ResourcesTest, SettingsAreSavedByFlushAndReadBack) {
  UserDefault* settings = UserDefault::getInstance();
  EXPECT_FALSE(settings->getBoolForKey("icon_new"));
  EXPECT_TRUE(settings->getBoolForKey("icon_new", true));
  settings->setBoolForKey("icon_new", true);
  settings->setIntegerForKey("count", -12);
  settings->setStringForKey("name", "a <b> & \"c\"");
  EXPECT_TRUE(settings->flush());
  EXPECT_EQ(settings->getFilePath(), harness.writablePath() + "UserDefault.xml");

  settings->reset();  // as a new process would
  EXPECT_TRUE(settings->getBoolForKey("icon_new"));
  EXPECT_EQ(settings->getIntegerForKey("count"), -12);
  EXPECT_EQ(settings->getStringForKey("name"), "a <b> & \"c\"");
  EXPECT_EQ(settings->getIntegerForKey("icon_new", 5), 5) << "a value of another type is not read";
}

TEST_F(ResourcesTest, AnUnwritablePathIsLoggedOnceAndSettingsStayInMemory) {
  if (::geteuid() == 0) {
    // root writes anywhere: point at a path under a regular file instead.
    std::ofstream(harness.writablePath() + "file") << "x";
    FileUtils::getInstance()->setWritablePath(harness.writablePath() + "file/sub");
  } else {
    const std::string locked = harness.writablePath() + "locked";
    ::mkdir(locked.c_str(), 0500);
    FileUtils::getInstance()->setWritablePath(locked);
  }
  harness.clearLog();
  UserDefault* settings = UserDefault::getInstance();
  settings->setBoolForKey("isDatabaseCopied", true);
  EXPECT_FALSE(settings->flush());
  EXPECT_FALSE(settings->flush());
  EXPECT_EQ(harness.logCount("cannot save settings"), 1u);
  EXPECT_TRUE(settings->getBoolForKey("isDatabaseCopied"));
}

TEST_F(ResourcesTest, ACorruptSettingsFileIsReportedKeptBesideAndReplacedByDefaults) {
  for (const char* text : {"<userDefault><entry key=", "\x01\x02garbage", "<other/>"}) {
    UserDefault* settings = UserDefault::getInstance();
    settings->reset();
    std::ofstream(harness.writablePath() + "UserDefault.xml") << text;
    harness.clearLog();
    EXPECT_FALSE(settings->getBoolForKey("icon_new"));
    EXPECT_EQ(harness.logCount("is corrupt"), 1u) << text;
    // The newest corrupt file is kept beside, whole.
    EXPECT_TRUE(harness.logContains("kept as " + harness.writablePath() + "UserDefault.xml.corrupt")) << text;
    std::ifstream kept(harness.writablePath() + "UserDefault.xml.corrupt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), text);
    settings->reset();
    EXPECT_FALSE(settings->getBoolForKey("icon_new"));
    EXPECT_EQ(harness.logCount("is corrupt"), 1u) << "the file was replaced";
  }
}

}  // namespace
