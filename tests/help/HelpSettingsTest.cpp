// The settings rows of page 1: key buttons and picture, techniques, timbre and skin thumbnails,
// the flags each choice raises, and what the settings file keeps of them (or the notice when it cannot).
#include <fstream>
#include <sstream>

#include "HelpFixture.h"
#include "Platform/HostBridge.h"
#include "RecordingHost.h"
#include "app/StoredSettings.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"

namespace {

const char* const kLetters[] = {"D", "G", "C", "F", "Bb", "A", "E"};

// Labels of the page whose text is a key's bare letter.
int keyLetterLabels(const engine::Node* page) {
  int count = 0;
  for (const engine::Node* child : page->getChildren()) {
    const auto* label = dynamic_cast<const engine::Label*>(child);
    if (label == nullptr) continue;
    for (const char* letter : kLetters) count += label->getString() == letter ? 1 : 0;
  }
  return count;
}

}  // namespace

TEST_F(HelpTest, KeyButtonsStepThroughSevenKeysShownOnceByTheirPicture) {
  openHelp(1);
  engine::MenuItem* lower = rowItem(help->minorMenu, -1);
  engine::MenuItem* raise = rowItem(help->minorMenu, 1);
  ASSERT_TRUE(lower && raise);
  EXPECT_FALSE(lower->isEnabled());
  EXPECT_TRUE(raise->isEnabled());
  for (int key = 2; key <= 7; ++key) {
    tapAt(480, 54);
    EXPECT_EQ(biandiao, key);
    ASSERT_NE(help->minorPicture, nullptr);
    EXPECT_EQ(help->minorPicture->getTag(), key);
    EXPECT_EQ(textureFileOf(help->minorPicture), "minor_" + std::to_string(key) + "_iphone-hd.png");
    EXPECT_EQ(keyLetterLabels(help), 0) << "the picture alone shows the key";
    EXPECT_EQ(help->minorPicture->getParent(), help);
  }
  EXPECT_FALSE(raise->isEnabled());
  EXPECT_TRUE(lower->isEnabled());
  EXPECT_TRUE(isBianD);
  EXPECT_FALSE(havechange || ispush);
  tapAt(360, 54);
  EXPECT_EQ(biandiao, 6);
  EXPECT_TRUE(raise->isEnabled());
}

TEST_F(HelpTest, TheNewKeyPictureScrollsWithThePage) {
  openHelp(1);
  tapAt(480, 54);
  const engine::Vec2 before = help->minorPicture->getPosition();
  drag(900, 500, -10, 4);
  EXPECT_FLOAT_EQ(help->minorPicture->getPositionY(), before.y + 30);
  tapAt(480, 54 - 30);  // the raise button moved up with its row
  EXPECT_EQ(biandiao, 3);
  drag(900, 300, 10, 4);
  EXPECT_FLOAT_EQ(help->minorPicture->getPositionY(), before.y);
}

TEST_F(HelpTest, TechniquesAndTimbreShowTheChoiceByTheDisabledButton) {
  isSkill = false;
  sound = 1;
  openHelp(1);
  EXPECT_FALSE(rowItem(help->skillMenu, -1)->isEnabled());
  EXPECT_FALSE(rowItem(help->yinseMenu, -1)->isEnabled());
  tapAt(360, 230);
  EXPECT_TRUE(isSkill);
  EXPECT_FALSE(rowItem(help->skillMenu, 1)->isEnabled());
  EXPECT_TRUE(rowItem(help->skillMenu, -1)->isEnabled());
  EXPECT_FALSE(isBianD || havechange || ispush);
  // The chosen timbre's button is disabled; choosing it directly still raises the flag.
  help->changeYinSe(rowItem(help->yinseMenu, -1));
  EXPECT_TRUE(havechange);
  EXPECT_EQ(sound, 1);
  tapAt(360, 380);
  EXPECT_EQ(sound, 0);
  EXPECT_FALSE(rowItem(help->yinseMenu, 1)->isEnabled());
  EXPECT_FALSE(isBianD || ispush);
  ASSERT_EQ(help->skillLines[0]->getString(), "滑音：右手击弦，左手向左滑动形成上滑音，向右滑动形成下滑音。");
  EXPECT_EQ(help->skillLines[2]->getString(), "摇指：沿着弦横向移动为摇指。");
}

TEST_F(HelpTest, TouchEndsOnAThumbnailChooseTheSkin) {
  struct Case {
    const char* what;
    float x, y;
    bool page1;
    int skin;
    bool push;
  };
  const Case cases[] = {
      {"modern thumbnail", 500, 470, true, 0, true},
      {"red thumbnail, unchanged", 360, 470, true, 1, true},
      {"between the thumbnails", 430, 470, true, 1, false},
      {"modern place on page 2", 500, 470, false, 1, false},
  };
  for (const Case& c : cases) {
    zitherTypes = 1;
    ispush = false;
    openHelp(c.page1 ? 1 : 2);
    tapAt(c.x, c.y);
    EXPECT_EQ(zitherTypes, c.skin) << c.what;
    EXPECT_EQ(ispush, c.push) << c.what;
    if (c.page1) {
      engine::Node* thumb = c.skin == 0 ? help->xiandaiMini : help->redMini;
      EXPECT_EQ(help->selectedMark->getPosition(), thumb->getPosition()) << c.what;
    }
    help->back(nullptr);
    harness->step();
  }
}

TEST_F(HelpTest, ADragEndingOnAThumbnailAlsoChoosesIt) {
  openHelp(1);
  harness->touchesBegan({{1, at(700, 480)}});
  harness->touchesMoved({{1, at(600, 480)}});
  harness->touchesEnded({{1, at(500, 470)}});
  EXPECT_EQ(zitherTypes, 0);
  EXPECT_TRUE(ispush);
}

TEST_F(HelpTest, TheFaqSheetOpensAndATouchOutsideClosesIt) {
  openHelp(1);
  ASSERT_NE(help->faqMenu, nullptr);
  drag(900, 600, -10, 11);
  tapAt(230, 560 - 100);
  ASSERT_NE(help->popup, nullptr);
  EXPECT_EQ(textureFileOf(help->popup), "wenzi.png");
  // Under the sheet the rows do not react, and a touch on the sheet keeps it.
  tapAt(480, 230 - 100);  // the techniques "off" button, under the sheet
  tapAt(480, 300);
  EXPECT_TRUE(isSkill);
  EXPECT_NE(help->popup, nullptr);
  harness->tap(1100, 320);
  EXPECT_EQ(help->popup, nullptr);
  EXPECT_FLOAT_EQ(help->scrollOffset, 100);
}

// A host with words of its own for help page 1.
class WordyHost : public NoHostBridge {
 public:
  std::vector<std::string> helpLines() const override {
    return {"录音与乐谱保存在：/home/player/.local/share/guzheng/recordings/", "添加曲目：写一个新的 .song 文件",
            "按键与选项：guzheng --help"};
  }
};

TEST_F(HelpTest, TheFaqHeadingStandsAboveLinesAPlayerCanFollow) {
  WordyHost wordy;
  struct Case {
    HostBridge* host;
    std::vector<std::string> lines;  // what the page shows under its heading
  };
  NoHostBridge none;
  const Case cases[] = {
      {&wordy, wordy.helpLines()},
      {&none, {"弹奏：在琴码右边拨弦，在左边按弦；“更多”里有曲库和帮助。", "录音与乐谱：录音结束后交给发布页面"}}};
  for (const Case& c : cases) {
    HostBridge::setCurrent(c.host);
    openHelp(1);
    engine::Node* heading = help->faqMenu->getChildren().front();
    const engine::Vec2 headingAt = heading->getParent()->convertToWorldSpace(heading->getPosition());
    std::vector<std::string> shown;
    float previousBottom = headingAt.y - heading->getContentSize().height / 2;
    for (engine::Label* line : help->contactLabels) {
      if (line == nullptr) continue;
      shown.push_back(line->getString());
      const engine::Rect box = line->getBoundingBox();
      EXPECT_NEAR(box.getMinX(), heading->getBoundingBox().getMinX(), 0.5f) << "one left edge";
      EXPECT_LE(box.getMaxY(), previousBottom) << line->getString() << " lies below what comes before it";
      for (engine::Node* button : help->bottomMenu->getChildren())
        EXPECT_TRUE(box.getMaxX() <= button->getBoundingBox().getMinX() ||
                    box.getMinX() >= button->getBoundingBox().getMaxX())
            << "clear of the page buttons below when scrolled";
      previousBottom = box.getMinY();
    }
    EXPECT_EQ(shown, c.lines);
    EXPECT_GE(previousBottom + HelpScene_iPhone::scrollLimitOf(1), 0) << "the last line can be scrolled into view";
    engine::Director::getInstance()->popScene();
    harness->step();
  }
  HostBridge::setCurrent(nullptr);
}

TEST_F(HelpTest, ChoicesAreWrittenToTheSettingsFile) {
  openHelp(1);
  tapAt(480, 54);
  tapAt(480, 230);
  tapAt(480, 380);
  tapAt(500, 470);
  std::ifstream file(harness->writablePath() + "UserDefault.xml");
  std::stringstream text;
  text << file.rdbuf();
  for (const char* entry : {"key=\"biandiao\" type=\"int\" value=\"2\"", "key=\"isSkill\" type=\"int\" value=\"0\"",
                            "key=\"sound\" type=\"int\" value=\"1\"", "key=\"zitherTypes\" type=\"int\" value=\"0\""}) {
    EXPECT_NE(text.str().find(entry), std::string::npos) << entry << "\n" << text.str();
  }
}

// On a full disk (or an unwritable folder) the choice still applies, and the player reads why it
// will be forgotten, naming the folder; what the file held before stays whole.
TEST_F(HelpTest, AChoiceThatCannotBeSavedSaysSoOnScreen) {
  RecordingHost host;
  HostBridge::setCurrent(&host);
  openHelp(1);
  tapAt(480, 54);  // saved: the file now holds key 2
  struct Case {
    engine::WriteFault fault;
    const char* reason;
    float y;             // the row tapped: techniques off, then the mellow timbre
    const char* before;  // its entry as the file held it
  };
  for (const Case& c :
       {Case{engine::WriteFault::DiskFull, "磁盘已满", 230, "key=\"isSkill\" type=\"int\" value=\"1\""},
        Case{engine::WriteFault::Unwritable, "Permission denied", 380, "key=\"sound\" type=\"int\" value=\"0\""}}) {
    SCOPED_TRACE(c.reason);
    host.calls.clear();
    engine::injectWriteFault("UserDefault.xml", c.fault);
    tapAt(480, c.y);
    engine::clearWriteFaults();
    EXPECT_EQ(host.calls, std::vector<std::string>{"showToast(设置无法保存到 " + harness->writablePath() + "（" +
                                                   c.reason + "），本次运行仍然有效)"});
    std::ifstream file(harness->writablePath() + "UserDefault.xml");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("key=\"biandiao\" type=\"int\" value=\"2\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(c.before), std::string::npos) << "the stored file changed:\n" << text.str();
  }
  EXPECT_FALSE(isSkill) << "the choice still applies";
  EXPECT_EQ(sound, 1);
  HostBridge::setCurrent(nullptr);
}

TEST_F(HarnessTest, StoredSettingsFallBackPerEntryWithALogLine) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  loadStoredSettings();
  EXPECT_TRUE(harness->logContains("no stored settings; starting from the defaults"));
  EXPECT_EQ(biandiao, 1);
  EXPECT_TRUE(isSkill);

  settings->setIntegerForKey(kStoredKeyName, 9);
  settings->setStringForKey(kStoredSkillName, "yes");
  settings->setIntegerForKey(kStoredTimbreName, 1);
  settings->setIntegerForKey(kStoredSkinName, 0);
  harness->clearLog();
  loadStoredSettings();
  EXPECT_EQ(biandiao, 1);
  EXPECT_TRUE(isSkill);
  EXPECT_EQ(sound, 1);
  EXPECT_EQ(zitherTypes, 0);
  EXPECT_TRUE(harness->logContains("stored biandiao 9 is outside 1..7; using 1"));
  EXPECT_TRUE(harness->logContains("stored isSkill is missing or unreadable; using 1"));
  EXPECT_EQ(harness->logLines().size(), 2u);
}
