// Help pages whose pictures are missing from the resources: a plain background stands in for the
// cover picture, and the back, next and previous buttons are drawn as text boxes that still work.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "HelpFixture.h"
#include "engine/Layer.h"
#include "engine/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A copy of the resource tree made of links, without the named files.
void linkResourcesWithout(const std::string& from, const std::string& to, const std::set<std::string>& left) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = fs::path(to) / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(target);
    else if (left.count(entry.path().filename().string()) == 0)
      fs::create_symlink(entry.path(), target);
  }
}

const std::set<std::string> kMissing = {"help_land_iphone-hd.png", "help_back_iphone-hd.png", "help_next_iphone-hd.png",
                                        "help_previous_iphone-hd.png"};

class MissingPicturesTest : public HelpTest {
 protected:
  void SetUp() override {
    linkResourcesWithout(resourcesDir(), resources.path(), kMissing);
    boot(resources.path());
    startZither();
  }
  engine::MenuItem* bottomItemAt(float x, float y) const {
    for (engine::Node* child : help->getChildren()) {
      auto* menu = dynamic_cast<engine::Menu*>(child);
      if (menu == nullptr) continue;
      for (engine::Node* item : menu->getChildren()) {
        if (item->getPosition().x == x && item->getPosition().y == y) return dynamic_cast<engine::MenuItem*>(item);
      }
    }
    return nullptr;
  }

  engine::testing::TempDir resources{"gz-help-missing"};
};

TEST_F(MissingPicturesTest, APageWithoutItsPicturesHasAPlainBackgroundAndWorkingButtons) {
  openHelp(1);
  for (const std::string& name : kMissing) EXPECT_TRUE(harness->logContains(name)) << name << " is not named";
  engine::LayerColor* plain = nullptr;
  for (engine::Node* child : help->getChildren()) {
    if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) plain = layer;
  }
  ASSERT_NE(plain, nullptr) << "no background in place of the missing picture";
  EXPECT_FLOAT_EQ(plain->getContentSize().width, 1136);
  EXPECT_FLOAT_EQ(plain->getContentSize().height, 640);
  EXPECT_EQ(plain->getOpacity(), 255);

  // Back (70, winH - 70), next (winW - 90, 40), previous (90, 40): each there, with a size to tap.
  for (const engine::Vec2& place : {engine::Vec2(70, 570), engine::Vec2(1046, 40), engine::Vec2(90, 40)}) {
    engine::MenuItem* button = bottomItemAt(place.x, place.y);
    ASSERT_NE(button, nullptr) << place.x << "," << place.y;
    EXPECT_GT(button->getContentSize().width, 40);
    EXPECT_GT(button->getContentSize().height, 20);
  }
  harness->tap(1046, 640 - 40);  // next
  harness->step();
  EXPECT_EQ(nowpage, 2);
  help = runningHelp();
  ASSERT_NE(help, nullptr);
  harness->tap(70, 70);  // back
  harness->step();
  EXPECT_EQ(runningHelp(), nullptr) << "the back button did not leave the help pages";
}

}  // namespace
