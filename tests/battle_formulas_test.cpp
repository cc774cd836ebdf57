// The battle's formulas over their whole ranges: each is swept over a fine grid of random draws
// (the midpoints of n equal cells of [0, 1)), so every count is the exact chance times n.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "battle/battle.h"

namespace {

const double kJustBelowOne = std::nextafter(1.0, 0.0);

// How many of the n grid draws give each value.
std::map<int, int> Sweep(const std::function<int(double)>& f, int n) {
  std::map<int, int> counts;
  for (int i = 0; i < n; ++i) ++counts[f((i + 0.5) / n)];
  return counts;
}

// Every value from `low` to `high` `each` times.
std::map<int, int> Uniform(int low, int high, int each) {
  std::map<int, int> counts;
  for (int v = low; v <= high; ++v) counts[v] = each;
  return counts;
}

struct SpreadCase {
  const char* name;
  std::function<int(double)> f;
  int n;
  std::map<int, int> counts;
};

TEST(BattleFormulas, DamageSpreadsOverTheirRangesWithTheirChances) {
  auto strike = [](int atk) { return [atk](double r) { return int{StrikeDamage(atk, 0, r, 0.7)}; }; };
  const SpreadCase cases[] = {
      {"strike atk 0", strike(0), 100, {{0, 100}}},
      {"strike atk 1 never hurts", strike(1), 100, {{0, 100}}},
      {"strike atk 2 always 1", strike(2), 100, {{1, 100}}},
      {"strike atk 3: 1 in one of three", strike(3), 3000, {{1, 1000}, {2, 2000}}},
      {"strike atk 10: 5 to 9", strike(10), 1000, Uniform(5, 9, 200)},
      // An odd base: the lowest value's cell is cut in half.
      {"strike atk 5", strike(5), 1000, {{2, 200}, {3, 400}, {4, 400}}},
      {"twin strike skl 10", [](double r) { return int{TwinStrikeDamage(10, r)}; }, 1000, Uniform(5, 9, 200)},
      {"holy savior skl 10", [](double r) { return int{HolySaviorDamage(10, r)}; }, 1000, Uniform(5, 24, 50)},
      {"gunblade shot skl 10", [](double r) { return int{GunbladeShotDamage(10, r)}; }, 1000,
       Uniform(5, 54, 20)},
      {"holy savior skl 3",
       [](double r) { return int{HolySaviorDamage(3, r)}; },
       1200,
       {{1, 100}, {2, 200}, {3, 200}, {4, 200}, {5, 200}, {6, 200}, {7, 100}}},
      {"holy savior skl 0", [](double r) { return int{HolySaviorDamage(0, r)}; }, 100, {{0, 100}}},
      {"negative skl clamps to 0", [](double r) { return int{GunbladeShotDamage(-4, r)}; }, 100, {{0, 100}}},
      {"the enemy's attack: atk 10 against def 0", strike(10), 1000, Uniform(5, 9, 200)},
  };
  for (const SpreadCase& c : cases) EXPECT_EQ(Sweep(c.f, c.n), c.counts) << c.name;
}

TEST(BattleFormulas, TheEndsOfTheDrawsStayInsideTheRanges) {
  EXPECT_EQ(StrikeDamage(10, 0, 0.0, 0.0), 5);
  EXPECT_EQ(StrikeDamage(10, 0, kJustBelowOne, 0.0), 9);
  EXPECT_EQ(StrikeDamage(32767, 0, kJustBelowOne, 0.0), 32766);
  EXPECT_EQ(HolySaviorDamage(10, kJustBelowOne), 24);
  EXPECT_EQ(GunbladeShotDamage(10, kJustBelowOne), 54);
  EXPECT_EQ(TwinStrikeDamage(10, kJustBelowOne), 9);
}

TEST(BattleFormulas, TheEnemysDefenceLowersOnlyTheStrike) {
  // 7 before defence (r1 = 0.9 with atk 8).
  ASSERT_EQ(StrikeDamage(8, 0, 0.9, 0.5), 7);
  EXPECT_EQ(StrikeDamage(8, 4, 0.9, 0.5), 5);       // INT(0.5 x 4) = 2
  EXPECT_EQ(StrikeDamage(8, 4, 0.9, 0.24), 7);      // INT(0.96) = 0
  EXPECT_EQ(StrikeDamage(8, 30000, 0.9, 0.5), 0);   // never below 0
  EXPECT_EQ(StrikeDamage(8, 30000, 0.9, 0.0), 7);   // a draw of 0 takes nothing off
  EXPECT_EQ(StrikeDamage(10, -10, 0.0, 0.55), 11);  // INT(-5.5) = -6 raises the strike
  EXPECT_EQ(StrikeDamage(10, -10, 0.0, 0.5), 10);   // INT(-5) = -5
  for (double r2 : {0.0, 0.3, 0.999}) EXPECT_GE(StrikeDamage(3, 32767, 0.0, r2), 0);
}

TEST(BattleFormulas, SixteenBitProductsAndResultsOverflowAsFailures) {
  EXPECT_EQ(HolySaviorDamage(16383, 0.0), 8191);  // 2 x 16383 still fits
  EXPECT_THROW(HolySaviorDamage(16384, 0.0), FatalError);
  EXPECT_EQ(GunbladeShotDamage(6553, 0.0), 3276);  // 5 x 6553 = 32765 fits
  EXPECT_THROW(GunbladeShotDamage(6554, 0.0), FatalError);
  EXPECT_THROW(GunbladeShotDamage(6553, 0.99), FatalError);  // the damage itself is beyond 16 bits
  EXPECT_THROW(StrikeDamage(32767, -32768, kJustBelowOne, kJustBelowOne), FatalError);
  try {
    GunbladeShotDamage(7000, 0.0);
  } catch (const FatalError& error) {
    EXPECT_NE(error.message.find("5 x skl"), std::string::npos) << error.message;
  }
}

TEST(BattleFormulas, GuardHalvesDroppingTheRemainder) {
  const std::pair<int, int> cases[] = {{7, 3}, {1, 0}, {0, 0}, {8, 4}, {32767, 16383}};
  for (auto [hit, guarded] : cases) EXPECT_EQ(GuardedDamage(static_cast<std::int16_t>(hit)), guarded) << hit;
}

TEST(BattleFormulas, FlightSucceedsUpToOneHalf) {
  EXPECT_TRUE(FlightSucceeds(0.0));
  EXPECT_TRUE(FlightSucceeds(0.5));  // 2.5 rounds to the even 2
  EXPECT_FALSE(FlightSucceeds(std::nextafter(0.5, 1.0)));
  EXPECT_FALSE(FlightSucceeds(kJustBelowOne));
  EXPECT_EQ(Sweep([](double r) { return int{FlightSucceeds(r)}; }, 1000),
            (std::map<int, int>{{0, 500}, {1, 500}}));
}

TEST(BattleFormulas, GrowthAndDropRollsHaveTheirChances) {
  EXPECT_EQ(Sweep(GrowthRoll, 1000),
            (std::map<int, int>{{1, 100}, {2, 200}, {3, 200}, {4, 200}, {5, 200}, {6, 100}}));
  // The cell edges, where r x 5 + 1 is halfway: 1.5 and 3.5 go up, 2.5 and 4.5 down.
  EXPECT_EQ(GrowthRoll(0.1), 2);
  EXPECT_EQ(GrowthRoll(0.3), 2);
  EXPECT_EQ(GrowthRoll(0.5), 4);
  EXPECT_EQ(GrowthRoll(0.0), 1);
  EXPECT_EQ(GrowthRoll(kJustBelowOne), 6);
  EXPECT_EQ(Sweep(DropRoll, 1000), (std::map<int, int>{{0, 500}, {1, 500}}));
  EXPECT_EQ(DropRoll(0.5), 0);
  EXPECT_EQ(DropRoll(std::nextafter(0.5, 1.0)), 1);
}

}  // namespace
