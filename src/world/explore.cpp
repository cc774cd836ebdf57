// The exploration loop, the game's main loop: turning, walking, crossing edges, talking, the
// status menu and random encounters.
#include <cmath>
#include <cstdio>

#include "world/game.h"

namespace {

struct Direction {
  const std::string& key;
  const std::string& facing;
  int dx, dy;
  const char* edge;
};

const Direction kDirections[] = {
    {kKeyUp, kNorth, 0, -1, "!NORTH"},
    {kKeyDown, kSouth, 0, 1, "!SOUTH"},
    {kKeyLeft, kWest, -1, 0, "!WEST"},
    {kKeyRight, kEast, 1, 0, "!EAST"},
};

const Direction* DirectionOf(const std::string& key) {
  for (const Direction& d : kDirections) {
    if (key == d.key) return &d;
  }
  return nullptr;
}

// A facing that is none of the four leaves the hero undrawn.
void DrawHero(Game& game) {
  const GameState& s = game.state;
  for (const HeroSpriteFiles& sprite : game.definition.heroSprites) {
    if (s.facing == sprite.facing) {
      DrawSprite(game, s.heroX, s.heroY, sprite.sprite, sprite.mask, 0, 1, 1);
    }
  }
}

bool OnEdge(const GameState& s, const Direction& d) {
  return (d.dy < 0 && s.heroY == 0) || (d.dy > 0 && s.heroY == kMapRows - 1) || (d.dx < 0 && s.heroX == 0) ||
         (d.dx > 0 && s.heroX == kMapColumns - 1);
}

// The data place the hero (the new-game file, a saved game, a person's "@MODLOCATION"); off the
// 20 x 12 grid he has no cell to stand on and no room on the screen, and the failure names the
// map rather than the sprite's rectangle.
void CheckHeroOnMap(const GameState& s) {
  if (s.heroX >= 0 && s.heroX < kMapColumns && s.heroY >= 0 && s.heroY < kMapRows) return;
  Fail(s.mapFile + ": the hero at (" + std::to_string(s.heroX) + ", " + std::to_string(s.heroY) +
       ") stands outside the map " + s.mapSection);
}

// The player who cannot see hears the map's name whenever the hero comes onto a map.
void TellMapName(Game& game) {
  const std::string& section = game.state.mapSection;
  TellText(game.services, section.starts_with("!") ? section.substr(1) : section);
}

bool OneChanceInTwo(Game& game) { return std::floor(RandomNumber(game.services.random) * 2) == 0; }

std::string ChooseEnemy(Game& game) {
  OpenTextFile open(game.services.files, game.state.mapFile, KeepMap{});
  const std::vector<std::string> files = ReadEnemyFiles(open.file, game.state.mapSection);
  if (files.size() == 1) return files[0];
  return OneChanceInTwo(game) ? files[0] : files[1];
}

// A story game's step onto a cell. The map file is opened at every step, as the scan for step
// scripts always did (a record holds each opening); its people block is scanned only when a
// step script stands on the cell or its cells are not known.
void StepOnto(Game& game) {
  OpenTextFile open(game.services.files, game.state.mapFile, KeepMap{});
  MapData& map = game.map;
  const std::string& section = game.state.mapSection;
  // A kept map file's opening always has its headings: they stand for its bytes.
  if (map.stepCellsOf != open.file.headings || map.stepCellsSection != section) {
    map.stepCellsOf = open.file.headings;
    map.stepCellsSection = section;
    map.stepCells = StepScriptCells(open.file, section);
  }
  if (map.stepCells && !map.stepCells->count({game.state.heroX, game.state.heroY})) return;
  RunStepScripts(game, open.file);
}

void Encounter(Game& game, int& stepCount) {
  if (!OneChanceInTwo(game)) return;
  const std::string enemyFile = ChooseEnemy(game);
  // The program always attaches the battle (WireGame); a game built without it, as a test of
  // the world alone builds one, walks on.
  if (game.field.battle) {
    game.field.battle(game, enemyFile);
  } else {
    std::fprintf(stderr, "zododuri: no battle available: the encounter with %s is skipped\n",
                 enemyFile.c_str());
  }
  DrawMap(game);
  stepCount = 0;
}

}  // namespace

void ExploreMap(Game& game) {
  SeedRandom(game.services.random, ReadClock(game.services));
  SeedRandom(game.services.random, RandomNumber(game.services.random) * 1000);
  GameState& s = game.state;
  CheckHeroOnMap(s);
  const SceneWhileAlive scene(game.services, [&game] { return DescribeMap(game); });
  TellMapName(game);
  if (game.definition.story) RunEntryScripts(game);
  bool redrawHero = true;
  int stepCount = 0;  // walkable steps since entry or the last battle, up to 3
  for (;;) {
    if (redrawHero) {
      DrawHero(game);
      redrawHero = false;
    }
    DelayTicks(game, 2);
    const std::string key = PollKey(game.services);
    FlushKeyboard(game.services);
    if (const Direction* d = DirectionOf(key)) {
      s.facing = d->facing;
      EraseSprite(game, s.heroX, s.heroY, 0, 1);
      if (OnEdge(s, *d)) {
        const std::string before = s.mapFile + s.mapSection;
        const int beforeX = s.heroX, beforeY = s.heroY;
        LeaveMap(game, d->edge);
        // An edge that leads nowhere leaves the hero where he stood; a crossing puts him on the
        // far edge.
        if (s.heroX == beforeX && s.heroY == beforeY) {
          TellCue(game.services, SpeechCue::BlockedStep);
        } else {
          TellMapName(game);
        }
        if (game.definition.story && s.mapFile + s.mapSection != before) RunEntryScripts(game);
      } else if (MapCell(game, s.heroX + d->dx, s.heroY + d->dy) >= 0) {
        TellCue(game.services, SpeechCue::BlockedStep);
      } else {
        s.heroX = static_cast<std::int16_t>(s.heroX + d->dx);
        s.heroY = static_cast<std::int16_t>(s.heroY + d->dy);
        if (game.definition.story) StepOnto(game);
        if (game.map.fighting == 1) {
          if (stepCount < 3) {
            ++stepCount;
          } else {
            Encounter(game, stepCount);
          }
        }
      }
      redrawHero = true;
    } else if (key == kKeyEnter || key == kKeySpace) {
      // A facing set by the person's script is not kept; a new position is.
      const std::string facing = s.facing;
      if (game.field.talk) game.field.talk(game, facing);
      s.facing = facing;
      CheckHeroOnMap(s);
      EraseSprite(game, s.heroX, s.heroY, 0, 1);
      redrawHero = true;
    } else if (key == kKeyEsc) {
      if (game.field.statusMenu) game.field.statusMenu(game);
      redrawHero = true;
    }
  }
}
