// Seeded random touch sequences with up to ten fingers: nothing crashes, and once every finger has
// lifted no tremolo sounds and no string is left pressed, rested on, touched or soft-plucked.
#include <map>
#include <random>
#include <set>

#include "GestureFixture.h"

namespace {

// Touch positions that favour the strings and small rubbing moves, with the odd wild jump.
struct FingerMoves {
  std::mt19937 random;
  explicit FingerMoves(unsigned seed) : random(seed) {}

  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }
  engine::Vec2 anywhere() { return {uniform(0, 1136), uniform(0, 640)}; }
  engine::Vec2 near(const engine::Vec2& p) {
    if (chance(0.15)) return anywhere();
    return {p.x + uniform(-12, 12), p.y + uniform(-40, 40)};
  }
};

}  // namespace

TEST_F(GestureTest, RandomTouchSequencesLeaveNoSoundOrFingerBehind) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    startZither();
    isSkill = seed % 5 != 0;
    FingerMoves moves(seed);
    std::map<int, engine::Vec2> down;
    for (int event = 0; event < 300; ++event) {
      std::vector<engine::TouchPoint> points;
      const int kind = down.empty() ? 0 : static_cast<int>(moves.uniform(0, 10));
      if (kind < 2 && down.size() < 10) {
        for (int id = 0; id < 10 && points.size() < 3; ++id) {
          if (down.count(id) || !moves.chance(0.4)) continue;
          down[id] = moves.anywhere();
          points.push_back({id, down[id]});
        }
        if (!points.empty()) began(points);
      } else if (kind < 8) {
        for (auto& finger : down) {
          if (!moves.chance(0.7)) continue;
          finger.second = moves.near(finger.second);
          points.push_back({finger.first, finger.second});
        }
        if (!points.empty()) moved(points);
      } else {
        for (auto it = down.begin(); it != down.end();) {
          if (moves.chance(0.5)) {
            points.push_back({it->first, moves.near(it->second)});
            it = down.erase(it);
          } else {
            ++it;
          }
        }
        if (!points.empty()) ended(points);
      }
      if (moves.chance(0.3)) harness->step(1.0f / 60);
    }
    std::vector<engine::TouchPoint> last;
    for (const auto& finger : down) last.push_back({finger.first, moves.near(finger.second)});
    if (!last.empty()) ended(last);
    harness->step(1.0f / 60, 10);

    std::set<int> stopped;
    for (const auto& stop : callsOf(Kind::StopEffect)) stopped.insert(stop.id);
    for (const auto& loop : loops()) EXPECT_TRUE(stopped.count(loop.id)) << "seed " << seed << ": loop " << loop.file;
    for (int i = 0; i < kXianCount; ++i) {
      EXPECT_FALSE(zither->xian(i).lunzhiOn) << "seed " << seed << " string " << i;
      EXPECT_FALSE(zither->xian(i).pressed) << "seed " << seed << " string " << i;
      EXPECT_FALSE(zither->xian(i).xuanxianOn) << "seed " << seed << " string " << i;
      EXPECT_FALSE(zither->xian(i).touched) << "seed " << seed << " string " << i;
      EXPECT_FALSE(zither->xian(i).bending) << "seed " << seed << " string " << i;
      EXPECT_FALSE(board()->getChildByTag(ZitherScene_iPhone::kSparkTagBase + i)->isVisible()) << "seed " << seed;
    }
    EXPECT_EQ(zither->scrollButton, nullptr) << "seed " << seed;
    if (HasFailure()) break;
  }
}
