// Bad data: one fixture game per way the data can fail, each spoiling one file of a sound game
// and playing up to the point where the engine reads it. Every one must end the real program
// (run as a child process) with exit status 1 and one line on standard error that names the
// file and the failure, never by a signal or a sanitizer's report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/seed.h"

namespace {

namespace fs = std::filesystem;

const char* const kMap = "DATA\\MAPS\\WORLD.MAP";
const char* const kEnemy = "DATA\\ENEMY\\SLIME.ENM";

// The two waits of the start and Enter on the title's first row: the hero stands on the map.
const std::string kNewGame = "ENTER\nENTER\nENTER\n";
// The same with the title's second row: continue the saved game.
const std::string kContinue = "ENTER\nENTER\nDOWN\nENTER\n";

std::string Grid(const std::string& code, int count = 240) {
  std::string text;
  for (int i = 0; i < count; ++i) text += code + (i % 20 == 19 ? "\n" : ",");
  return text;
}

struct MapText {
  std::string tileSet = "!TILESET\n-1,DATA\\TILES\\GRASS.TIL\n3,DATA\\TILES\\WALL.TIL\n";
  std::string meadowGrid = Grid("-1");
  std::string meadowFighting = "!FIGHTING,0\n";
  std::string meadowEdges = "!NORTH,HILL\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n";
  std::string meadowEnemies = "!ENEMIES,1,DATA\\ENEMY\\SLIME.ENM\n";
  std::string meadowPeople =
      "!NPC\n!NPSCRIPT,5,4\n@DIALOGBOX\n@WRITE,2,17,\"HELLO, HERO\"\n@KEY\n@KILLBOX\n!ENDSCRIPT\n#NPC\n";
  std::string hill = "!HILL\n" + Grid("3") +
                     "!FIGHTING,0\n!NORTH,\"\"\n!EAST,\"\"\n!SOUTH,MEADOW\n!WEST,\"\"\n"
                     "!ENEMIES,1,DATA\\ENEMY\\SLIME.ENM\n!NPC\n#NPC\n";

  std::string Text() const {
    return tileSet + "!MEADOW\n" + meadowGrid + meadowFighting + meadowEdges + meadowEnemies + meadowPeople +
           hill;
  }
};

const std::string kEnemyText =
    "!GRAPHIC\nDATA\\ENEMY\\SLIME.IMG\n!NAME\nSLIME\n!HP\n1,1\n!SP\n0,0\n!ATK\n1\n!DEF\n0\n!AGL\n0\n!SKL\n1\n"
    "!ITMLV\n1\n";
// Hero at (5, 5) looking north, a Coke in slot 1.
const std::string kNewGameText =
    "30,20\n10,10\n12,7\n9,3,5,5\nNORTH\n\"COKE\",\"\"\nTWIN STRIKE\n\"\"\n\"\"\n\"\"\n\"\"\n";
const std::string kSaveText =
    "\"!SAVE\",1\n\"!HP\",30\n\"!SP\",10\n\"!ATK\",12\n\"!DEF\",7\n\"!AGL\",9\n\"!SKL\",3\n\"!X\",5\n\"!Y\","
    "5\n"
    "\"!MAPDIR\",\"DATA\\MAPS\\WORLD.MAP\"\n\"!MAP\",\"!MEADOW\"\n\"!FACING\",\"NORTH\"\n\"!SKILLS\"\n"
    "\"TWIN "
    "STRIKE\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"!"
    "ITEMS\"\n\"COKE\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n";

// A sound game that reaches every reader of data: the title, a new game on a two-map file with a
// person, a battle, the status menu and a saved game to continue.
struct SoundGame : FixtureGame {
  SoundGame() {
    AddFont();
    WriteIntro("");
    WriteText("DATA\\STARTUP\\TITLE.SPT", "!STARTSCRIPT\n!ENDSCRIPT\n");
    WriteSolidImage("DATA\\STARTUP\\CURSOR.SPR", 10, 9, 14);
    Opening("@INIT\n@INITMAP,DATA\\MAPS\\WORLD.MAP,MEADOW\n@DRAWMAP\n");
    WriteText("DATA\\STARTUP\\DATINIT.DAT", kNewGameText);
    WriteSolidImage("DATA\\TILES\\GRASS.TIL", 16, 16, 2);
    WriteSolidImage("DATA\\TILES\\WALL.TIL", 16, 16, 8);
    for (const char* facing : {"NORTH", "EAST", "SOUTH", "WEST"}) {
      const std::string base = std::string("DATA\\SPRITES\\JON") + facing;
      WriteMaskedPair(base + ".SPR", base + ".MSK", 16, 16, std::vector<std::uint8_t>(256, 50));
    }
    WriteText(kMap, MapText().Text());
    WriteText(kEnemy, kEnemyText);
    WriteSolidImage("DATA\\ENEMY\\SLIME.IMG", 65, 65, 10);
    WriteSolidImage("DATA\\PICTURES\\SKY.PIC", 64, 40, 9);
    for (const char* effect : {"SLASH", "TWINSTR", "HOLYSAV", "GUNSHOT"}) {
      const std::string base = std::string("DATA\\BATTLE\\") + effect;
      WriteMaskedPair(base + ".ATG", base + ".AGS", 65, 65, std::vector<std::uint8_t>(65 * 65, 4));
    }
    WriteSolidImage("DATA\\SPRITES\\COKE.BAN", 32, 32, 6);
    WriteText("DATA\\SAVE.DAT", kSaveText);
  }

  void Opening(const std::string& commands) const {
    WriteText("DATA\\STARTUP\\DIBEGIN.SPT", "!STARTSCRIPT\n" + commands + "!ENDSCRIPT\n");
  }
  void Map(const std::function<void(MapText&)>& change) const {
    MapText map;
    change(map);
    WriteText(kMap, map.Text());
  }
  void Remove(const std::string& dosPath) const { fs::remove(PathOf(dosPath)); }
  // An image file whose length word claims `length` data bytes, followed by `bytes` of them.
  void WriteImageHeader(const std::string& dosPath, int length, int w, int h, std::size_t bytes) const {
    std::string data = {'\xfd',
                        0,
                        0,
                        0,
                        0,
                        static_cast<char>(length & 255),
                        static_cast<char>(length >> 8),
                        static_cast<char>((w * 8) & 255),
                        static_cast<char>((w * 8) >> 8),
                        static_cast<char>(h & 255),
                        static_cast<char>(h >> 8)};
    data.resize(7 + bytes, '\x05');
    WriteBytes(dosPath, data);
  }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
void LimitMemory() {}  // the sanitizers reserve far more address space than they use
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
void LimitMemory() {}
#else
void LimitMemory() {
  const rlimit limit{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limit);
}
#endif
#else
void LimitMemory() {
  const rlimit limit{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limit);
}
#endif

// A file of `bytes` bytes that takes no room on the disk: zeros, as read.
void Huge(SoundGame& g, const std::string& dosPath, std::uintmax_t bytes) {
  g.WriteBytes(dosPath, "");
  fs::resize_file(g.PathOf(dosPath), bytes);
}
constexpr std::uintmax_t kGigabyte = 1u << 30;

struct ChildRun {
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string err;
};

// The real program over the fixture's directory, in a child process of its own.
ChildRun RunChild(const FixtureGame& game, const std::string& input) {
  const fs::path inputPath = game.dir / "input.txt";
  const fs::path errPath = game.dir / "stderr.txt";
  std::ofstream(inputPath, std::ios::binary) << input;
  const std::string program = std::string(ZODO_BINARY_DIR) + "/zododuri";
  std::vector<std::string> args = {program,   "--game",           game.dir.string(), "--headless",
                                   "--input", inputPath.string(), "--max-ticks",     "200000"};
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    dup2(err, 2);
    dup2(null, 1);
    // A file read whole would not fit in this: a data file is read no further than its limit.
    LimitMemory();
    // A sanitizer's report must not pass for the failure's status 1.
    setenv("ASAN_OPTIONS", "exitcode=86", 1);
    setenv("UBSAN_OPTIONS", "exitcode=87", 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ChildRun run;
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.exited = WIFEXITED(raw);
  if (run.exited) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
  std::ifstream in(errPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

struct BadData {
  const char* name;
  std::function<void(SoundGame&)> spoil;
  std::string input;
  // Both must stand in the message: the file (or, where no file is at hand, the value) and the
  // failure.
  std::string names;
  std::string failure;
};

void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

// A battle straight from the introduction, with the new game's hero.
const char* const kFight = "@INIT\n@FIGHT,DATA\\ENEMY\\SLIME.ENM";
const std::string kWalkNorthFive = kNewGame + "UP\nUP\nUP\nUP\nUP\nUP\n";

const BadData kCases[] = {
    // Files that cannot be opened.
    {"IntroMissing", [](SoundGame& g) { g.Remove("DATA\\STARTUP\\INTRO.SPT"); }, "ENTER\n",
     "\"DATA\\STARTUP\\INTRO.SPT\"", "cannot open file"},
    {"TitleCursorMissing", [](SoundGame& g) { g.Remove("DATA\\STARTUP\\CURSOR.SPR"); }, "ENTER\nENTER\n",
     "\"DATA\\STARTUP\\CURSOR.SPR\"", "cannot open file"},
    {"PictureMissing", [](SoundGame& g) { g.WriteIntro("@BANNER,0,0,DATA\\PICTURES\\NONE.PIC"); }, "ENTER\n",
     "\"DATA\\PICTURES\\NONE.PIC\"", "cannot open file"},
    {"EmptyFileName", [](SoundGame& g) { g.WriteIntro("@BANNER,0,0,\"\""); }, "ENTER\n", "\"\"",
     "cannot open file"},
    {"NewGameFileMissing", [](SoundGame& g) { g.Remove("DATA\\STARTUP\\DATINIT.DAT"); }, kNewGame,
     "\"DATA\\STARTUP\\DATINIT.DAT\"", "cannot open file"},
    {"MapFileMissing", [](SoundGame& g) { g.Opening("@INIT\n@INITMAP,DATA\\MAPS\\NONE.MAP,MEADOW\n"); },
     kNewGame, "\"DATA\\MAPS\\NONE.MAP\"", "cannot open file"},
    {"TileMissing", [](SoundGame& g) { g.Remove("DATA\\TILES\\GRASS.TIL"); }, kNewGame,
     "\"DATA\\TILES\\GRASS.TIL\"", "cannot open file"},
    {"LetterMissing", [](SoundGame& g) { g.WriteIntro("@WRITE,1,1,\"A#B\""); }, "ENTER\n",
     "\"DATA\\FONT\\#.LTR\"", "cannot open file"},
    {"HeroSpriteMissing", [](SoundGame& g) { g.Remove("DATA\\SPRITES\\JONNORTH.MSK"); }, kNewGame,
     "\"DATA\\SPRITES\\JONNORTH.MSK\"", "cannot open file"},
    {"EnemyFileMissing", [](SoundGame& g) { g.Opening("@INIT\n@FIGHT,DATA\\ENEMY\\NONE.ENM\n"); }, kNewGame,
     "\"DATA\\ENEMY\\NONE.ENM\"", "cannot open file"},
    {"EnemyPictureMissing",
     [](SoundGame& g) {
       g.Remove("DATA\\ENEMY\\SLIME.IMG");
       g.WriteIntro(kFight);
     },
     "ENTER\n", "\"DATA\\ENEMY\\SLIME.IMG\"", "cannot open file"},
    {"EffectPictureMissing",
     [](SoundGame& g) {
       g.Remove("DATA\\BATTLE\\SLASH.AGS");
       g.WriteIntro(kFight);
     },
     "ENTER\nENTER\nENTER\n", "\"DATA\\BATTLE\\SLASH.AGS\"", "cannot open file"},
    {"ExscriptMissing",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowPeople = "!NPC\n!NPSCRIPT,5,4\n@EXSCRIPT,DATA\\NONE.SPT\n!ENDSCRIPT\n#NPC\n";
       });
     },
     kNewGame + "ENTER\n", "\"DATA\\NONE.SPT\"", "cannot open file"},
    {"BannerMissing", [](SoundGame& g) { g.Remove("DATA\\SPRITES\\COKE.BAN"); }, kNewGame + "ESC\nENTER\n",
     "\"DATA\\SPRITES\\COKE.BAN\"", "cannot open file"},

    // Data files that are no regular files: the run must neither hang nor read without end.
    {"IntroIsAFifo",
     [](SoundGame& g) {
       g.Remove("DATA\\STARTUP\\INTRO.SPT"), mkfifo(g.PathOf("DATA\\STARTUP\\INTRO.SPT").c_str(), 0644);
     },
     "ENTER\n", "\"DATA\\STARTUP\\INTRO.SPT\"", "cannot open file"},
    {"IntroIsADirectory",
     [](SoundGame& g) {
       g.Remove("DATA\\STARTUP\\INTRO.SPT"), fs::create_directory(g.PathOf("DATA\\STARTUP\\INTRO.SPT"));
     },
     "ENTER\n", "\"DATA\\STARTUP\\INTRO.SPT\"", "cannot open file"},
    // A device is reached only by a link, which leads out of the game directory.
    {"MapIsAnEndlessDevice",
     [](SoundGame& g) { g.Remove(kMap), fs::create_symlink("/dev/zero", g.PathOf(kMap)); }, kNewGame, kMap,
     "path leaves the game directory"},
    {"TileIsALinkLoop",
     [](SoundGame& g) {
       g.Remove("DATA\\TILES\\GRASS.TIL");
       fs::create_symlink("GRASS.TIL", g.PathOf("DATA\\TILES\\GRASS.TIL"));
     },
     kNewGame, "\"DATA\\TILES\\GRASS.TIL\"", "cannot open file"},

    // Paths that climb out of the game directory, to a picture beside it and to a system file.
    {"PictureOutsideTheGame",
     [](SoundGame& g) {
       g.WriteSolidImage("OUTSIDE\\WELL.PIC", 8, 8, 3);
       g.WriteIntro("@BANNER,0,0,DATA\\..\\..\\" + g.dir.filename().string() + "\\OUTSIDE\\WELL.PIC");
     },
     "ENTER\n", "\\OUTSIDE\\WELL.PIC\"", "path leaves the game directory"},
    {"MapOutsideTheGame",
     [](SoundGame& g) { g.Opening("@INIT\n@INITMAP,..\\..\\..\\..\\..\\..\\etc\\passwd,ROOT\n"); }, kNewGame,
     "\"..\\..\\..\\..\\..\\..\\etc\\passwd\"", "path leaves the game directory"},

    // Files far larger than any game's: a limit per kind, never read whole.
    {"ScriptTooLarge", [](SoundGame& g) { Huge(g, "DATA\\STARTUP\\INTRO.SPT", kGigabyte); }, "ENTER\n",
     "\"DATA\\STARTUP\\INTRO.SPT\"", "file too large"},
    {"MapTooLarge", [](SoundGame& g) { Huge(g, kMap, kGigabyte); }, kNewGame, kMap, "file too large"},
    {"EnemyTooLarge",
     [](SoundGame& g) {
       Huge(g, kEnemy, (1u << 20) + 1);
       g.WriteIntro(kFight);
     },
     "ENTER\n", kEnemy, "file too large"},
    {"NewGameFileTooLarge", [](SoundGame& g) { Huge(g, "DATA\\STARTUP\\DATINIT.DAT", kGigabyte); }, kNewGame,
     "DATA\\STARTUP\\DATINIT.DAT", "file too large"},
    {"SaveTooLarge", [](SoundGame& g) { Huge(g, "DATA\\SAVE.DAT", kGigabyte); }, kContinue, "DATA\\SAVE.DAT",
     "file too large"},

    // A name from the data with line ends and other control characters inside its quotes: the
    // message stays one line.
    {"NameWithLineBreaks", [](SoundGame& g) { g.WriteIntro("@BANNER,0,0,\"DATA\\NO\nNE\tPIC\x01\""); },
     "ENTER\n", "\"DATA\\NO\\r\\nNE\\tPIC\\x01\"", "cannot open file"},

    // Items read past the end of a file.
    {"ScriptWithoutStart", [](SoundGame& g) { g.WriteText("DATA\\STARTUP\\INTRO.SPT", "@KEY\n"); }, "ENTER\n",
     "DATA\\STARTUP\\INTRO.SPT", "input past end of file"},
    {"ScriptWithoutEnd",
     [](SoundGame& g) { g.WriteText("DATA\\STARTUP\\INTRO.SPT", "!STARTSCRIPT\n@CLRBOX,1\n"); }, "ENTER\n",
     "DATA\\STARTUP\\INTRO.SPT", "input past end of file"},
    {"OperandsCutOff",
     [](SoundGame& g) { g.WriteText("DATA\\STARTUP\\INTRO.SPT", "!STARTSCRIPT\n@WRITE,1,"); }, "ENTER\n",
     "DATA\\STARTUP\\INTRO.SPT", "input past end of file"},
    {"NewGameFileShort",
     [](SoundGame& g) { g.WriteText("DATA\\STARTUP\\DATINIT.DAT", "30,30\n10,10\n12,7\n"); }, kNewGame,
     "DATA\\STARTUP\\DATINIT.DAT", "input past end of file"},
    {"PeopleWithoutBlock",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowPeople = "";
         m.hill = "";
       });
     },
     kNewGame + "ENTER\n", kMap, "input past end of file"},
    {"PeopleWithoutBlockEnd",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowPeople = "!NPC\n!NPSCRIPT,9,9\n!ENDSCRIPT\n";
         m.hill = "";
       });
     },
     kNewGame + "ENTER\n", kMap, "input past end of file"},
    {"PersonWithoutListEnd",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowPeople = "!NPC\n!NPSCRIPT,5,4\n@CLRBOX,1\n";
         m.hill = "";
       });
     },
     kNewGame + "ENTER\n", kMap, "input past end of file"},
    {"SaveWithoutItems",
     [](SoundGame& g) { g.WriteText("DATA\\SAVE.DAT", kSaveText.substr(0, kSaveText.find("\"!ITEMS\""))); },
     kContinue, "DATA\\SAVE.DAT", "input past end of file"},
    {"SaveWithTagsOutOfOrder",
     [](SoundGame& g) {
       std::string text = kSaveText;
       const std::string atk = "\"!ATK\",12\n";
       text.erase(text.find(atk), atk.size());
       text += atk;
       g.WriteText("DATA\\SAVE.DAT", text);
     },
     kContinue, "DATA\\SAVE.DAT", "input past end of file"},
    {"ImageCutShort",
     [](SoundGame& g) {
       g.WriteImageHeader("DATA\\PICTURES\\SKY.PIC", 2564, 64, 40, 100);
       g.WriteIntro("@BANNER,0,0,DATA\\PICTURES\\SKY.PIC");
     },
     "ENTER\n", "DATA\\PICTURES\\SKY.PIC", "image read past end of file"},
    {"ImageHeaderCutShort",
     [](SoundGame& g) {
       g.WriteBytes("DATA\\PICTURES\\SKY.PIC", std::string("\xfd\x00\x00", 3));
       g.WriteIntro("@BANNER,0,0,DATA\\PICTURES\\SKY.PIC");
     },
     "ENTER\n", "DATA\\PICTURES\\SKY.PIC", "image read past end of file"},

    // Numbers outside 16 bits.
    {"ScriptNumberOverflow", [](SoundGame& g) { g.WriteIntro("@DELAY-A,40000"); }, "ENTER\n",
     "DATA\\STARTUP\\INTRO.SPT", "number overflow"},
    {"NewGameNumberOverflow",
     [](SoundGame& g) {
       g.WriteText("DATA\\STARTUP\\DATINIT.DAT",
                   "30,-32769\n" + kNewGameText.substr(kNewGameText.find('\n') + 1));
     },
     kNewGame, "DATA\\STARTUP\\DATINIT.DAT", "number overflow"},
    {"GridNumberOverflow", [](SoundGame& g) { g.Map([](MapText& m) { m.meadowGrid = Grid("1E5"); }); },
     kNewGame, kMap, "number overflow"},
    {"EnemyNumberOverflow",
     [](SoundGame& g) {
       std::string text = kEnemyText;
       text.replace(text.find("!ATK\n1"), 6, "!ATK\n&H10000");
       g.WriteText(kEnemy, text);
       g.WriteIntro(kFight);
     },
     "ENTER\nENTER\n", kEnemy, "number overflow"},
    {"SaveNumberOverflow",
     [](SoundGame& g) {
       std::string text = kSaveText;
       text.replace(text.find("\"!SKL\",3"), 8, "\"!SKL\",99999");
       g.WriteText("DATA\\SAVE.DAT", text);
     },
     kContinue, "DATA\\SAVE.DAT", "number overflow"},

    // Images that do not lie on the screen or do not fit their buffers.
    {"PictureOffTheScreen", [](SoundGame& g) { g.WriteIntro("@BANNER,300,190,DATA\\PICTURES\\SKY.PIC"); },
     "ENTER\n", "DATA\\PICTURES\\SKY.PIC", "image off the screen"},
    {"PictureAtNegativePlace", [](SoundGame& g) { g.WriteIntro("@BANNER,-1,0,DATA\\PICTURES\\SKY.PIC"); },
     "ENTER\n", "DATA\\PICTURES\\SKY.PIC", "image off the screen"},
    {"SpriteOffTheScreen",
     [](SoundGame& g) {
       g.WriteIntro("@PUTSPRITE,19,12,DATA\\SPRITES\\JONEAST.SPR,DATA\\SPRITES\\JONEAST.MSK,0,1,1");
     },
     "ENTER\n", "(304,192)-(319,208)", "capture off the screen"},
    {"LetterTooLarge",
     [](SoundGame& g) {
       g.WriteSolidImage("DATA\\FONT\\A.LTR", 10, 10, 15);
       g.WriteIntro("@WRITE,1,1,A");
     },
     "ENTER\n", "DATA\\FONT\\A.LTR", "too large for its buffer of 80 bytes"},
    {"TileTooLarge", [](SoundGame& g) { g.WriteSolidImage("DATA\\TILES\\GRASS.TIL", 24, 24, 2); }, kNewGame,
     "DATA\\TILES\\GRASS.TIL", "too large for its buffer of 512 bytes"},
    {"TileBlockLargerThanItsData",
     [](SoundGame& g) { g.WriteImageHeader("DATA\\TILES\\GRASS.TIL", 260, 100, 100, 260); }, kNewGame,
     "DATA\\TILES\\GRASS.TIL", "image of 100x100 pixels is larger than its buffer"},
    {"HeroSpriteTooLarge", [](SoundGame& g) { g.WriteSolidImage("DATA\\SPRITES\\JONNORTH.SPR", 30, 30, 9); },
     kNewGame, "DATA\\SPRITES\\JONNORTH.SPR", "too large for its buffer"},
    {"PictureTooLarge",
     [](SoundGame& g) {
       g.WriteSolidImage("DATA\\PICTURES\\SKY.PIC", 200, 180, 9);
       g.WriteIntro("@BANNER,0,0,DATA\\PICTURES\\SKY.PIC");
     },
     "ENTER\n", "DATA\\PICTURES\\SKY.PIC", "too large"},
    {"EnemyPictureTooLarge",
     [](SoundGame& g) {
       g.WriteSolidImage("DATA\\ENEMY\\SLIME.IMG", 130, 130, 9);
       g.WriteIntro(kFight);
     },
     "ENTER\n", "DATA\\ENEMY\\SLIME.IMG", "too large for its buffer of 16384 bytes"},
    {"EnemyPictureOffTheScreen",
     [](SoundGame& g) {
       g.WriteSolidImage("DATA\\ENEMY\\SLIME.IMG", 200, 60, 9);
       g.WriteIntro(kFight);
     },
     "ENTER\n", "DATA\\ENEMY\\SLIME.IMG", "image off the screen"},

    // Headings and markers that are not found.
    {"MapHeadingNotFound", [](SoundGame& g) { g.Opening("@INIT\n@INITMAP,DATA\\MAPS\\WORLD.MAP,NOWHERE\n"); },
     kNewGame, kMap, "!NOWHERE not found"},
    {"MapHeadingWithItsOwnMark",
     [](SoundGame& g) { g.Opening("@INIT\n@INITMAP,DATA\\MAPS\\WORLD.MAP,!MEADOW\n"); }, kNewGame, kMap,
     "!!MEADOW not found"},
    {"FightingNotFound",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowFighting = "";
         m.hill = "";
       });
     },
     kNewGame, kMap, "!FIGHTING not found"},
    {"TileSetNotFound", [](SoundGame& g) { g.Map([](MapText& m) { m.tileSet = ""; }); }, kNewGame, kMap,
     "!TILESET not found"},
    {"NeighbourNotFound",
     [](SoundGame& g) {
       g.Map([](MapText& m) { m.meadowEdges = "!NORTH,NOWHERE\n!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n"; });
     },
     kWalkNorthFive, kMap, "!NOWHERE not found"},
    {"EdgeNotFound",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowEdges = "!EAST,\"\"\n!SOUTH,\"\"\n!WEST,\"\"\n";
         m.hill = "";
       });
     },
     kWalkNorthFive, kMap, "!NORTH not found"},
    {"EnemyMarkerNotFound",
     [](SoundGame& g) {
       g.WriteText(kEnemy, kEnemyText.substr(0, kEnemyText.find("!ITMLV")));
       g.WriteIntro(kFight);
     },
     "ENTER\nENTER\n", kEnemy, "marker !ITMLV not found"},
    {"EnemyMarkersOutOfOrder",
     [](SoundGame& g) {
       g.WriteText(kEnemy, "!NAME\nSLIME\n" + kEnemyText.substr(0, kEnemyText.find("!NAME")) +
                               kEnemyText.substr(kEnemyText.find("!HP")));
       g.WriteIntro(kFight);
     },
     "ENTER\nENTER\n", kEnemy, "marker !NAME not found"},
    {"SavedMapNotFound",
     [](SoundGame& g) {
       std::string text = kSaveText;
       text.replace(text.find("\"!MEADOW\""), 9, "\"!GONE\"");
       g.WriteText("DATA\\SAVE.DAT", text);
     },
     kContinue, kMap, "!GONE not found"},

    // Grids: short, or with codes that the tile list does not hold.
    {"GridShort", [](SoundGame& g) { g.WriteText(kMap, MapText().tileSet + "!MEADOW\n" + Grid("-1", 100)); },
     kNewGame, kMap, "ends after 100 of 240 codes"},
    {"TileCodeMissing",
     [](SoundGame& g) { g.Map([](MapText& m) { m.meadowGrid = Grid("-1", 239) + "7\n"; }); }, kNewGame, kMap,
     "tile code 7 of !MEADOW is not in the tile list"},

    // The hero outside the map, placed there by the data.
    {"HeroOutsideTheMap",
     [](SoundGame& g) {
       std::string text = kNewGameText;
       text.replace(text.find("9,3,5,5"), 7, "9,3,25,5");
       g.WriteText("DATA\\STARTUP\\DATINIT.DAT", text);
     },
     kNewGame, kMap, "outside the map"},
    {"HeroMovedOutsideTheMap",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowPeople = "!NPC\n!NPSCRIPT,5,4\n@MODLOCATION,5,-3,NORTH\n!ENDSCRIPT\n#NPC\n";
       });
     },
     kNewGame + "ENTER\n", kMap, "outside the map"},
    {"SavedHeroOutsideTheMap",
     [](SoundGame& g) {
       std::string text = kSaveText;
       text.replace(text.find("\"!Y\",5"), 6, "\"!Y\",12");
       g.WriteText("DATA\\SAVE.DAT", text);
     },
     kContinue, kMap, "outside the map"},

    // Other counts and values out of range.
    {"EnemyCountNotOneOrTwo",
     [](SoundGame& g) {
       g.Map([](MapText& m) {
         m.meadowFighting = "!FIGHTING,1\n";
         m.meadowEnemies = "!ENEMIES,3,A,B,C\n";
       });
     },
     kNewGame + "DOWN\nUP\nDOWN\nUP\nDOWN\nUP\nDOWN\nUP\nDOWN\nUP\nDOWN\nUP\nDOWN\nUP\nDOWN\nUP\n", kMap,
     "lists 3 enemies"},
    {"TextCellOutOfRange", [](SoundGame& g) { g.WriteIntro("@FADEFONT,1,26,HELLO,WHITE"); }, "ENTER\n",
     "row 26, column 1", "text position out of range"},
    {"SpriteCoordinateOverflow",
     [](SoundGame& g) {
       g.WriteIntro("@PUTSPRITE,3000,0,DATA\\SPRITES\\JONEAST.SPR,DATA\\SPRITES\\JONEAST.MSK,0,1,1");
     },
     "ENTER\n", "sprite coordinate would be 48000", "16-bit overflow"},

    // 16-bit overflow of a statistic.
    {"DrinkOverflowsHp",
     [](SoundGame& g) {
       g.WriteText("DATA\\STARTUP\\DATINIT.DAT",
                   "32767,32767\n10,10\n12,7\n9,3,5,5\nNORTH\n\"COKE\",\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n");
     },
     kNewGame + "ESC\nENTER\nENTER\n", "hp would be 32802", "16-bit overflow"},
    {"VictoryOverflowsAStatistic",
     [](SoundGame& g) {
       g.WriteText("DATA\\STARTUP\\DATINIT.DAT",
                   "32767,32767\n32767,32767\n32767,32767\n32767,32767,5,5\nNORTH\n\"\","
                   "\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n"
                   "\"\"\n");
       g.Opening("@INIT\n@FIGHT,DATA\\ENEMY\\SLIME.ENM\n");
     },
     kNewGame + "ENTER\nENTER\nENTER\nENTER\nENTER\n", "would be 32768", "16-bit overflow"},
};

class BadDataTest : public testing::TestWithParam<BadData> {};

TEST_P(BadDataTest, EndsWithStatusOneAndOneLineNamingTheFileAndTheFailure) {
  const BadData& c = GetParam();
  SoundGame game;
  c.spoil(game);
  const ChildRun run = RunChild(game, c.input);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
  EXPECT_EQ(run.err.rfind("zododuri: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(c.names), std::string::npos) << "does not name " << c.names << ": " << run.err;
  EXPECT_NE(run.err.find(c.failure), std::string::npos) << "does not name " << c.failure << ": " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDataTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadData>& param) {
                           return std::string(param.param.name);
                         });

// The sound game itself plays through every reader above without a failure, so each case fails
// because of its one spoiled file: a new game with a talk, a walk across the edge and the status
// menu's items; a battle from the introduction; the title's continue.
TEST(BadDataTest, TheSoundGameItselfPlaysToTheEnd) {
  const std::pair<const char*, std::string> plays[] = {
      {"", kWalkNorthFive + "DOWN\nENTER\nENTER\nESC\nENTER\nDOWN\nESC\n"},
      {"@INIT\n@FIGHT,DATA\\ENEMY\\SLIME.ENM\n@BANNER,0,0,DATA\\PICTURES\\SKY.PIC\n@WRITE,1,1,A",
       "ENTER*12\n"},
      {"", kContinue + "UP\nENTER\nENTER\n"},
  };
  for (const auto& [intro, input] : plays) {
    SoundGame game;
    game.WriteIntro(intro);
    const ChildRun run = RunChild(game, input);
    EXPECT_TRUE(run.exited && run.status == 0) << intro << ": " << run.err;
  }
}

}  // namespace

namespace {

// An image file's length word bounds what is loaded, so whatever follows it in the file, even a
// gigabyte, is never read: the game plays as with the plain file.
TEST(BadDataTest, AnImageIsReadNoFurtherThanItsLengthWord) {
  SoundGame game;
  const fs::path sprite = game.PathOf("DATA\\SPRITES\\JONNORTH.SPR");
  fs::resize_file(sprite, fs::file_size(sprite) + kGigabyte);
  const ChildRun run = RunChild(game, kWalkNorthFive);
  EXPECT_TRUE(run.exited && run.status == 0) << run.err;
}

// Every data file of the sound game emptied, or filled with garbage, in turn: each run ends,
// as a game or as a failure of one line, never by a signal or a second line.
TEST(BadDataTest, EveryDataFileEmptiedOrFilledWithGarbageEndsInOneLine) {
  std::vector<std::string> files;
  {
    SoundGame game;
    for (const auto& entry : fs::recursive_directory_iterator(game.dir / "DATA")) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), game.dir).string());
    }
  }
  std::sort(files.begin(), files.end());
  const unsigned seed = TestSeed(23);
  SCOPED_TRACE(SeedTrace(seed));
  std::mt19937 random(seed);
  const std::string play = kWalkNorthFive + "DOWN\nENTER\nENTER\nESC\nENTER\nDOWN\nESC\n";
  for (const std::string& file : files) {
    for (const bool garbage : {false, true}) {
      SoundGame game;
      std::string bytes;
      if (garbage) {
        bytes.resize(1 + random() % 3000);
        for (char& c : bytes) c = static_cast<char>(random());
      }
      std::ofstream(game.dir / file, std::ios::binary | std::ios::trunc) << bytes;
      const std::string input =
          file.find("SAVE") != std::string::npos ? kContinue + "UP\nENTER\nENTER\n" : play;
      const ChildRun run = RunChild(game, input);
      const std::string what = file + (garbage ? " with garbage" : " emptied");
      ASSERT_TRUE(run.exited) << what << ": ended by signal " << run.signal << "\n" << run.err;
      EXPECT_TRUE(run.status == 0 || run.status == 1) << what << ": status " << run.status << "\n" << run.err;
      if (run.status == 1) {
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
      }
    }
  }
}

}  // namespace
