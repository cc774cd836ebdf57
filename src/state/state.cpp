/*
 * Holds the small rules that keep the hero's record consistent and turns that record into JSON.
 * Facings get one fixed width, restored points are range-checked and then capped, and an unset
 * story value reads as 0. The JSON is built by appending pieces, and the changed cells are left
 * out of it.
 */
#include "state/state.h"

#include <algorithm>
#include <cstdio>
#include <utility>

const std::string kNorth = "NORTH", kSouth = "SOUTH", kEast = "EAST ", kWest = "WEST ";

std::string FacingText(const std::string& text) {
  std::string facing = text;
  facing.resize(5, ' ');
  return facing;
}

void RestoreHp(GameState& state, std::int16_t amount) {
  HeroStats& h = state.hero;
  // The range check comes before the cap: hp 32000 plus 1000 fails, even with an hpMax of 100.
  h.hp = Checked16(static_cast<long long>(h.hp) + amount, "hp");
  if (h.hp > h.hpMax) h.hp = h.hpMax;
}

void RestoreSp(GameState& state, std::int16_t amount) {
  HeroStats& h = state.hero;
  h.sp = Checked16(static_cast<long long>(h.sp) + amount, "sp");
  if (h.sp > h.spMax) h.sp = h.spMax;
}

void Refill(GameState& state) {
  state.hero.hp = state.hero.hpMax;
  state.hero.sp = state.hero.spMax;
}

std::int16_t ValueOf(const GameState& state, const std::string& name) {
  const auto found = state.values.find(name);
  return found == state.values.end() ? 0 : found->second;
}

bool AddWithin16Bits(std::int16_t value, std::int16_t amount, std::int16_t& sum) {
  const int exact = value + amount;
  // The sum is exact in int, so 32767 + 1 gives 32768, is clamped to 32767 and, no longer equal,
  // returns false.
  sum = static_cast<std::int16_t>(std::clamp(exact, -32768, 32767));
  return sum == exact;
}

namespace {

template <std::size_t N>
std::string JsonArray(const std::array<std::string, N>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ',';
    out += JsonString(texts[i]);
  }
  return out + "]";
}

std::string ValuesJson(const GameState& s) {
  std::string out = "{";
  for (const auto& [name, value] : s.values) {
    // Each entry ends in a digit, so a closing brace-open here means no entry yet, even if a name
    // contains "{".
    if (out.back() != '{') out += ',';
    out += JsonString(name);
    out += ':';
    out += std::to_string(value);
  }
  return out + "}";
}

}  // namespace

std::string GameStateJson(const GameState& s) {
  const HeroStats& h = s.hero;
  std::string out = "{";
  // Inserts `json` as it stands, so text must already have passed through JsonString.
  auto field = [&out](const char* name, const std::string& json) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += json;
  };
  const std::pair<const char*, int> numbers[] = {
      {"hpMax", h.hpMax}, {"hp", h.hp},   {"spMax", h.spMax}, {"sp", h.sp},       {"atk", h.atk},
      {"def", h.def},     {"agl", h.agl}, {"skl", h.skl},     {"heroX", s.heroX}, {"heroY", s.heroY}};
  for (const auto& [name, value] : numbers) field(name, std::to_string(value));
  field("facing", JsonString(s.facing));
  field("mapFile", JsonString(s.mapFile));
  field("mapSection", JsonString(s.mapSection));
  field("items", JsonArray(s.items));
  field("skills", JsonArray(s.skills));
  if (!s.values.empty()) field("values", ValuesJson(s));
  return out + "}";
}
