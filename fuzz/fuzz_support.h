// What the fuzz targets share: one game directory per process holding a small, sound game
// (letters, tiles, hero sprites, cursor, pictures, battle effects, new-game file, a map file, an
// enemy file, a start script), the split of a fuzz input into keys and one file's bytes, and a
// headless run of one operation over that directory.
//
// Input layout: byte 0 gives the number of keys k (its low 5 bits); the next k bytes pick one key
// each (ENTER, SPACE, ESC, UP, DOWN, LEFT, RIGHT, A); the rest is the file under test. The keys
// are delivered at the game's keyboard polls; the first poll after the last key ends the run
// (ProgramEnd{0}), and virtual time is bounded, so no run waits for ever.
//
// A run may end only by returning, by FatalError (a reported failure) or by ProgramEnd. Any
// other exception escapes to libFuzzer as a crash: in the game it would end the program without
// its message.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "flow/flow.h"
#include "support/map_grid.h"
#include "world/game.h"

namespace fuzz {

namespace fs = std::filesystem;

inline fs::path HostPath(const fs::path& dir, const std::string& dosPath) {
  std::string path = dosPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return dir / path;
}

inline void WriteBytes(const fs::path& dir, const std::string& dosPath, const std::string& bytes) {
  const fs::path path = HostPath(dir, dosPath);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Text with "\n" line ends, written with CR LF.
inline void WriteText(const fs::path& dir, const std::string& dosPath, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteBytes(dir, dosPath, crlf);
}

inline void WriteSolid(const fs::path& dir, const std::string& dosPath, int w, int h, std::uint8_t colour) {
  WriteBytes(dir, dosPath,
             ImageFileBytes(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, colour)));
}

inline void WritePair(const fs::path& dir, const std::string& base, const char* first, const char* second,
                      int w, int h, std::uint8_t colour) {
  WriteSolid(dir, base + first, w, h, colour);
  WriteSolid(dir, base + second, w, h, 255);
}

inline const char* const kMapFile = "DATA\\MAPS\\WORLD.MAP";
inline const char* const kEnemyFile = "DATA\\ENEMY\\SLIME.ENM";

inline std::string Grid(int code) { return MapGridText(code); }

inline void WriteGame(const fs::path& dir) {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
  for (char c : chars) WritePair(dir, std::string("DATA\\FONT\\") + c, ".LTR", ".LSH", 6, 9, 15);
  for (const char* name : {"APS", "QCM", "ECM", "CLN", "PER", "CMA"}) {
    WritePair(dir, std::string("DATA\\FONT\\") + name, ".LTR", ".LSH", 6, 9, 15);
  }
  for (const char* facing : {"NORTH", "EAST", "SOUTH", "WEST"}) {
    WritePair(dir, std::string("DATA\\SPRITES\\JON") + facing, ".SPR", ".MSK", 16, 16, 14);
  }
  WriteSolid(dir, "DATA\\STARTUP\\CURSOR.SPR", 16, 16, 12);
  WriteSolid(dir, "DATA\\TILES\\GRASS.TIL", 16, 16, 2);
  WriteSolid(dir, "DATA\\TILES\\WALL.TIL", 16, 16, 8);
  WriteSolid(dir, "DATA\\PICTURES\\SKY.PIC", 64, 40, 9);
  WriteSolid(dir, "DATA\\ENEMY\\SLIME.IMG", 65, 65, 10);
  for (const char* effect : {"SLASH", "TWINSTR", "HOLYSAV", "GUNSHOT"}) {
    WritePair(dir, std::string("DATA\\BATTLE\\") + effect, ".ATG", ".AGS", 65, 65, 4);
  }
  for (const ItemEntry& item : BuiltInDefinition().items) WriteSolid(dir, item.banner, 32, 32, 6);
  for (const SkillEntry& skill : BuiltInDefinition().skills) WriteSolid(dir, skill.banner, 32, 32, 6);
  WriteText(
      dir, "DATA\\STARTUP\\DATINIT.DAT",
      "30,30\n10,10\n12,7\n9,3,5,5\nSOUTH\n\"COKE\",\"DIET SPRITE\"\nTWIN STRIKE\n\"\"\n\"\"\n\"\"\n\"\"\n");
  WriteText(
      dir, kMapFile,
      "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n3,DATA\\TILES\\WALL.TIL\n"
      "!MEADOW\n" +
          Grid(-1) +
          "!FIGHTING,1\n!NORTH,HILL\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n"
          "!ENEMIES,1,DATA\\ENEMY\\SLIME.ENM\n"
          "!NPC\n!NPSCRIPT,5,4\n@DIALOGBOX\n@WRITE,2,17,\"HELLO, HERO\"\n@KEY\n@KILLBOX\n!ENDSCRIPT\n#NPC\n"
          "!HILL\n" +
          Grid(3) +
          "!FIGHTING,0\n!NORTH,\"\"\n!EAST,\"\"\n!SOUTH,MEADOW\n!WEST,\"\"\n"
          "!ENEMIES,2,DATA\\ENEMY\\SLIME.ENM,DATA\\ENEMY\\SLIME.ENM\n!NPC\n#NPC\n");
  WriteText(
      dir, kEnemyFile,
      "!GRAPHIC\nDATA\\ENEMY\\SLIME.IMG\n!NAME\nSLIME\n!HP\n20,20\n!SP\n0,0\n!ATK\n6\n!DEF\n2\n!AGL\n4\n"
      "!SKL\n1\n!ITMLV\n1\n");
  WriteText(dir, "DATA\\STARTUP\\SCENE.SPT",
            "SCENE\n!STARTSCRIPT\n@WRITE,1,1,\"A SCENE\"\n@KEY\n!ENDSCRIPT\n");
}

// The game directory of this process, made once and removed when the process exits.
struct TempGameDir {
  fs::path path;
  TempGameDir() {
    std::string pattern = (fs::temp_directory_path() / "zodo-fuzz-XXXXXX").string();
    path = mkdtemp(pattern.data());
    WriteGame(path);
  }
  ~TempGameDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

inline const fs::path& GameDir() {
  static const TempGameDir dir;
  return dir.path;
}

struct Input {
  std::vector<InputCommand> keys;
  std::string file;
};

inline Input Split(const std::uint8_t* data, std::size_t size) {
  static const char* const kKeyNames[] = {"ENTER", "SPACE", "ESC", "UP", "DOWN", "LEFT", "RIGHT", "A"};
  Input input;
  if (size == 0) return input;
  const std::size_t count = std::min<std::size_t>(data[0] & 31, size - 1);
  for (std::size_t i = 1; i <= count; ++i) {
    input.keys.push_back({InputCommand::Kind::Key, *KeyTextFromName(kKeyNames[data[i] & 7]), 0, 0});
  }
  input.file.assign(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
  return input;
}

// Runs `operation` headless over the process's game directory with the given keys, after
// writing `file` at `dosPath` (unless the path is empty). Files that a run writes (the saved
// game) are removed first, so every run starts from the same directory.
inline void RunWithKeys(std::vector<InputCommand> keys, const std::string& file, const std::string& dosPath,
                        const std::function<void(Game&)>& operation, long long maxTicks = 200000) {
  const fs::path& dir = GameDir();
  std::error_code ec;
  fs::remove(HostPath(dir, "DATA\\SAVE.DAT"), ec);
  fs::remove(HostPath(dir, "DATA\\SAVE.DAT.NEW"), ec);
  if (!dosPath.empty()) WriteBytes(dir, dosPath, file);
  HeadlessOptions options;
  options.maxTicks = maxTicks;
  HeadlessHost host(options);
  InputScript script(std::move(keys), host, {});
  auto game = std::make_unique<Game>();
  game->services.host = &host;
  game->services.input = &script;
  game->services.files.gameDir = dir;
  WireGame(*game);
  try {
    operation(*game);
  } catch (const FatalError& error) {
    // ZODO_FUZZ_VERBOSE=1 tells how each input ended: a check that a seed goes where it should.
    if (std::getenv("ZODO_FUZZ_VERBOSE")) std::fprintf(stderr, "fatal: %s\n", error.message.c_str());
  } catch (const ProgramEnd& end) {
    if (std::getenv("ZODO_FUZZ_VERBOSE")) std::fprintf(stderr, "end: status %d\n", end.status);
  }
  // Every operation closes the files that it opened, however it ended.
  if (game->services.files.openFiles != 0) __builtin_trap();
}

// The same with the keys and the file taken from a fuzz input (see the layout above).
inline void Run(const std::uint8_t* data, std::size_t size, const std::string& dosPath,
                const std::function<void(Game&)>& operation, long long maxTicks = 200000) {
  Input input = Split(data, size);
  RunWithKeys(std::move(input.keys), input.file, dosPath, operation, maxTicks);
}

// A hero and a current map from the sound game, as after a new game's opening script.
inline void StartGame(Game& game) {
  LoadNewGame(game);
  LoadMap(game, kMapFile, "!MEADOW");
  game.state.heroX = 5;
  game.state.heroY = 5;
}

}  // namespace fuzz
