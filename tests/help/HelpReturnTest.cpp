// End to end: the help button opens page 1, key 3 and timbre 1 are chosen there, and the
// instrument applies them on its return; a restart on the same data keeps them.
#include <fstream>
#include <sstream>

#include "HelpFixture.h"
#include "TestNotes.h"
#include "engine/UserDefault.h"
#include "zither/ZitherTuning.h"

TEST_F(HelpTest, KeyAndTimbreChosenInHelpApplyOnReturnAndSurviveARestart) {
  zither->helpTouched(nullptr);
  harness->step();
  help = runningHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(nowpage, 1);
  tapAt(480, 54);
  tapAt(480, 54);   // key 3, "C"
  tapAt(480, 380);  // timbre 1, mellow
  ASSERT_EQ(biandiao, 3);
  ASSERT_EQ(sound, 1);
  help->back(nullptr);
  harness->step();
  ASSERT_EQ(zitherOf(engine::Director::getInstance()->getRunningScene()), zither);

  // Labels, tuning and samples all follow, and the flags are down again.
  EXPECT_FALSE(isBianD || havechange || ispush);
  for (int i = 0; i < kXianCount; ++i) {
    EXPECT_EQ(zither->yinjie(i), yinjieNameFor(3, i)) << i;
    EXPECT_EQ(yin_int[i], keyYinOf(3, i)) << i;
    EXPECT_EQ(soundFiles[i], pluckFileName(1, i)) << i;
  }
  // A pluck of a string the key retunes sounds the mellow sample at the key's factor.
  int retuned = 0;
  while (retuned < kXianCount && keyYinOf(3, retuned) == 0) ++retuned;
  ASSERT_LT(retuned, kXianCount);
  audio()->clearCallRecord();
  zither->startXianActionWithIndex(retuned);
  const auto plays = callsOf(engine::AudioCall::Kind::PlayEffect);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].file, pluckFileName(1, retuned));
  EXPECT_EQ(plays[0].file.rfind("zitherA_", 0), 0u);
  EXPECT_NEAR(plays[0].pitch, semitoneFactor(keyYinOf(3, retuned)), 1e-6);
  EXPECT_EQ(labelMidi(3, zither->yinjie(retuned)), sampleMidi(retuned) + keyYinOf(3, retuned));

  // Restart: the settings file carried over into a fresh run, a new instrument scene.
  std::stringstream saved;
  saved << std::ifstream(harness->writablePath() + "UserDefault.xml").rdbuf();
  ASSERT_FALSE(saved.str().empty());
  boot(resourcesDir());
  std::ofstream(harness->writablePath() + "UserDefault.xml") << saved.str();
  biandiao = 1;
  sound = 0;
  startZither();
  EXPECT_EQ(biandiao, 3);
  EXPECT_EQ(sound, 1);
  EXPECT_EQ(zither->yinjie(retuned), yinjieNameFor(3, retuned));
  EXPECT_EQ(soundFiles[retuned], pluckFileName(1, retuned));
  EXPECT_EQ(yin_int[retuned], keyYinOf(3, retuned));
}

TEST_F(HelpTest, ASkinChangeOnReturnPutsTheThumbWhereTheBoardIsScrolled) {
  constexpr float kThumbY = 300;
  zither->moveScreen(engine::Vec2(0, kThumbY));
  const float boardY = board()->getPositionY();
  ASSERT_LT(boardY, 0);
  openHelp(1);
  tapAt(500, 470);
  help->back(nullptr);
  harness->step();
  engine::Node* thumb = zither->getChildByTag(ZitherScene_iPhone::kScrollThumbTag);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(textureFileOf(zither->getChildByTag(ZitherScene_iPhone::kScrollStripTag)), "xiandai_scroll_bg-hd.png");
  EXPECT_FLOAT_EQ(board()->getPositionY(), boardY);
  EXPECT_NEAR(thumb->getPositionY(), kThumbY, 0.01);
}
