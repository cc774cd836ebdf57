// Maps in Tiled: zodotool map2tmx and tmx2map, round trips byte for byte, their refusals, and,
// where Tiled is installed, Tiled's own re-save, JSON export and drawing.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/palette.h"
#include "support/fixture.h"
#include "support/run_program.h"
#include "world/world.h"
#include "zodotool/tmx.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one child process. The member order matters because RunWords fills the struct
// from a brace list: status first, then standard error. Standard output is dropped, so a test can
// only judge a run by these two and by the files it leaves.
struct ToolRun {
  int status = -1;
  std::string err;
};

// Opens in binary mode so that CR LF and every other byte reach the disk unchanged, and replaces
// what the file held. The stream is a temporary that closes at the end of the statement, so a tool
// started next reads the whole file. A failed write is not reported here.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a program with the words (Tiled without a display); its status and standard error.
ToolRun RunWords(const std::string& program, const std::vector<std::string>& words) {
  // The program's own name comes first, as argv[0], and the words follow as its arguments.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), words.begin(), words.end());
  // The offscreen platform lets Qt programs run where there is no display. It is set for zodotool
  // as well, since Tool comes through here too.
  const ProgramOutput output = RunProgramCall({argv, {}, {}, {{"QT_QPA_PLATFORM", "offscreen"}}});
  return {output.status, output.err};
}

ToolRun Tool(const std::vector<std::string>& words) { return RunWords(ZodotoolPath(), words); }

bool HaveProgram(const std::string& name) { return HaveCommand(name); }

// Replaces the first occurrence and leaves later ones alone, so `from` must be long enough to hit
// the right place. A missing `from` records a failure and returns the text unchanged. The test
// then runs on, and the failure shows that its edit never happened.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The sample game's folder comes from the build as a macro. kSampleMap is built from this
// constant, so it has to stay below it: globals in one source file are initialised from top to
// bottom.
const fs::path kSampleGame = ZODO_SAMPLE_GAME;
const fs::path kSampleMap = kSampleGame / "DATA" / "MAPS" / "WORLD.MAP";
// The names of maps in the sample map file. Tests use them both for the exported "<name>.tmx"
// files and as the map argument of map2png.
const char* const kSampleMaps[] = {"VILLAGE", "MEADOW", "CAVE", "DEEP"};

// map2tmx into `folder`, then tmx2map back; the map file written, or "" when either failed.
std::string RoundTrip(const fs::path& map, const fs::path& folder, const fs::path& game,
                      ToolRun* exported = nullptr) {
  // The export's result is handed out even when it succeeded, because callers also check its
  // standard error: it is empty for a file already in the canonical layout and holds a message for
  // another layout.
  const ToolRun out = Tool({"map2tmx", map.string(), folder.string(), "--game", game.string()});
  if (exported) *exported = out;
  EXPECT_EQ(out.status, 0) << out.err;
  // The import starts from the .world file, which carries the stem of the map file: WORLD.MAP
  // gives WORLD.world. It runs even after a failed export, and then each step that failed has its
  // own message.
  const fs::path back = folder / "back.map";
  const ToolRun in = Tool({"tmx2map", (folder / (map.stem().string() + ".world")).string(), back.string(),
                           "--game", game.string()});
  EXPECT_EQ(in.status, 0) << in.err;
  // The empty string stands for a failure, so a caller that compares the result with a map's text
  // fails as well instead of comparing a half-made file.
  return out.status == 0 && in.status == 0 ? ReadFile(back) : "";
}

// Owns a fresh directory for the length of a scope and removes it with all its contents. Tests
// that need two exports kept apart use two of these.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string of
    // our own rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "zodo-tiled-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing. An exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// --- generated maps -----------------------------------------------------------------------------

const char* const kTilePaths[] = {"DATA\\TILES\\GRASS.TIL", "DATA\\TILES\\WALL.TIL", "DATA\\TILES\\WATER.TIL",
                                  "data\\tiles\\sand.til"};

// Gives the four tiles of kTilePaths images that differ from each other: the base colours are 2,
// 42, 82 and 122, and each image uses its base and the two values above it. So a tile drawn or
// copied in another's place changes the bytes that the tests compare.
void WriteTiles(const FixtureGame& game) {
  std::uint8_t colour = 2;
  for (const char* path : kTilePaths) {
    std::vector<std::uint8_t> pixels(256);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(colour + i % 3);
    game.WriteImage(path, 16, 16, pixels);
    colour = static_cast<std::uint8_t>(colour + 40);
  }
}

// A map file in the layout tmx2map writes, from the seed: random codes (0 and repeats among
// them), a tile list with a code listed twice, random edges and encounters, 0 to 10 records
// (people and step scripts anywhere on the map and its outer ring, entry scripts), scripts with the
// characters XML escapes, commas, blank lines and trailing blanks, and notes.
std::string GeneratedMap(unsigned seed) {
  // The seed fixes the sequence of numbers, so a failing seed makes the same file again. Adding,
  // dropping or moving a call of pick changes what the existing seeds generate from that point on.
  std::mt19937 random(seed);
  // Gives a number from 0 to n - 1; n must be above 0.
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Paired by index with kTilePaths. The gaps are used by the new tile test: -2 is the next free
  // walkable code after -1, and 1 is the first free wall code, as 2 and 4 are taken.
  const std::int16_t codes[] = {-1, 2, -3, 4};
  std::string text =
      pick(2) ? "GENERATED MAP " + std::to_string(seed) + "\r\n; made by the tests\r\n\r\n" : "";
  text += "!TILESET\r\n";
  // Together with the repeated entry below this makes five entries, which become the tileset's ids
  // 0 to 4. Tests that add tiles therefore start at id 5.
  for (int i = 0; i < 4; ++i) text += std::to_string(codes[i]) + "," + kTilePaths[i] + "\r\n";
  text += "2,DATA\\TILES\\GRASS.TIL\r\n";  // listed again: the first entry counts
  // From one to four maps, named in the order of the list. There is thus a TOWN in every generated
  // file, and TiledFolder relies on TOWN.tmx being exported.
  const int maps = 1 + pick(4);
  const std::string names[] = {"TOWN", "FIELD", "CAVE_2", "X"};
  // Texts for the records, chosen at random below. They include an empty script, one that ends in
  // blanks and one that starts and ends with blank lines, since a reader that trims or skips lines
  // would lose exactly these.
  const std::string scripts[] = {
      "@DIALOGBOX\r\n@WRITE,2,17,\"HELLO, \"\"HERO\"\" & <FRIENDS>\"\r\n@KEY\r\n@KILLBOX",
      "",
      "@KEY   ",
      "\r\n@DELAY-A,6\r\n\r\n",
      "@WRITE,2,17,'A' < 'B' > \"C\"\r\n   ",
      "@MODLOCATION,9,2,NORTH\r\n@SAVEDISK"};
  for (int m = 0; m < maps; ++m) {
    text += (pick(4) ? "\r\n!" : "\r\n; the next map\r\n\r\n!") + names[m] + "\r\n";
    for (int row = 0; row < 12; ++row) {
      for (int column = 0; column < 20; ++column) {
        // Choices 0 to 3 pick a listed code and 4 gives the code 0, which is not in the tile list.
        const int choice = pick(5);
        char code[8];
        // Codes are padded to three characters and parted by one blank, so a row starts like " -1
        // 2". The round trip compares bytes, so this width must stay the one tmx2map writes.
        std::snprintf(code, sizeof code, "%3d", choice == 4 ? 0 : codes[choice]);
        if (column) text += ' ';
        text += code;
      }
      text += "\r\n";
    }
    // A note between the grid and the settings, to check that notes inside a map keep their place.
    if (pick(2)) text += "; the map " + names[m] + ", made by seed " + std::to_string(seed) + "\r\n";
    // A map with fighting always gets an "!ENEMIES" line below; one without gets it in about one
    // case of three, as the setting may stand there too.
    const bool fighting = pick(2);
    text += "!FIGHTING," + std::string(fighting ? "1" : "0") + "\r\n";
    for (const char* edge : {"!NORTH,", "!EAST,", "!SOUTH,", "!WEST,"}) {
      // About one edge in three leads somewhere, and then to a map of this same file, since the
      // index is below `maps`. The others keep the setting with nothing after its comma.
      text += edge + (pick(3) == 0 ? names[pick(maps)] : "") + "\r\n";
    }
    if (fighting || pick(3) == 0) {
      text += pick(2) ? "!ENEMIES,1,DATA\\ENEMIES\\RAT.ENM\r\n"
                      : "!ENEMIES,2,DATA\\ENEMIES\\RAT.ENM,DATA\\E\\BAT.ENM\r\n";
    }
    text += "!NPC\r\n";
    // Between 0 and 10 records, so the empty people's block is covered too.
    for (int p = pick(11); p > 0; --p) {
      if (pick(2)) text += pick(2) ? "\r\n; a person\r\n" : "\r\n";
      // A story game's step and entry scripts among the people's records.
      const int record = pick(6);
      std::string cell = ",";  // appended: g++ 12 at -O3 reports -Werror=restrict for "," + std::string&&
      // Columns run from -1 to 20 and rows from -1 to 12, one cell beyond the 20 x 12 grid on each
      // side. An entry script has no cell, so these numbers are then left out of the record.
      cell += std::to_string(pick(22) - 1) + "," + std::to_string(pick(14) - 1);
      text += record == 0   ? "!STEPSCRIPT" + cell
              : record == 1 ? std::string("!ENTRYSCRIPT")
                            : "!NPSCRIPT" + cell;
      text += "\r\n";
      const std::string& script = scripts[pick(6)];
      // An empty script adds no line at all. With the line end always added it would turn into a
      // script of one blank line, which is another case.
      text += script + (script.empty() ? "" : "\r\n") + "!ENDSCRIPT\r\n";
    }
    if (pick(3) == 0) text += "\r\n";
    text += "#NPC\r\n";
  }
  if (pick(3) == 0) text += "\r\n; the end of the file\r\n";
  return text;
}

// --- what the game reads ------------------------------------------------------------------------

// What the game reads of the map file `bytes`, for the maps and tile codes of the canonical file
// `canonical`: zodotool's reading, made of the engine's own reads of a map file (world.h).
std::string GameReadingOf(const std::string& bytes, const std::string& canonical) {
  // The canonical file decides which maps and codes are asked about, and `bytes` gives the
  // answers. Callers pass the same canonical file for both sides of a comparison, so a difference
  // can come only from the bytes read. The canonical file itself has to parse, or a failure is
  // recorded.
  MapFileModel model;
  std::string error;
  EXPECT_TRUE(ParseMapFile(canonical, model, error)) << error;
  return GameReading(bytes, model);
}

// --- pictures -----------------------------------------------------------------------------------

// The picture's pixels as RGB, flattened onto black; empty when it cannot be read.
std::vector<std::uint8_t> FlatRgb(const fs::path& path, int& width, int& height) {
  // libpng's simplified reading: the struct starts zeroed and its version must be set before the
  // first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
  // Asking for RGBA makes libpng convert any kind of PNG to four bytes a pixel. This must come
  // before PNG_IMAGE_SIZE, which works out the buffer's size from the format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  // Set only once the whole picture is read. On a failure the caller's values stay as they were,
  // so callers start them at 0 and check the size before they index the pixels.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint8_t> rgb;
  // Each colour is scaled by its alpha, with 127 added to round to the nearest value: 200 at alpha
  // 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves a colour as it is and alpha 0 gives
  // black.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      rgb.push_back(static_cast<std::uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255));
  }
  return rgb;
}

}  // namespace

// --- round trips --------------------------------------------------------------------------------

TEST(TiledRoundTrip, SampleMapFileComesBackByteForByte) {
  TempDir folder;
  ToolRun exported;
  EXPECT_EQ(RoundTrip(kSampleMap, folder.path, kSampleGame, &exported), ReadFile(kSampleMap));
  EXPECT_EQ(exported.err, "");  // already in the layout tmx2map writes
  for (const char* name : kSampleMaps)
    EXPECT_TRUE(fs::exists(folder.path / (std::string(name) + ".tmx"))) << name;
  // Tile images are numbered from 000 in the order of the tile list, followed by the tile's name
  // in lower case.
  EXPECT_TRUE(fs::exists(folder.path / "tiles" / "000-grass.png"));
}

// The parameter is the seed for GeneratedMap.
class TiledGenerated : public testing::TestWithParam<unsigned> {};

// Equality down to the byte can be asked for because GeneratedMap already writes the canonical
// layout. The empty standard error confirms that the exporter saw it that way; if the two layouts
// drift apart, both checks fail.
TEST_P(TiledGenerated, ComesBackByteForByte) {
  FixtureGame game;
  WriteTiles(game);
  const std::string text = GeneratedMap(GetParam());
  game.WriteBytes("DATA\\MAPS\\GEN.MAP", text);
  TempDir folder;
  ToolRun exported;
  EXPECT_EQ(RoundTrip(game.PathOf("DATA\\MAPS\\GEN.MAP"), folder.path, game.dir, &exported), text);
  EXPECT_EQ(exported.err, "");
}

// A person on every cell of the map and of the ring just outside it, each with a script of its own.
TEST(TiledRoundTrip, PeopleOnEveryCellAndTheOuterRingComeBack) {
  FixtureGame game;
  WriteTiles(game);
  // The map is a single tile throughout, so that the people are the one thing that varies.
  std::string text = "!TILESET\r\n-1,DATA\\TILES\\GRASS.TIL\r\n\r\n!RING\r\n";
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 20; ++column) text += std::string(column ? " " : "") + " -1";
    text += "\r\n";
  }
  text += "!FIGHTING,0\r\n!NORTH,\r\n!EAST,\r\n!SOUTH,\r\n!WEST,\r\n!NPC\r\n";
  // 14 rows of 22 columns make 308 people. Each script names its own cell, so a person that is
  // lost, moved or out of order shows in the comparison.
  for (int y = -1; y <= 12; ++y) {
    for (int x = -1; x <= 20; ++x) {
      text += "!NPSCRIPT," + std::to_string(x) + "," + std::to_string(y) + "\r\n@WRITE,2,17,\"AT " +
              std::to_string(x) + " " + std::to_string(y) + "\"\r\n!ENDSCRIPT\r\n";
    }
  }
  text += "#NPC\r\n";
  game.WriteBytes("DATA\\MAPS\\RING.MAP", text);
  TempDir folder;
  EXPECT_EQ(RoundTrip(game.PathOf("DATA\\MAPS\\RING.MAP"), folder.path, game.dir), text);
}

namespace {

// A story game's map with entry and step scripts among its people, and a note above a record.
std::string StoryRecordsMap() {
  // The records mix all three kinds, and the last one is an entry script with no lines, which must
  // neither vanish nor merge with the first. The Tiled tests further down use this map as well.
  std::string text = "!TILESET\r\n-1,DATA\\TILES\\GRASS.TIL\r\n\r\n!GATE\r\n";
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 20; ++column) text += std::string(column ? " " : "") + " -1";
    text += "\r\n";
  }
  text +=
      "!FIGHTING,0\r\n!NORTH,\r\n!EAST,\r\n!SOUTH,\r\n!WEST,\r\n!NPC\r\n"
      "; the gate opens when the key is found\r\n!ENTRYSCRIPT\r\n@IF,GATE,=,1\r\n@SETCELL,9,0,-1\r\n@END\r\n"
      "!ENDSCRIPT\r\n!NPSCRIPT,3,4\r\n@KEY\r\n!ENDSCRIPT\r\n!STEPSCRIPT,9,1\r\n@SET,GATE,1\r\n"
      "@TUNE,DATA\\TUNES\\GATE.TUN\r\n!ENDSCRIPT\r\n!ENTRYSCRIPT\r\n!ENDSCRIPT\r\n#NPC\r\n";
  return text;
}

}  // namespace

// A story game's step and entry scripts go to Tiled as points of the types "step" and "entry"
// among the people, in the order of the file, and come back byte for byte.
TEST(TiledRoundTrip, StepAndEntryScriptsComeBackAsObjectsOfTheirTypes) {
  FixtureGame game;
  WriteTiles(game);
  const std::string text = StoryRecordsMap();
  game.WriteBytes("DATA\\MAPS\\GATE.MAP", text);
  TempDir folder;
  ToolRun exported;
  EXPECT_EQ(RoundTrip(game.PathOf("DATA\\MAPS\\GATE.MAP"), folder.path, game.dir, &exported), text);
  EXPECT_EQ(exported.err, "");
  const std::string tmx = ReadFile(folder.path / "GATE.tmx");
  // Objects are numbered in the order of the records and sit at the centre of their cell, 16 x
  // cell + 8: the person at 3,4 is at 56,72 and the step script at 9,1 is at 152,24. An entry
  // script has no cell and is put at -8,-8, the centre of cell -1,-1.
  const std::size_t entry = tmx.find("<object id=\"1\" type=\"entry\" x=\"-8\" y=\"-8\">"),
                    person = tmx.find("<object id=\"2\" x=\"56\" y=\"72\">"),
                    step = tmx.find("<object id=\"3\" type=\"step\" x=\"152\" y=\"24\">"),
                    empty = tmx.find("<object id=\"4\" type=\"entry\" x=\"-8\" y=\"-8\">");
  // find gives npos, the largest value there is, for an object that is missing. The chain of
  // comparisons plus the last test thus proves both the order and that all four were found.
  EXPECT_TRUE(entry < person && person < step && step < empty && empty != std::string::npos) << tmx;
  // An entry script's point may be moved anywhere in Tiled; an object of another type is refused.
  WriteFile(folder.path / "GATE.tmx",
            Replaced(tmx, "type=\"entry\" x=\"-8\" y=\"-8\"", "type=\"entry\" x=\"40\" y=\"40\""));
  const fs::path back = folder.path / "moved.map";
  ASSERT_EQ(
      Tool({"tmx2map", (folder.path / "GATE.world").string(), back.string(), "--game", game.dir.string()})
          .status,
      0);
  // The moved point changes nothing in the map file, since an entry script's record has no place
  // for a cell.
  EXPECT_EQ(ReadFile(back), text);
  // Starts again from the exported text, not from the moved one, so the changed type is the one
  // difference that can cause the refusal.
  WriteFile(folder.path / "GATE.tmx", Replaced(tmx, "type=\"step\"", "type=\"door\""));
  const ToolRun refused =
      Tool({"tmx2map", (folder.path / "GATE.world").string(), back.string(), "--game", game.dir.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(
      refused.err.find("the object 3 is of the type \"door\": a person has none, a step script the type "
                       "\"step\", an entry script \"entry\""),
      std::string::npos)
      << refused.err;
}

// Range leaves out its end, so the seeds are 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, TiledGenerated, testing::Range(1u, 41u),
                         [](const testing::TestParamInfo<unsigned>& param) {
                           // The seed becomes part of the test's name, which lets one failing seed
                           // be run again alone.
                           return "seed" + std::to_string(param.param);
                         });

// A map file in another layout than the one tmx2map writes: blanks after commas, a grid of its
// own shape, settings in another order, blank lines in the tile list, runs of blank lines, and
// no line end at the end.
std::string OtherLayoutMap() {
  // The 240 cells of a 20 x 12 map, written as six lines of 40 with commas. Every seventh cell is
  // 0, of the rest every third is 2, and the others are -1: cell 3 is 2, while cell 21 is 0
  // because the first test wins. Both maps of the file share this grid.
  std::string grid;
  for (int i = 0; i < 240; ++i)
    grid += std::to_string(i % 7 == 0 ? 0 : i % 3 == 0 ? 2 : -1) + (i % 40 == 39 ? "\r\n" : ", ");
  return "!TILESET\r\n-1, DATA\\TILES\\GRASS.TIL\r\n\r\n2 ,DATA\\TILES\\WALL.TIL\r\n\r\n\r\n!TOWN\r\n" +
         grid +
         "!WEST,\r\n!NORTH, FIELD\r\n; a note among the settings\r\n!FIGHTING, 1\r\n"
         "!ENEMIES, 1, DATA\\ENEMIES\\RAT.ENM\r\n!SOUTH,\r\n!EAST,\r\n!NPC\r\n"
         "  !NPSCRIPT, 3, 4\r\n@WRITE, 2, 17, \"HI, YOU\"\r\n!ENDSCRIPT\r\n\r\n  \r\n"
         "!NPSCRIPT,5,5\r\n\r\n\r\n!ENDSCRIPT\r\n#NPC\r\n!FIELD\r\n" +
         grid + "!FIGHTING,0\r\n!NORTH,\r\n!EAST,\r\n!SOUTH,TOWN\r\n!WEST,\r\n!NPC\r\n#NPC";
}

// Such a file comes back in the canonical layout, which the game reads the same in every read it
// makes, and draws the same.
TEST(TiledRoundTrip, OtherLayoutComesBackCanonicalAndReadsTheSame) {
  FixtureGame game;
  WriteTiles(game);
  const std::string text = OtherLayoutMap();
  game.WriteBytes("DATA\\MAPS\\OTHER.MAP", text);
  TempDir folder;
  ToolRun exported;
  const std::string back = RoundTrip(game.PathOf("DATA\\MAPS\\OTHER.MAP"), folder.path, game.dir, &exported);
  // Another layout is no error: the export succeeds and only tells the user that the file will
  // come back rearranged.
  EXPECT_NE(exported.err.find("tmx2map will write that layout"), std::string::npos) << exported.err;
  EXPECT_NE(back, text);
  // Both sides are read with `back` as the canonical file, because `text` is not in the canonical
  // layout.
  EXPECT_EQ(GameReadingOf(back, back), GameReadingOf(text, back));
  // rfind from position 0 can match only at the very start, so this checks how the file begins.
  // The blanks around the commas and the blank line in the list are gone.
  EXPECT_EQ(back.rfind("!TILESET\r\n-1,DATA\\TILES\\GRASS.TIL\r\n2,DATA\\TILES\\WALL.TIL\r\n", 0), 0u);
  // The canonical file goes round unchanged from then on.
  game.WriteBytes("DATA\\MAPS\\CANON.MAP", back);
  // A second folder, so that nothing left by the first export can take part in this one.
  TempDir again;
  EXPECT_EQ(RoundTrip(game.PathOf("DATA\\MAPS\\CANON.MAP"), again.path, game.dir), back);
  // And the game draws both alike (map2png draws with the engine).
  for (const char* name : {"TOWN", "FIELD"}) {
    const fs::path a = folder.path / "a.png", b = folder.path / "b.png";
    ASSERT_EQ(
        Tool({"map2png", "DATA\\MAPS\\OTHER.MAP", name, a.string(), "--game", game.dir.string()}).status, 0);
    ASSERT_EQ(
        Tool({"map2png", "DATA\\MAPS\\CANON.MAP", name, b.string(), "--game", game.dir.string()}).status, 0);
    // Comparing the files' bytes is enough here because the same command wrote both pictures.
    EXPECT_EQ(ReadFile(a), ReadFile(b)) << name;
  }
}

// The map file that `zodotool new` writes exports, with its notes: the ones above "!TILESET" and
// the people's, which hold quotes inside their items; the game reads it back the same.
TEST(TiledRoundTrip, TheNewGamesMapFileExportsWithItsNotes) {
  TempDir scratch;
  const fs::path made = scratch.path / "made";
  ASSERT_EQ(Tool({"new", made.string()}).status, 0);
  const fs::path map = made / "build" / "DATA" / "MAPS" / "WORLD.MAP";
  const std::string text = ReadFile(map);
  // These two make sure that the new game's map file really has the notes with quotes in them.
  // Without them the checks below could pass on a file that no longer tests the case.
  ASSERT_NE(text.find("(\"!\" and the map's name)"), std::string::npos);
  ASSERT_NE(text.find("; A person: \"!NPSCRIPT\" column"), std::string::npos);
  TempDir folder;
  ToolRun exported;
  const std::string back = RoundTrip(map, folder.path, made / "build", &exported);
  // Stops here after a failed round trip, since the empty text could not be parsed as a canonical
  // file.
  ASSERT_FALSE(back.empty()) << exported.err;
  EXPECT_EQ(GameReadingOf(back, back), GameReadingOf(text, back));
  // Compares everything above the tile list, which is where the file's opening notes stand.
  EXPECT_EQ(back.substr(0, back.find("!TILESET")), text.substr(0, text.find("!TILESET")));
  EXPECT_NE(back.find("; A person: \"!NPSCRIPT\" column"), std::string::npos);
}

// --- new tiles and refusals ---------------------------------------------------------------------

class TiledFolder : public testing::Test {
 protected:
  // Exports a generated map for each test, which then edits the files and imports them. A failed
  // ASSERT in SetUp keeps the test's body from running, so no test works on a missing export.
  void SetUp() override {
    WriteTiles(game);
    game.WriteBytes("DATA\\MAPS\\GEN.MAP", GeneratedMap(7));
    ASSERT_EQ(Tool({"map2tmx", game.PathOf("DATA\\MAPS\\GEN.MAP").string(), folder.path.string(), "--game",
                    game.dir.string()})
                  .status,
              0);
    tmx = folder.path / "TOWN.tmx";
    tsx = folder.path / "tiles.tsx";
  }
  // Brings the folder back as it stands now, with the test's edits. It writes to out.map, a name
  // the export does not use, so that after a refusal its absence proves that nothing was written.
  ToolRun Import() {
    return Tool({"tmx2map", (folder.path / "GEN.world").string(), (folder.path / "out.map").string(),
                 "--game", game.dir.string()});
  }
  FixtureGame game;
  TempDir folder;
  fs::path tmx, tsx;
};

TEST_F(TiledFolder, NewTilesGetTheNextFreeCodeOfTheirKindAndAnEngineImage) {
  // The new images are copies of known tiles. The engine images made from them can then be checked
  // against GRASS.TIL and WALL.TIL byte for byte.
  fs::copy(folder.path / "tiles" / "000-grass.png", folder.path / "tiles" / "bridge.png");
  fs::copy(folder.path / "tiles" / "001-wall.png", folder.path / "tiles" / "rock.png");
  const std::string tiles =
      " <tile id=\"5\" type=\"walkable\">\n  <image width=\"16\" height=\"16\" "
      "source=\"tiles/bridge.png\"/>\n </tile>\n"
      " <tile id=\"6\" type=\"wall\">\n  <image width=\"16\" height=\"16\" source=\"tiles/rock.png\"/>\n "
      "</tile>\n";
  // The ids 5 and 6 follow the five tiles of the exported list. A map counts its tiles from 1, so
  // its cells show them as 6 and 7.
  WriteFile(tsx, Replaced(ReadFile(tsx), "</tileset>", tiles + "</tileset>"));
  // The first two cells painted with them (GIDs 6 and 7).
  std::string map = ReadFile(tmx);
  // 22 is the length of the searched text with its line end, so `data` is the start of the first
  // cell.
  const std::size_t data = map.find("<data encoding=\"csv\">\n") + 22;
  // Finds the second comma. The replaced stretch is the first two cells and the comma between
  // them; the comma after them stays, so the row keeps its 20 cells.
  const std::size_t second = map.find(',', map.find(',', data) + 1);
  map.replace(data, second - data, "6,7");
  WriteFile(tmx, map);
  const ToolRun run = Import();
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = ReadFile(folder.path / "out.map");
  // New tiles are added after the old list, in the tileset's order. The walkable one gets -2, as
  // -1 and -3 are taken, and the wall gets 1, the lowest free positive code.
  EXPECT_NE(out.find("2,DATA\\TILES\\GRASS.TIL\r\n-2,DATA\\TILES\\BRIDGE.TIL\r\n1,DATA\\TILES\\ROCK.TIL\r\n"),
            std::string::npos)
      << out.substr(0, 300);
  // Skips the 7 characters of the heading line and takes two cells of three characters with the
  // blank after each.
  EXPECT_EQ(out.substr(out.find("!TOWN\r\n") + 7, 8), " -2   1 ");
  EXPECT_EQ(game.ReadBytes("DATA\\TILES\\BRIDGE.TIL"), game.ReadBytes("DATA\\TILES\\GRASS.TIL"));
  EXPECT_EQ(game.ReadBytes("DATA\\TILES\\ROCK.TIL"), game.ReadBytes("DATA\\TILES\\WALL.TIL"));
}

// A tileset beyond the tool's limit is refused at once, with the limit in its one line.
TEST_F(TiledFolder, ATilesetOfTooManyTilesIsRefused) {
  std::string tiles;
  // 4097 new tiles on top of the five exported make the 4102 of the message. They all share an
  // image that exists, so the number of tiles is what gets refused.
  for (int id = 5; id < 5 + 4097; ++id) {
    tiles +=
        " <tile id=\"" + std::to_string(id) +
        "\" type=\"wall\">\n  <image width=\"16\" height=\"16\" source=\"tiles/000-grass.png\"/>\n </tile>\n";
  }
  WriteFile(tsx, Replaced(ReadFile(tsx), "</tileset>", tiles + "</tileset>"));
  const ToolRun run = Import();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("tiles.tsx: 4102 tiles, more than the 4096 a tileset may hold"), std::string::npos)
      << run.err;
  // A refused import must leave neither a map file nor new tile images in the game.
  EXPECT_FALSE(fs::exists(folder.path / "out.map"));
  EXPECT_FALSE(fs::exists(game.PathOf("DATA\\TILES\\T000GRASS.TIL")));
}

// One edit to an exported file and the refusal it must cause. The first `from` in the file is
// replaced by `to`, and `from` has to occur there or Replaced records a failure.
struct Refusal {
  // Also used as the test's name, so it may hold only letters and digits.
  const char* name;
  const char* file;  // "map" or "tileset"
  const char* from;
  const char* to;
  // A part of the expected message; the path of the edited file is checked separately.
  const char* message;
};

// GoogleTest finds this by the argument's type and prints the name when it shows the parameter.
// Otherwise it would dump the struct's bytes, which are mere pointers.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Joins the exported folder with a parameter. WithParamInterface is used because TestWithParam
// would bring in testing::Test a second time, beside the one from TiledFolder.
class TiledRefuses : public TiledFolder, public testing::WithParamInterface<Refusal> {};

TEST_P(TiledRefuses, NamesTheFileAndThePlace) {
  const Refusal& refusal = GetParam();
  // The comparison goes through std::string so that it compares the characters and not two
  // pointers. Anything other than "map" selects the tileset.
  const fs::path& target = std::string(refusal.file) == "map" ? tmx : tsx;
  WriteFile(target, Replaced(ReadFile(target), refusal.from, refusal.to));
  const ToolRun run = Import();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(target.string()), std::string::npos) << run.err;
  // A refusal is a single line, so it must have exactly one line end.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(folder.path / "out.map"));
}

// Most cases change one attribute or insert one element. In FlippedCell the cell is 2147483649,
// which is 2^31 + 1: tile 1 with the highest bit set, the one TMX uses for a horizontal flip.
// Inserting it in front of the others also makes the grid one cell too long, so the test relies on
// the cell being reported first.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledRefuses,
    testing::Values(
        Refusal{"FlippedCell", "map", "<data encoding=\"csv\">\n", "<data encoding=\"csv\">\n2147483649,",
                "the cell (0, 0) is flipped or rotated"},
        Refusal{"UnknownTile", "map", "<data encoding=\"csv\">\n", "<data encoding=\"csv\">\n999,",
                "the cell (0, 0) shows a tile that is not in tiles.tsx"},
        Refusal{"Base64Layer", "map", "encoding=\"csv\"", "encoding=\"base64\"", "Tile Layer Format to CSV"},
        Refusal{"InfiniteMap", "map", "infinite=\"0\"", "infinite=\"1\"", "the map is infinite"},
        Refusal{"OtherSize", "map", "width=\"20\" height=\"12\" tilewidth",
                "width=\"21\" height=\"12\" tilewidth", "20 x 12 cells of 16 x 16 pixels"},
        Refusal{"ObjectNotAPoint", "map", "<objectgroup id=\"2\" name=\"people\"",
                "<objectgroup id=\"3\" name=\"more\">\n  <object id=\"9\" x=\"0\" y=\"0\" width=\"16\" "
                "height=\"16\"/>\n "
                "</objectgroup>\n <objectgroup id=\"2\" name=\"people\"",
                "the object 9 is not a point"},
        Refusal{"TwoTileLayers", "map", " <objectgroup",
                " <layer id=\"5\" name=\"more\" width=\"20\" height=\"12\">\n  <data "
                "encoding=\"csv\">\n</data>\n "
                "</layer>\n <objectgroup",
                "more than one tile layer (\"more\")"},
        Refusal{"CharacterTheGameCannotHold", "map", "\"name\" value=\"TOWN\"",
                "\"name\" value=\"TOWN\xe2\x82\xac\"",
                "the name holds a character the game's files cannot hold"},
        Refusal{
            "NewTilePathLeavesTheGame", "tileset", "</tileset>",
            " <tile id=\"9\" type=\"wall\">\n  <properties>\n   <property name=\"path\" "
            "value=\"DATA\\TILES\\..\\..\\..\\VICTIM.TXT\"/>\n  </properties>\n  <image width=\"16\" "
            "height=\"16\" source=\"tiles/000-grass.png\"/>\n </tile>\n</tileset>",
            "tile 9: the tile path: path leaves the game directory: \"DATA\\TILES\\..\\..\\..\\VICTIM.TXT\""},
        Refusal{"NewTileWithoutKind", "tileset", "</tileset>",
                " <tile id=\"9\">\n  <image width=\"16\" height=\"16\" source=\"tiles/000-grass.png\"/>\n "
                "</tile>\n</tileset>",
                "tile 9 (tiles/000-grass.png) is new: set its Type to walkable or wall"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// A map file the exporter must refuse. The line "GRID" in its text stands for the 12 rows of
// cells, which the test fills in.
struct ExportRefusal {
  const char* name;
  const char* text;  // the map file, with "\n" for CR LF
  const char* message;
};

// Does for these cases what the other PrintTo does for Refusal.
void PrintTo(const ExportRefusal& refusal, std::ostream* out) { *out << refusal.name; }

// Has no exported folder to start from, unlike TiledFolder, because here the export itself is what
// must fail.
class TiledExportRefuses : public testing::TestWithParam<ExportRefusal> {};

// A file that could not come back as the game reads it is not exported at all.
TEST_P(TiledExportRefuses, NamesTheLine) {
  FixtureGame game;
  WriteTiles(game);
  std::string grid;
  // 240 cells of code -1 with a line end after every 20th, which makes the 12 rows.
  for (int i = 0; i < 240; ++i) grid += i % 20 == 19 ? "-1\n" : "-1 ";
  std::string text = GetParam().text;
  text = Replaced(text, "GRID\n", grid);
  game.WriteText("DATA\\MAPS\\BAD.MAP", text);
  // The lone LF has to be put in afterwards and as raw bytes, because WriteText writes each "\n"
  // as CR LF. Only the line end after "!NPC" is changed.
  if (std::string(GetParam().name) == "LoneLineFeed")
    game.WriteBytes("DATA\\MAPS\\BAD.MAP",
                    Replaced(game.ReadBytes("DATA\\MAPS\\BAD.MAP"), "!NPC\r\n", "!NPC\n"));
  TempDir folder;
  const ToolRun run = Tool({"map2tmx", game.PathOf("DATA\\MAPS\\BAD.MAP").string(),
                            (folder.path / "out").string(), "--game", game.dir.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("BAD.MAP: " + std::string(GetParam().message)), std::string::npos) << run.err;
  // The folder is not made beforehand, so its absence shows that the refusal came before anything
  // was written.
  EXPECT_FALSE(fs::exists(folder.path / "out"));
}

// The columns in the messages count from 1: in "A NOTE, !A" the exclamation mark is the ninth
// character. CodeNotListed works because its tile list has only the code 2 while the filled-in
// grid uses -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledExportRefuses,
    testing::Values(
        ExportRefusal{"LoneLineFeed",
                      "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!FIGHTING,0\n!NPC\n#NPC\n",
                      "line 17: ends in a lone LF"},
        ExportRefusal{"CodeNotListed",
                      "!TILESET\n2,DATA\\TILES\\WALL.TIL\n!A\nGRID\n!FIGHTING,0\n!NPC\n#NPC\n",
                      "map \"A\": the tile code -1 at (0, 0) is not in the tile list"},
        ExportRefusal{"NoPeopleBlock", "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!FIGHTING,0\n",
                      "line 16: map \"A\" has no people's block"},
        ExportRefusal{"SecondSetting",
                      "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!WEST,\n!WEST,B\n!NPC\n#NPC\n",
                      "line 17: map \"A\" has a second \"!WEST\""},
        ExportRefusal{
            "StepScriptWithoutItsCell",
            "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!NPC\n!STEPSCRIPT,4\n!ENDSCRIPT\n#NPC\n",
            "line 17: map \"A\": \"!STEPSCRIPT\" needs the cell's column and row, on its line"},
        ExportRefusal{
            "EntryScriptWithACell",
            "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!NPC\n!ENTRYSCRIPT,4,5\n!ENDSCRIPT\n#NPC\n",
            "line 17: map \"A\": \"!ENTRYSCRIPT\" stands alone on its line"},
        ExportRefusal{"StepScriptWithoutItsEnd",
                      "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!NPC\n!STEPSCRIPT,4,5\n#NPC\n",
                      "line 17: map \"A\": this record has no line \"!ENDSCRIPT\""},
        ExportRefusal{"QuoteInANote", "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n\"A NOTE\n!NPC\n#NPC\n",
                      "line 16: map \"A\": a line that is neither a setting"},
        // A refusal names the character that is the problem.
        ExportRefusal{
            "HeadingAboveTheTileList",
            "A NOTE, !A\n!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!NPC\n#NPC\n",
            "line 1: only notes may stand before the line \"!TILESET\": \"!A\" at column 9 reads as a "
            "heading"},
        ExportRefusal{
            "QuoteRunningOnAfterTheTileList",
            "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n  \"SEE THE TOWN\n!A\nGRID\n!NPC\n#NPC\n",
            "line 3: a line of the tile list must hold codes (whole numbers other than 0) and paths, or be "
            "a note: the quote (\") at column 3 opens a text that runs on past the line's end"},
        ExportRefusal{
            "QuoteRunningOnInThePeople",
            "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n!A\nGRID\n!NPC\n; HE SAYS, \"HELLO\n#NPC\n",
            "line 17: map \"A\": a line of the people's block that is neither a record nor a note: the "
            "quote (\") at column 12 opens a text that runs on past the line's end"}),
    [](const testing::TestParamInfo<ExportRefusal>& param) { return std::string(param.param.name); });

// --- with Tiled ---------------------------------------------------------------------------------

class TiledProgram : public testing::Test {
 protected:
  // Both programs are needed, although some of the tests run just one. GTEST_SKIP in SetUp also
  // keeps the test's body from running, and the test counts as skipped and not as failed.
  void SetUp() override {
    if (!HaveProgram("tiled") || !HaveProgram("tmxrasterizer")) GTEST_SKIP() << "Tiled is not installed";
  }
};

TEST_F(TiledProgram, ResavesEveryExportedMapAndTilesetUnchanged) {
  FixtureGame game;
  WriteTiles(game);
  // Each map file goes with the game folder that its tile paths are looked up in.
  std::vector<std::pair<fs::path, fs::path>> sources = {{kSampleMap, kSampleGame}};
  // In the layout tmx2map writes and in another one.
  game.WriteBytes("DATA\\MAPS\\OTHER.MAP", OtherLayoutMap());
  sources.emplace_back(game.PathOf("DATA\\MAPS\\OTHER.MAP"), game.dir);
  game.WriteBytes("DATA\\MAPS\\GATE.MAP", StoryRecordsMap());
  sources.emplace_back(game.PathOf("DATA\\MAPS\\GATE.MAP"), game.dir);
  for (unsigned seed : {3u, 7u, 11u}) {
    game.WriteBytes("DATA\\MAPS\\GEN" + std::to_string(seed) + ".MAP", GeneratedMap(seed));
    sources.emplace_back(game.PathOf("DATA\\MAPS\\GEN" + std::to_string(seed) + ".MAP"), game.dir);
  }
  for (const auto& [map, dir] : sources) {
    TempDir folder;
    ASSERT_EQ(Tool({"map2tmx", map.string(), folder.path.string(), "--game", dir.string()}).status, 0);
    // The folder's entries are listed before Tiled runs, because the loop below adds and removes
    // files in the same folder and an open directory_iterator may or may not see those.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder.path)) files.push_back(entry.path());
    for (const fs::path& file : files) {
      // Only maps and tilesets can be saved again by Tiled; the .world file and the folder of
      // images get an empty kind and are passed over.
      const std::string kind = file.extension() == ".tmx"   ? "--export-map"
                               : file.extension() == ".tsx" ? "--export-tileset"
                                                            : "";
      if (kind.empty()) continue;
      // Written beside the original, so that relative paths to the tileset and the images stay the
      // same in the saved text.
      const fs::path resaved = folder.path / ("resaved" + file.extension().string());
      const ToolRun run =
          RunWords("tiled", {kind, file.extension().string().substr(1), file.string(), resaved.string()});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadFile(resaved), ReadFile(file)) << file;
      // Removed at once, so that a later run that writes nothing cannot be compared against this
      // result.
      fs::remove(resaved);
    }
  }
}

TEST_F(TiledProgram, JsonExportAndBackGivesTheSameMapFile) {
  FixtureGame game;
  WriteTiles(game);
  game.WriteBytes("DATA\\MAPS\\GEN.MAP", GeneratedMap(3));
  game.WriteBytes("DATA\\MAPS\\GATE.MAP", StoryRecordsMap());
  // All three maps are in the canonical layout, which is why the result can be compared with the
  // source file itself at the end.
  for (const auto& [map, dir] :
       std::vector<std::pair<fs::path, fs::path>>{{kSampleMap, kSampleGame},
                                                  {game.PathOf("DATA\\MAPS\\GEN.MAP"), game.dir},
                                                  {game.PathOf("DATA\\MAPS\\GATE.MAP"), game.dir}}) {
    TempDir folder;
    ASSERT_EQ(Tool({"map2tmx", map.string(), folder.path.string(), "--game", dir.string()}).status, 0);
    // Each map to Tiled's JSON and back to TMX in a folder of its own, beside the same tileset.
    const fs::path json = folder.path / "json";
    // Made inside the folder that is walked next, so the loop meets it as an entry and has to
    // leave it out. Copying it would copy the folder into itself.
    fs::create_directories(json);
    for (const auto& entry : fs::directory_iterator(folder.path)) {
      const fs::path file = entry.path();
      if (file.extension() == ".tmx") {
        const fs::path exported = json / file.filename().replace_extension(".json");
        ASSERT_EQ(RunWords("tiled", {"--export-map", "json", file.string(), exported.string()}).status, 0);
        ASSERT_EQ(
            RunWords("tiled", {"--export-map", "tmx", exported.string(), (json / file.filename()).string()})
                .status,
            0);
      } else if (file != json) {
        // The .world file, the tileset and the folder of images go along unchanged, so that the
        // maps saved from JSON find them by the same relative paths.
        fs::copy(file, json / file.filename(), fs::copy_options::recursive);
      }
    }
    const fs::path back = folder.path / "back.map";
    const ToolRun run = Tool({"tmx2map", (json / (map.stem().string() + ".world")).string(), back.string(),
                              "--game", dir.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(back), ReadFile(map)) << map;
  }
}

TEST_F(TiledProgram, DrawsEverySampleMapAsTheGameDoes) {
  TempDir folder;
  ASSERT_EQ(
      Tool({"map2tmx", kSampleMap.string(), folder.path.string(), "--game", kSampleGame.string()}).status, 0);
  for (const char* name : kSampleMaps) {
    const fs::path tiled = folder.path / (std::string(name) + "-tiled.png");
    const fs::path ours = folder.path / (std::string(name) + "-game.png");
    // Tiled exits 0 and draws red crosses when an image is missing: only the pixels tell.
    ASSERT_EQ(
        RunWords("tmxrasterizer", {"--hide-layer", "people",
                                   (folder.path / (std::string(name) + ".tmx")).string(), tiled.string()})
            .status,
        0);
    // The people are left out on both sides: Tiled hides the layer of that name and map2png is
    // told not to draw them.
    ASSERT_EQ(Tool({"map2png", "DATA\\MAPS\\WORLD.MAP", name, ours.string(), "--game", kSampleGame.string(),
                    "--no-people"})
                  .status,
              0);
    // These stay 0 when a picture cannot be read, and the size checks below then stop the test
    // before the loops index an empty vector.
    int tw = 0, th = 0, gw = 0, gh = 0;
    const std::vector<std::uint8_t> a = FlatRgb(tiled, tw, th), b = FlatRgb(ours, gw, gh);
    // 20 x 12 cells of 16 pixels give 320 x 192. The game's picture is the whole screen, with the
    // map at its top left.
    ASSERT_EQ(tw, 320);
    ASSERT_EQ(th, 192);
    ASSERT_EQ(gw, kScreenWidth);
    ASSERT_EQ(gh, kScreenHeight);
    // Counts colour values that differ, not pixels, so one pixel can add up to three. Each picture
    // is indexed with its own width.
    int differing = 0;
    for (int y = 0; y < th; ++y) {
      for (int x = 0; x < tw; ++x) {
        for (int c = 0; c < 3; ++c) differing += a[(y * tw + x) * 3 + c] != b[(y * gw + x) * 3 + c];
      }
    }
    EXPECT_EQ(differing, 0) << name;
    // Below the map the game's screen stays black.
    for (std::size_t i = static_cast<std::size_t>(th) * gw * 3; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << name;
  }
}

// A tile added in Tiled and brought back into a game's sources (named, or found above the built
// tree) joins the sources' art, so the next build makes its image again.
TEST(TiledSources, ANewTileJoinsTheSourcesArtAndOutlivesTheNextBuild) {
  // The first round names the sources as the game, the second the built tree inside them; both
  // must end with the same files in the sources.
  for (const bool sourcesNamed : {true, false}) {
    TempDir t;
    const fs::path game = t.path / "mygame", folder = t.path / "tiled";
    ASSERT_EQ(Tool({"new", game.string()}).status, 0);
    ASSERT_EQ(Tool({"map2tmx", (game / "build/DATA/MAPS/WORLD.MAP").string(), folder.string(), "--game",
                    (game / "build").string()})
                  .status,
              0);
    // The new tile is a copy of the tree, so the image built from it can be compared with TREE.TIL
    // at the end.
    fs::copy(folder / "tiles/003-tree.png", folder / "tiles/rock.png");
    WriteFile(folder / "tiles.tsx",
              Replaced(ReadFile(folder / "tiles.tsx"), "</tileset>",
                       " <tile id=\"6\" type=\"wall\">\n  <image width=\"16\" height=\"16\" "
                       "source=\"tiles/rock.png\"/>\n </tile>\n</tileset>"));
    // Paints the new tile into the second cell of a row: id 6 in the tileset is 7 in the map. The
    // map thus uses the tile and does not merely list it.
    WriteFile(folder / "MEADOW.tmx",
              Replaced(ReadFile(folder / "MEADOW.tmx"), "\n4,1,1,1,2,", "\n4,7,1,1,2,"));
    const ToolRun run =
        Tool({"tmx2map", (folder / "WORLD.world").string(), (game / "data/MAPS/WORLD.MAP").string(), "--game",
              (sourcesNamed ? game : game / "build").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The line end on both sides makes this match a whole line of the art list.
    EXPECT_NE(ReadFile(game / "art/tiles.txt").find("\npng rock.png DATA\\TILES\\ROCK.TIL\n"),
              std::string::npos)
        << sourcesNamed;
    EXPECT_EQ(ReadFile(game / "art/rock.png"), ReadFile(folder / "tiles/rock.png"));
    // Builds again from the sources, so ROCK.TIL is compared below as the build leaves it and not
    // as the import did.
    ASSERT_EQ(Tool({"build-game", game.string(), (game / "build").string()}).status, 0);
    EXPECT_EQ(ReadFile(game / "build/DATA/TILES/ROCK.TIL"), ReadFile(game / "build/DATA/TILES/TREE.TIL"))
        << sourcesNamed;
    // The rebuilt game must also pass the tool's own checks with the new tile in it.
    const ToolRun lint = Tool({"lint", (game / "build").string()});
    EXPECT_EQ(lint.status, 0) << lint.err;
  }
}
