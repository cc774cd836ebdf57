#include "state/state.h"

#include <cstdio>

const std::string kNorth = "NORTH", kSouth = "SOUTH", kEast = "EAST ", kWest = "WEST ";

std::string FacingText(const std::string& text) {
  std::string facing = text;
  facing.resize(5, ' ');
  return facing;
}

void RestoreHp(GameState& state, std::int16_t amount) {
  HeroStats& h = state.hero;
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

namespace {

template <std::size_t N>
std::string JsonArray(const std::array<std::string, N>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < N; ++i) out += (i ? "," : "") + JsonString(texts[i]);
  return out + "]";
}

}  // namespace

std::string GameStateJson(const GameState& s) {
  const HeroStats& h = s.hero;
  auto num = [](const char* name, int v) {
    return "\"" + std::string(name) + "\":" + std::to_string(v) + ",";
  };
  return "{" + num("hpMax", h.hpMax) + num("hp", h.hp) + num("spMax", h.spMax) + num("sp", h.sp) +
         num("atk", h.atk) + num("def", h.def) + num("agl", h.agl) + num("skl", h.skl) +
         num("heroX", s.heroX) + num("heroY", s.heroY) + "\"facing\":" + JsonString(s.facing) +
         ",\"mapFile\":" + JsonString(s.mapFile) + ",\"mapSection\":" + JsonString(s.mapSection) +
         ",\"items\":" + JsonArray(s.items) + ",\"skills\":" + JsonArray(s.skills) + "}";
}
