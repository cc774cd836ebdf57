// The battle's damage formulas and rolls, as pure functions of their random draws.
//
// INT is the largest whole number not above its argument; the products and differences inside it
// are reals, and every step's whole result is stored as a 16-bit integer.
#include <algorithm>
#include <cmath>

#include "battle/battle.h"

namespace {

std::int16_t Stored(double wholeValue, const std::string& what) {
  return Checked16(static_cast<long long>(wholeValue), what);
}

// base + INT(r x spread - base x 0.5), then 0 if negative: the shape of every hero attack.
std::int16_t SpreadAbove(std::int16_t base, double spread, double r, const std::string& what) {
  const std::int16_t damage = Stored(base + std::floor(r * spread - base * 0.5), what);
  return std::max<std::int16_t>(damage, 0);
}

}  // namespace

std::int16_t StrikeDamage(std::int16_t base, std::int16_t defence, double r1, double r2) {
  std::int16_t damage = Stored(base + std::floor(r1 * base * 0.5 - base * 0.5), "strike damage");
  damage = Stored(damage - std::floor(r2 * defence), "strike damage");
  return std::max<std::int16_t>(damage, 0);
}

std::int16_t SkillHitDamage(std::int16_t skl, double factor, double r, const std::string& name) {
  double spread = skl * factor;
  if (factor == std::floor(factor)) {
    const long long whole = static_cast<long long>(factor);
    spread = Checked16(whole * skl, std::to_string(whole) + " x skl");
  }
  return SpreadAbove(skl, spread, r, name + " damage");
}

std::int16_t TwinStrikeDamage(std::int16_t skl, double r) {
  return SkillHitDamage(skl, 0.5, r, "TWIN STRIKE");
}

std::int16_t HolySaviorDamage(std::int16_t skl, double r) { return SkillHitDamage(skl, 2, r, "HOLY SAVIOR"); }

std::int16_t GunbladeShotDamage(std::int16_t skl, double r) {
  return SkillHitDamage(skl, 5, r, "GUNBLADE SHOT");
}

std::int16_t GuardedDamage(std::int16_t damage) { return static_cast<std::int16_t>(damage / 2); }

// Rounding halves to even, as every real turned into a whole number.
bool FlightSucceeds(double r) { return std::nearbyint(r * 5) < 3; }

int GrowthRoll(double r) { return static_cast<int>(std::nearbyint(r * 5 + 1)); }

int DropRoll(double r) { return static_cast<int>(std::nearbyint(r * 1)); }
