// A fixture game that reaches the exploration loop: one map of grass with its people, the hero's
// sprites, a new-game file, a font, and title and opening scripts, so that kNewGame (the two
// waits of the start and Enter on the title's first row) puts the hero on the map.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "support/fixture.h"

inline const std::string kNewGame = "ENTER\nENTER\nENTER\n";
inline const char* const kTownMap = "DATA\\MAPS\\TOWN.MAP";
inline constexpr std::uint8_t kGrassColour = 2;

// The colour of the hero's sprite for each facing, solid over all 16 x 16 pixels.
inline std::uint8_t HeroColour(const std::string& facing) {
  if (facing == "NORTH") return 50;
  if (facing == "EAST ") return 51;
  if (facing == "SOUTH") return 52;
  return 53;
}

// The new-game file: hp 12 of 30, sp 3 of 10, the hero at (5, 5) looking north.
inline const std::string kNewGameFile =
    "30, 12\n10, 3\n5, 4\n3, 2, 5, 5\nNORTH\n\"COKE\", \"\"\nNIGHT REQUIEM\n\"\"\n\"\"\n\"\"\n\"\"\n";

struct ExploreGame : FixtureGame {
  // `people`: the items after the TOWN map's grid, the NPC block among them.
  explicit ExploreGame(const std::string& people, const std::string& newGame = kNewGameFile) {
    AddFont();
    WriteIntro("");
    WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n!ENDSCRIPT\n");
    WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, 14);
    WriteText("DATA\\STARTUP\\DIBEGIN.SPT",
              "!STARTSCRIPT\n@INIT\n@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n@DRAWMAP\n!ENDSCRIPT\n");
    WriteText("DATA\\STARTUP\\DATINIT.DAT", newGame);
    WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, kGrassColour);
    for (const char* facing : {"NORTH", "EAST ", "SOUTH", "WEST "}) {
      std::string name = facing;
      if (name.back() == ' ') name.pop_back();
      WriteMaskedPair("DATA\\SPRITES\\JON" + name + ".SPR", "DATA\\SPRITES\\JON" + name + ".MSK", 16, 16,
                      std::vector<std::uint8_t>(256, HeroColour(facing)));
    }
    std::string grid;
    for (int row = 0; row < 12; ++row) {
      for (int column = 0; column < 20; ++column) grid += column < 19 ? "-1," : "-1\n";
    }
    WriteText(kTownMap, "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n!TOWN\n" + grid +
                            "!FIGHTING, 0\n!NORTH, \"\"\n!EAST, \"\"\n!SOUTH, \"\"\n!WEST, \"\"\n" + people);
  }

  std::filesystem::path Out(const std::string& name) const { return dir / name; }
  std::string Shot(const std::string& name) const { return "SHOT " + Out(name + ".raw").string() + "\n"; }
  std::string State(const std::string& name) const { return "STATE " + Out(name + ".json").string() + "\n"; }
  Frame ShotFrame(const std::string& name) const { return ReadRaw(Out(name + ".raw")); }
  std::string StateJson(const std::string& name) const {
    std::ifstream in(Out(name + ".json"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// The colour at the middle of a map tile.
inline std::uint8_t TileColour(const Frame& frame, int column, int row) {
  return At(frame, 16 * column + 8, 16 * row + 8);
}
