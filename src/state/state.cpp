#include <cstdio>

#include "state/state.h"

const std::string kNorth = "NORTH", kSouth = "SOUTH", kEast = "EAST ", kWest = "WEST ";

const std::array<ItemEntry, 6> kItemCatalogue = {{
    {"DIET COKE", true, 10, "RESTORES 10 HEALTH", "DATA\\SPRITES\\DICO.BAN"},
    {"DIET SPRITE", false, 5, "RESTORES 5 SKILL", "DATA\\SPRITES\\DISP.BAN"},
    {"COKE", true, 35, "RESTORES 35 HEALTH", "DATA\\SPRITES\\COKE.BAN"},
    {"SPRITE", false, 20, "RESTORES 20 SKILL", "DATA\\SPRITES\\SPRT.BAN"},
    {"VANILLA COKE", true, 80, "RESTORES 80 HEALTH", "DATA\\SPRITES\\VACO.BAN"},
    {"VANILLA SPRITE", false, 50, "RESTORES 50 SKILL", "DATA\\SPRITES\\VASP.BAN"},
}};

const std::array<SkillEntry, 5> kSkillCatalogue = {{
    {"NIGHT REQUIEM", 1, {"COSTS 1 SKILL", "RESTORES 12 HP", nullptr}, "DATA\\SPRITES\\NTRQM.BAN", 12},
    {"TWIN STRIKE", 1, {"COSTS 1 SKILL", "HITS TWICE IN SHORT SUCCESSION", nullptr}, "DATA\\SPRITES\\TWSTK.BAN"},
    {"SHADOW REQUIEM", 8, {"COSTS 8 SKILL", "RESTORES 40 HP", nullptr}, "DATA\\SPRITES\\SDRQM.BAN", 40},
    {"HOLY SAVIOR", 9, {"COSTS 9 SKILL", "ATTACKS WITH THE POWER OF HEAVEN", nullptr}, "DATA\\SPRITES\\HLSV.BAN"},
    {"GUNBLADE SHOT", 25, {"COSTS 25 SKILL", "FIRES AN EXPLOSIVE SHOT", "FROM THE GUNBLADE"}, "DATA\\SPRITES\\GBSH.BAN"},
}};

std::string FacingText(const std::string& text) {
  std::string facing = text;
  facing.resize(5, ' ');
  return facing;
}

const ItemEntry* FindItem(const std::string& name) {
  for (const ItemEntry& item : kItemCatalogue) {
    if (name == item.name) return &item;
  }
  return nullptr;
}

const SkillEntry* FindSkill(const std::string& name) {
  for (const SkillEntry& skill : kSkillCatalogue) {
    if (name == skill.name) return &skill;
  }
  return nullptr;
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
  auto num = [](const char* name, int v) { return "\"" + std::string(name) + "\":" + std::to_string(v) + ","; };
  return "{" + num("hpMax", h.hpMax) + num("hp", h.hp) + num("spMax", h.spMax) + num("sp", h.sp) +
         num("atk", h.atk) + num("def", h.def) + num("agl", h.agl) + num("skl", h.skl) +
         num("heroX", s.heroX) + num("heroY", s.heroY) + "\"facing\":" + JsonString(s.facing) +
         ",\"mapFile\":" + JsonString(s.mapFile) + ",\"mapSection\":" + JsonString(s.mapSection) +
         ",\"items\":" + JsonArray(s.items) + ",\"skills\":" + JsonArray(s.skills) + "}";
}
