// The help scene's pages: wrap-around of next and previous, the page-number repair, scrolling
// within each page's limit, leaving once per scene, the music of each page and the piece table.
#include <string>

#include "HelpFixture.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "help/ShidaPieces.h"

namespace {

size_t codePoints(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(HelpTest, NextAndPreviousWrapAroundTwelvePages) {
  struct Case {
    int from;
    bool next;
    int to;
  };
  const Case cases[] = {{12, true, 1}, {1, false, 12}, {5, true, 6}, {5, false, 4}};
  for (const Case& c : cases) {
    openHelp(c.from);
    harness->clearLog();
    if (c.next)
      help->next(nullptr);
    else
      help->previous(nullptr);
    harness->step();
    EXPECT_TRUE(harness->logContains(c.next ? "****next" : "****previous"));
    EXPECT_EQ(nowpage, c.to) << c.from;
    HelpScene_iPhone* shown = runningHelp();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, help);
    EXPECT_EQ(shown->minorPicture != nullptr, c.to == 1) << c.from;
    EXPECT_EQ(shown->titleLabel != nullptr, c.to >= 3) << c.from;
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 2u);
    engine::Director::getInstance()->popScene();
    harness->step();
  }
}

TEST_F(HelpTest, PageNumberOutsideTheRangeShowsPageOne) {
  for (int page : {0, 13, -4}) {
    openHelp(page);
    EXPECT_EQ(nowpage, 1);
    EXPECT_NE(help->minorPicture, nullptr);
    help->back(nullptr);
    harness->step();
  }
}

TEST_F(HelpTest, TwoLeavesInOneFramePopOnce) {
  openHelp(1);
  harness->clearLog();
  help->back(nullptr);
  harness->keyReleased(engine::KeyCode::BACK);
  help->next(nullptr);
  harness->step();
  EXPECT_EQ(harness->logCount("****back"), 1u);
  EXPECT_FALSE(harness->logContains("****next"));
  EXPECT_FALSE(engine::Director::getInstance()->isEndRequested());
  EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
  EXPECT_EQ(zitherOf(engine::Director::getInstance()->getRunningScene()), zither);
}

TEST_F(HelpTest, BackKeyAndBackButtonLeaveAlike) {
  openHelp(4);
  harness->keyReleased(engine::KeyCode::BACK);
  harness->step();
  EXPECT_EQ(zitherOf(engine::Director::getInstance()->getRunningScene()), zither);
  openHelp(4);
  harness->tap(70, 70);  // the back button, top left
  harness->step();
  EXPECT_EQ(zitherOf(engine::Director::getInstance()->getRunningScene()), zither);
}

TEST_F(HelpTest, EachPagePlaysItsMusicAndLeavingStopsIt) {
  struct Case {
    int page;
    const char* music;
  };
  const Case cases[] = {{1, "canghai.mp3"}, {2, "canghai.mp3"}, {3, "zither01.mp3"}, {12, "zither10.mp3"}};
  for (const Case& c : cases) {
    audio()->clearCallRecord();
    openHelp(c.page);
    const auto music = callsOf(engine::AudioCall::Kind::PlayMusic);
    ASSERT_EQ(music.size(), 1u) << c.page;
    EXPECT_EQ(music[0].file, c.music);
    EXPECT_TRUE(music[0].loop);
    help->back(nullptr);
    EXPECT_EQ(callsOf(engine::AudioCall::Kind::StopMusic).size(), 1u);
    harness->step();
  }
}

TEST_F(HelpTest, DragScrollsWithinTheLimitAndOvershootsByOneStep) {
  openHelp(7);  // limit 5
  const float titleY = help->titleLabel->getPositionY();
  drag(600, 500, -4, 11);  // the first move only records: ten steps of 4 up
  // 0, 4 and 8 are taken (8 is past 5 by one step); further steps up move nothing.
  EXPECT_FLOAT_EQ(help->scrollOffset, 8);
  EXPECT_FLOAT_EQ(help->titleLabel->getPositionY(), titleY + 8);
  EXPECT_FLOAT_EQ(help->descriptionLabel->getPositionY() - help->titleLabel->getPositionY(),
                  help->descriptionLabel->getPositionY() - titleY - 8);
  drag(600, 300, 4, 11);  // back down: into the range, then one step below 0
  EXPECT_FLOAT_EQ(help->scrollOffset, -4);
  drag(600, 300, 4, 5);  // below 0 only moves back up
  EXPECT_FLOAT_EQ(help->scrollOffset, -4);
  drag(600, 300, -4, 2);
  EXPECT_FLOAT_EQ(help->scrollOffset, 0);
}

TEST_F(HelpTest, ATapOrAFirstMoveNeverScrolls) {
  openHelp(5);
  const engine::Vec2 picture = help->secondPicture->getPosition();
  harness->tap(600, 400);
  drag(600, 400, -50, 1);
  EXPECT_EQ(help->secondPicture->getPosition(), picture);
  EXPECT_FLOAT_EQ(help->scrollOffset, 0);
}

TEST_F(HelpTest, TheLongestPieceScrollsToItsEnd) {
  openHelp(5);  // limit 1345
  drag(600, 620, -40, 60);
  EXPECT_GE(help->scrollOffset, 1345);
  EXPECT_LE(help->scrollOffset, 1345 + 40);
  // The background and the bottom menu stay.
  EXPECT_EQ(help->bottomMenu->getPosition(), engine::Vec2(0, 0));
}

TEST_F(HelpTest, PiecePagesShowTheirTableEntry) {
  const char* const pictures[kShidaCount] = {"yuzhou.png",    "chushui.png", "gaoshan.png", "linchong.png",
                                             "tongzu.png",    "hangong.png", "hanya.png",   "donghai.png",
                                             "xiangshan.png", "zhantai.png"};
  for (int page = 3; page <= 12; ++page) {
    const ShidaPiece* piece = shidaPieceForPage(page);
    ASSERT_NE(piece, nullptr);
    EXPECT_STREQ(piece->picture, pictures[page - 3]);
    openHelp(page);
    EXPECT_EQ(help->titleLabel->getString(), piece->title);
    EXPECT_EQ(help->descriptionLabel->getString(), piece->description);
    EXPECT_EQ(help->descriptionLabel->getDimensions(), engine::Size(600, 1700));
    EXPECT_FLOAT_EQ(help->secondPicture->getScale(), 0.55f);
    help->back(nullptr);
    harness->step();
  }
  EXPECT_EQ(shidaPieceForPage(2), nullptr);
  EXPECT_EQ(shidaPieceForPage(13), nullptr);
}

TEST(ShidaPieces, DescriptionsAreParagraphsOfTheAllowedLength) {
  const std::string indent = "\u3000\u3000";
  size_t longest = 0, shortest = 0;
  for (int i = 0; i < kShidaCount; ++i) {
    const std::string text = shidaPieces[i].description;
    const size_t n = codePoints(text);
    EXPECT_GE(n, 167u) << i;
    EXPECT_LE(n, 1001u) << i;
    size_t start = 0;
    int paragraphs = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      EXPECT_EQ(paragraph.rfind(indent, 0), 0u) << i << ": " << paragraph;
      ++paragraphs;
      start = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_GE(paragraphs, 2) << i;
    if (n > codePoints(shidaPieces[longest].description)) longest = i;
    if (n < codePoints(shidaPieces[shortest].description)) shortest = i;
  }
  EXPECT_EQ(longest, 2u);   // page 5
  EXPECT_EQ(shortest, 4u);  // page 7
  const std::string page10 = shidaPieces[7].title;
  EXPECT_EQ(page10.rfind("《东海渔歌》——", 0), 0u);
  EXPECT_GT(page10.size(), std::string("《东海渔歌》——").size());
}

// However a page is scrolled, its content never shows under the bottom buttons: where a picture or
// text reaches a button's box, something drawn above the content (and under the buttons) covers it.
TEST_F(HelpTest, NoPageShowsItsContentUnderTheBottomButtons) {
  const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
  };
  const auto contains = [](const engine::Rect& outer, const engine::Rect& inner) {
    return outer.getMinX() <= inner.getMinX() && outer.getMaxX() >= inner.getMaxX() &&
           outer.getMinY() <= inner.getMinY() && outer.getMaxY() >= inner.getMaxY();
  };
  const float winHeight = engine::Director::getInstance()->getWinSize().height;
  for (int page = 1; page <= HelpScene_iPhone::kPageCount; ++page) {
    openHelp(page);
    const int menuZ = help->bottomMenu->getLocalZOrder();
    for (int step = 0; step < 6; ++step) {
      for (engine::Node* item : help->bottomMenu->getChildren()) {
        const engine::Rect button = item->getBoundingBox();
        if (button.getMaxY() > winHeight / 2) continue;  // 返回, at the top
        for (engine::Node* node : help->scrollNodes()) {
          if (!node->isVisible() || !overlap(node->getBoundingBox(), button)) continue;
          bool covered = false;
          for (engine::Node* above : help->getChildren()) {
            covered = covered || (above->getLocalZOrder() > node->getLocalZOrder() && above->getLocalZOrder() < menuZ &&
                                  contains(above->getBoundingBox(), button));
          }
          EXPECT_TRUE(covered) << "page " << page << " scrolled " << help->scrollOffset << ": " << textureFileOf(node)
                               << " shows under " << textureFileOf(item->getChildren()[0]);
        }
      }
      drag(600, 600, -40, 6);
    }
    help->back(nullptr);
    harness->step();
  }
}
