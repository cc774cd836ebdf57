// Every zodotool subcommand that writes, attacked with links, ".." parts, absolute paths and drive
// letters in its sources, its game and its output: nothing is ever written outside the output
// named on its command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "services/services.h"
#include "support/fixture.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch folder: `outside` holds the files an attack aims at, `work` the tool's inputs and
// outputs. Links and ".." parts in `work` point into `outside`.
struct Sandbox {
  fs::path root, outside, work;
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "zodo-attack-XXXXXX").string();
    root = mkdtemp(pattern.data());
    outside = root / "outside";
    work = root / "work";
    WriteFile(outside / "victim.txt", "the victim's own line\n");
    WriteFile(outside / "folder" / "kept.txt", "kept\n");
    fs::create_directories(work);
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Everything below the root but `work`, links not followed: what an attack must leave alone.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path relative = it->path().lexically_relative(root);
      if (*relative.begin() == "work") {
        if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
        continue;
      }
      seen[relative.string()] = it->is_symlink()        ? "link " + fs::read_symlink(it->path()).string()
                                : it->is_regular_file() ? ReadFile(it->path())
                                                        : "folder";
    }
    return seen;
  }

  // A game's sources for build-game: one text file and one text-art tile.
  fs::path Sources() const {
    const fs::path src = work / "src";
    WriteFile(src / "data" / "STARTUP" / "INTRO.SPT", "!STARTSCRIPT\n!ENDSCRIPT\n");
    WriteFile(src / "art" / "tiles.txt", TileArt("DATA\\TILES\\GRASS.TIL"));
    return src;
  }
  static std::string TileArt(const std::string& output) {
    std::string art = "colour a 2\nimage " + output + "\n";
    for (int row = 0; row < 16; ++row) art += std::string(16, 'a') + "\n";
    return art;
  }

  // A game with one map of one tile, and the map as a Tiled world (map2tmx), in work/tmx.
  fs::path Game() const {
    const fs::path game = work / "game";
    WriteFile(game / "DATA" / "TILES" / "GRASS.TIL", Tile());
    WriteFile(game / "DATA" / "MAPS" / "W.MAP", MapFile("DATA\\TILES\\GRASS.TIL"));
    return game;
  }
  static std::string Tile() {
    const std::vector<std::uint8_t> pixels(256, 2);
    return ImageFileBytes(16, 16, pixels);
  }
  static std::string MapFile(const std::string& tilePath) {
    std::string text = "!TILESET\r\n-1," + tilePath + "\r\n!TOWN\r\n";
    for (int i = 0; i < 240; ++i) text += i % 20 == 19 ? "-1\r\n" : "-1,";
    return text + "!FIGHTING,0\r\n!NORTH,\r\n!EAST,\r\n!SOUTH,\r\n!WEST,\r\n!NPC\r\n#NPC\r\n";
  }
  fs::path World() const {
    const fs::path game = Game();
    EXPECT_EQ(Tool({"map2tmx", (game / "DATA" / "MAPS" / "W.MAP").string(), (work / "tmx").string(), "--game",
                    game.string()}),
              0);
    return work / "tmx";
  }
  // The world's tileset with one new tile whose image is the first tile's and whose `path` is given.
  fs::path WorldWithNewTile(const std::string& path) const {
    const fs::path tmx = World();
    std::string tileset = ReadFile(tmx / "tiles.tsx");
    const std::string tile =
        " <tile id=\"1\" type=\"wall\">\n" +
        (path.empty()
             ? std::string()
             : "  <properties>\n   <property name=\"path\" value=\"" + path + "\"/>\n  </properties>\n") +
        "  <image width=\"16\" height=\"16\" source=\"tiles/000-grass.png\"/>\n </tile>\n";
    tileset.replace(tileset.find("</tileset>"), 10, tile + "</tileset>");
    WriteFile(tmx / "tiles.tsx", tileset);
    return tmx;
  }
  fs::path Png() const {
    const fs::path tmx = World();
    return tmx / "tiles" / "000-grass.png";
  }

  // The tool's status; its standard error in `err` when given.
  static int Tool(const std::vector<std::string>& words, std::string* err = nullptr) {
    std::vector<std::string> argv = {ZodotoolPath()};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProgramOutput output = RunProgram(argv);
    if (err) *err = output.err;
    return output.status;
  }
};

struct Attack {
  const char* name;
  std::function<std::vector<std::string>(Sandbox&)> setUp;  // the tool's words
  int status;
  const char* refusal;  // a part of the one line of a refusal
};

const Attack kAttacks[] = {
    // build-game: a linked data file is copied as a file of OUT, a linked folder refused; art that
    // names a place outside DATA\ is refused; an OUT/DATA that is a link is removed, not emptied.
    {"build-game, a data file that is a link out",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       fs::create_symlink(s.outside / "victim.txt", src / "data" / "STARTUP" / "LINK.SPT");
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     0, ""},
    {"build-game, a data folder that is a link out",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       fs::create_symlink(s.outside / "folder", src / "data" / "MORE");
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     1, "is a link to a folder"},
    {"build-game, art named with ..",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       WriteFile(src / "art" / "tiles.txt", Sandbox::TileArt("DATA\\..\\..\\..\\outside\\victim.txt"));
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     1, "path leaves the game directory"},
    {"build-game, art named by an absolute path",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       WriteFile(src / "art" / "tiles.txt", Sandbox::TileArt((s.outside / "victim.txt").string()));
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     1, "is no file under DATA"},
    {"build-game, art named with a drive letter",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       WriteFile(src / "art" / "tiles.txt", Sandbox::TileArt("C:\\victim.txt"));
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     1, "names a drive or a stream"},
    {"build-game, OUT/DATA a link out",
     [](Sandbox& s) {
       const fs::path src = s.Sources();
       fs::create_directories(s.work / "out");
       fs::create_symlink(s.outside, s.work / "out" / "DATA");
       return std::vector<std::string>{"build-game", src.string(), (s.work / "out").string()};
     },
     0, ""},
    // tmx2map: a new tile's path with "..", a drive letter or an absolute path; the tiles'
    // folder of the game a link out; the map file to write a link.
    {"tmx2map, a new tile's path with ..",
     [](Sandbox& s) {
       const fs::path tmx = s.WorldWithNewTile("DATA\\TILES\\..\\..\\..\\outside\\victim.txt");
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     1, "path leaves the game directory"},
    {"tmx2map, a new tile's path with a drive letter",
     [](Sandbox& s) {
       const fs::path tmx = s.WorldWithNewTile("C:\\victim.txt");
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     1, "names a drive or a stream"},
    {"tmx2map, a new tile's path absolute",
     [](Sandbox& s) {
       // Below the game directory, as the game reads every path.
       const fs::path tmx = s.WorldWithNewTile((s.outside / "victim.txt").string());
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     0, ""},
    {"tmx2map, the game's tile folder a link out",
     [](Sandbox& s) {
       const fs::path tmx = s.WorldWithNewTile("DATA\\NEWTILES\\ROCK.TIL");
       fs::create_symlink(s.outside / "folder", s.work / "game" / "DATA" / "NEWTILES");
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     1, "leads out of"},
    {"tmx2map, a new tile's file a link out",
     [](Sandbox& s) {
       const fs::path tmx = s.WorldWithNewTile("DATA\\TILES\\ROCK.TIL");
       fs::create_symlink(s.outside / "victim.txt", s.work / "game" / "DATA" / "TILES" / "ROCK.TIL");
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     1, "is a link; the tool writes no file through a link"},
    {"tmx2map, the map file a link out",
     [](Sandbox& s) {
       const fs::path tmx = s.WorldWithNewTile("");
       fs::create_symlink(s.outside / "victim.txt", s.work / "out.map");
       return std::vector<std::string>{"tmx2map", (tmx / "W.world").string(), (s.work / "out.map").string(),
                                       "--game", (s.work / "game").string()};
     },
     1, "is a link; the tool writes no file through a link"},
    // map2tmx: the output folder's tiles folder or world file a link out; a tile path with "..".
    {"map2tmx, OUTDIR/tiles a link out",
     [](Sandbox& s) {
       const fs::path game = s.Game();
       fs::create_directories(s.work / "tmx");
       fs::create_symlink(s.outside / "folder", s.work / "tmx" / "tiles");
       return std::vector<std::string>{"map2tmx", (game / "DATA" / "MAPS" / "W.MAP").string(),
                                       (s.work / "tmx").string(), "--game", game.string()};
     },
     1, "leads out of"},
    {"map2tmx, the world file a link out",
     [](Sandbox& s) {
       const fs::path game = s.Game();
       fs::create_directories(s.work / "tmx");
       fs::create_symlink(s.outside / "victim.txt", s.work / "tmx" / "W.world");
       return std::vector<std::string>{"map2tmx", (game / "DATA" / "MAPS" / "W.MAP").string(),
                                       (s.work / "tmx").string(), "--game", game.string()};
     },
     1, "is a link; the tool writes no file through a link"},
    {"map2tmx, a tile path with ..",
     [](Sandbox& s) {
       const fs::path game = s.Game();
       WriteFile(game / "DATA" / "MAPS" / "W.MAP", Sandbox::MapFile("..\\..\\outside\\victim.txt"));
       return std::vector<std::string>{"map2tmx", (game / "DATA" / "MAPS" / "W.MAP").string(),
                                       (s.work / "tmx").string(), "--game", game.string()};
     },
     1, "path leaves the game directory"},
    {"map2tmx, a tile path with a drive letter",
     [](Sandbox& s) {
       const fs::path game = s.Game();
       WriteFile(game / "DATA" / "MAPS" / "W.MAP", Sandbox::MapFile("C:\\victim.txt"));
       return std::vector<std::string>{"map2tmx", (game / "DATA" / "MAPS" / "W.MAP").string(),
                                       (s.work / "tmx").string(), "--game", game.string()};
     },
     1, "names a drive or a stream"},
    // new: a directory that holds a link is in use.
    {"new, a directory holding a link out",
     [](Sandbox& s) {
       fs::create_directories(s.work / "mine");
       fs::create_symlink(s.outside / "folder", s.work / "mine" / "data");
       return std::vector<std::string>{"new", (s.work / "mine").string()};
     },
     1, "exists and is not empty"},
    // The one-file outputs: a link at the output's name is refused, never written through.
    {"png2img, OUT a link out",
     [](Sandbox& s) {
       const fs::path png = s.Png();
       fs::create_symlink(s.outside / "victim.txt", s.work / "out.til");
       return std::vector<std::string>{"png2img", png.string(), (s.work / "out.til").string()};
     },
     1, "is a link; the tool writes no file"},
    {"png2img, the mask a link out",
     [](Sandbox& s) {
       const fs::path png = s.Png();
       fs::create_symlink(s.outside / "victim.txt", s.work / "out.msk");
       return std::vector<std::string>{"png2img", png.string(), (s.work / "out.spr").string(), "--mask",
                                       (s.work / "out.msk").string()};
     },
     1, "is a link; the tool writes no file"},
    {"img2png, OUT a link out",
     [](Sandbox& s) {
       s.Game();
       fs::create_symlink(s.outside / "victim.txt", s.work / "out.png");
       return std::vector<std::string>{"img2png", (s.work / "game" / "DATA" / "TILES" / "GRASS.TIL").string(),
                                       (s.work / "out.png").string()};
     },
     1, "is a link; the tool writes no file"},
    {"palette, OUT a link out",
     [](Sandbox& s) {
       fs::create_symlink(s.outside / "victim.txt", s.work / "out.gpl");
       return std::vector<std::string>{"palette", (s.work / "out.gpl").string()};
     },
     1, "is a link; the tool writes no file"},
    {"palette, OUT a dangling link out",
     [](Sandbox& s) {
       fs::create_symlink(s.outside / "new.png", s.work / "out.png");
       return std::vector<std::string>{"palette", (s.work / "out.png").string()};
     },
     1, "is a link; the tool writes no file"},
};

TEST(ToolOutputs, NoAttackWritesOutsideTheNamedOutput) {
  for (const Attack& attack : kAttacks) {
    Sandbox sandbox;
    const std::vector<std::string> words = attack.setUp(sandbox);
    const auto before = sandbox.Outside();
    std::string err;
    EXPECT_EQ(Sandbox::Tool(words, &err), attack.status) << attack.name << ": " << err;
    EXPECT_EQ(sandbox.Outside(), before) << attack.name;
    if (attack.status != 0) {
      EXPECT_NE(err.find(attack.refusal), std::string::npos) << attack.name << ": " << err;
      // One line says why (map2tmx may add a note on the map file's layout before it).
      std::istringstream lines(err);
      int said = 0;
      for (std::string line; std::getline(lines, line);) said += line.find(": note: ") == std::string::npos;
      EXPECT_EQ(said, 1) << attack.name << ": " << err;
    }
  }
}

// What the attacks that succeed made instead: the linked data file copied as a file of the
// built tree, the absolute tile path below the game directory.
TEST(ToolOutputs, ALinkedDataFileIsBuiltAsAFileAndAnAbsoluteTilePathStaysInTheGame) {
  Sandbox s;
  const std::vector<std::string> build = kAttacks[0].setUp(s);
  ASSERT_EQ(Sandbox::Tool(build), 0);
  const fs::path built = s.work / "out" / "DATA" / "STARTUP" / "LINK.SPT";
  EXPECT_FALSE(fs::is_symlink(built));
  EXPECT_EQ(ReadFile(built), "the victim's own line\r\n");

  Sandbox t;
  const std::vector<std::string> import = kAttacks[8].setUp(t);
  ASSERT_EQ(Sandbox::Tool(import), 0);
  EXPECT_EQ(ReadFile(t.work / "game" / fs::path(t.outside.string().substr(1)) / "victim.txt"),
            Sandbox::Tile());
}

}  // namespace
