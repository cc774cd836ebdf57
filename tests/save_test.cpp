// The saved game: the 29-line file byte for byte, restoring by tags, saves that cannot be
// written, and the player's save folder of a game whose directory cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "backends/headless/headless_host.h"
#include "flow/flow.h"
#include "platform/player_folders.h"
#include "support/explore_fixture.h"
#include "support/fixture.h"
#include "support/layers.h"
#include "support/scoped_env.h"
#include "world/game.h"

namespace {

const char* const kSave = "DATA\\SAVE.DAT";

// System calls that fail as a full disk, a failing sync or rename would.
ssize_t DiskFull(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t HalfThenFull(int fd, const void* data, std::size_t size) {
  static int calls = 0;
  if (++calls % 2 == 0) return DiskFull(fd, data, size);
  return ::write(fd, data, size / 2);
}
int FailingSync(int) {
  errno = EIO;
  return -1;
}
int FailingRename(int, const char*, int, const char*) {
  errno = EIO;
  return -1;
}
// Notes whether a directory is synced once the saved game holds the new file.
bool syncedDirectoryAfterRename = false;
std::filesystem::path savePath;
int RecordingSync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::ifstream in(savePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    syncedDirectoryAfterRename = text.str() != "old";
  }
  return ::fsync(fd);
}

struct SystemCallsRestored {
  ReplaceFileCalls saved = ReplaceFileSystemCalls();
  ~SystemCallsRestored() { ReplaceFileSystemCalls() = saved; }
};

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

std::string FixtureSave() { return ReadFile(std::filesystem::path(ZODO_FIXTURES) / "save" / "full.dat"); }

// The state that tests/fixtures/save/full.dat holds: a negative number, a facing with its
// trailing blank, gaps among the skills and the items.
GameState FixtureState() {
  GameState s;
  s.hero = {42, 42, 17, 17, 9, -3, 6, 12};
  s.heroX = 0;
  s.heroY = 11;
  s.facing = "WEST ";
  s.mapFile = "DATA\\MAPS\\TOWN.MAP";
  s.mapSection = "!TOWN";
  s.skills = {"NIGHT REQUIEM", "", "SHADOW REQUIEM", "", ""};
  s.items = {"COKE", "", "", "DIET SPRITE", "", "", "VANILLA COKE", "", "", "COKE"};
  return s;
}

// A game run in this process, so that operations can be called directly.
struct Session {
  Session(const FixtureGame& fixture, const std::string& input)
      : host(HeadlessOptions{}), game(std::make_unique<Game>()), script(AttachScript(*game, host, input)) {
    game->services.files.gameDir = fixture.dir;
    WireGame(*game);
  }
  HeadlessHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<InputScript> script;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The dialog box's text row from column 2 on: the letter of each cell's colour, a blank for none.
std::string BoxText(const Frame& frame, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t colour = At(frame, 12 + 6 * static_cast<int>(i), 153);
    char found = ' ';
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (FixtureGame::FontColour(c) == colour) found = c;
    }
    text += found;
  }
  return text;
}

// A blank line after each tagged record and before "!ITEMS". The slot lines are read in a row,
// so a blank line among them would be a slot of its own.
std::string BlankLinesBetweenRecords(const std::string& file) {
  std::string out;
  std::size_t line = 0;
  for (std::size_t start = 0; start < file.size(); ++line) {
    const std::size_t end = file.find("\r\n", start) + 2;
    out += file.substr(start, end - start);
    if (line < 12 || line == 17) out += "\r\n";
    start = end;
  }
  return out;
}

TEST(SaveFile, WritesTheTwentyNineLinesByteForByte) {
  EXPECT_EQ(SaveFileText(FixtureState()), FixtureSave());
  // hp and sp are not in the file.
  GameState hurt = FixtureState();
  hurt.hero.hp = 1;
  hurt.hero.sp = -5;
  EXPECT_EQ(SaveFileText(hurt), FixtureSave());
}

TEST(SaveFile, RestoresEveryFieldByItsTag) {
  const std::string file = FixtureSave();
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"as written", file},
      {"blank lines between records", BlankLinesBetweenRecords(file)},
      {"an extra line between !ATK and !DEF",
       Replace(file, "\"!ATK\",9\r\n", "\"!ATK\",9\r\nnotes, 77, \"!X\"\r\n")},
      {"extra items after a value", Replace(file, "\"!HP\",42\r\n", "\"!HP\",42,\"junk\",-1\r\n")},
      {"all records on one line", ReplaceAll(file, "\r\n", ",")},
      {"facing without its blank, unquoted", Replace(file, "\"WEST \"", "WEST")},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    GameState& state = session.game->state;
    state.hero.hp = 3;
    state.hero.sp = 99;
    state.items[4] = "left over";
    ASSERT_TRUE(RestoreGame(*session.game)) << c.name;
    EXPECT_EQ(GameStateJson(state), GameStateJson(FixtureState())) << c.name;
  }
}

TEST(SaveFile, WithoutASavedGameNothingChanges) {
  const struct {
    const char* name;
    std::string text;  // "-" for no file at all
  } cases[] = {
      {"no file", "-"},
      {"empty file", ""},
      {"blanks only", "   "},
      {"line ends only", "\r\n\r\n"},
      {"flag 0", Replace(FixtureSave(), "\"!SAVE\",1", "\"!SAVE\",0")},
      // Nothing after a flag other than 1 is read, not even what would be a failure.
      {"flag 0 then an overflow", "\"!SAVE\",0\r\n\"!HP\",40000\r\n"},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    if (c.text != "-") fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    session.game->state = FixtureState();
    session.game->state.hero.hp = 5;
    const std::string before = GameStateJson(session.game->state);
    EXPECT_FALSE(RestoreGame(*session.game)) << c.name;
    EXPECT_EQ(GameStateJson(session.game->state), before) << c.name;
    EXPECT_EQ(session.game->services.files.openFiles, 0) << c.name;
  }
}

TEST(SaveFile, AMissingTagAfterTheFlagIsAFailure) {
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"missing", Replace(FixtureSave(), "\"!FACING\",\"WEST \"\r\n", ""), "past end of file"},
      {"misspelt", Replace(FixtureSave(), "\"!X\",0", "\"!x\",0"), "past end of file"},
      // "!Y" before "!X": the scan for "!Y" starts after "!X" and reads past the end.
      {"out of order", Replace(FixtureSave(), "\"!X\",0\r\n\"!Y\",11\r\n", "\"!Y\",11\r\n\"!X\",0\r\n"),
       "past end of file"},
      {"overflow", Replace(FixtureSave(), "\"!SKL\",12", "\"!SKL\",40000"), "number overflow"},
      // Any other facing would leave the hero undrawn on the map.
      {"facing", Replace(FixtureSave(), "\"WEST \"", "\"UPWARDS\""),
       "DATA\\SAVE.DAT: the facing \"UPWARDS\" is none of NORTH, EAST, SOUTH, WEST"},
      {"empty facing", Replace(FixtureSave(), "\"WEST \"", "\"\""), "the facing \"\" is none of"},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    try {
      RestoreGame(*session.game);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& error) {
      EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
      EXPECT_NE(error.message.find("SAVE.DAT"), std::string::npos) << c.name << ": " << error.message;
    }
  }
}

}  // namespace

namespace {

// The saved game that the runs below continue from: the fixture's, but standing south of the
// save point at (4, 3), looking north, with more health.
std::string SeedSave() {
  std::string seed = Replace(FixtureSave(), "\"!X\",0\r\n\"!Y\",11\r\n", "\"!X\",4\r\n\"!Y\",4\r\n");
  seed = Replace(seed, "\"!FACING\",\"WEST \"", "\"!FACING\",\"NORTH\"");
  return Replace(seed, "\"!HP\",42", "\"!HP\",99");
}

// The fixture's statistics, skills and first two items, with hp 1 and sp 0.
const std::string kSavePointNewGame =
    "42, 1\n17, 0\n9, -3\n6, 12, 4, 4\nNORTH\n\"COKE\", \"\"\nNIGHT REQUIEM\n\"\"\nSHADOW "
    "REQUIEM\n\"\"\n\"\"\n";

// The person at (4, 3): loads the new-game values (hp 1 of 42; item slots 3 to 10 stay as
// restored), moves the hero to the saved place, saves, and goes on with `after`.
std::string SavePoint(const std::string& after) {
  return "!NPC\n!NPSCRIPT, 4, 3\n@INIT\n@MODLOCATION, 0, 11, WEST\n@SAVEDISK\n" + after +
         "!ENDSCRIPT\n#NPC\n";
}

const std::string kToTitle = "ENTER\nENTER\n";
const std::string kContinue = kToTitle + "DOWN\nENTER\n";

std::string Field(const std::string& json, const std::string& name) {
  const auto at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return "?";
  const auto start = at + name.size() + 3;
  return json.substr(start, json.find_first_of(",}", start + 1) - start);
}

TEST(SaveDisk, APersonsSaveWritesTheFileAndContinueGivesItBack) {
  ExploreGame game(SavePoint(""), kSavePointNewGame);
  game.WriteBytes(kSave, SeedSave());
  const RunResult saving = game.Run(kContinue + game.State("restored") + "ENTER\n" + game.Shot("box") +
                                    "ENTER\n" + game.Shot("after") + game.State("saved"));
  ASSERT_EQ(saving.status, 0) << saving.err;
  EXPECT_EQ(Field(game.StateJson("restored"), "hpMax"), "99");
  EXPECT_EQ(game.ReadBytes(kSave), FixtureSave());
  EXPECT_EQ(BoxText(game.ShotFrame("box"), 11), "GAME SAVED ");
  const Frame after = game.ShotFrame("after");
  EXPECT_EQ(TileColour(after, 4, 10), kGrassColour);  // the box put back the map
  // Refilled; the position is the person's, the facing the one from before the talk.
  const std::string saved = game.StateJson("saved");
  EXPECT_EQ(Field(saved, "hp"), "42");
  EXPECT_EQ(Field(saved, "sp"), "17");
  EXPECT_EQ(Field(saved, "heroX") + Field(saved, "heroY") + Field(saved, "facing"), "011\"NORTH\"");
  EXPECT_EQ(TileColour(after, 0, 11), HeroColour(kNorth));

  const RunResult continued = game.Run(kContinue + game.State("continued"));
  ASSERT_EQ(continued.status, 0) << continued.err;
  EXPECT_EQ(game.StateJson("continued"), GameStateJson(FixtureState()) + "\n");
}

TEST(Continue, RestoresTheSavedGameAndExplores) {
  for (const bool blankLines : {false, true}) {
    for (const std::string key : {"ENTER", "SPACE"}) {
      const std::string name = key + (blankLines ? ", blank lines" : "");
      ExploreGame game("!NPC\n#NPC\n");
      game.WriteBytes(kSave, blankLines ? BlankLinesBetweenRecords(FixtureSave()) : FixtureSave());
      // Space waits for a key with the map drawn and the hero not yet on it.
      const std::string wait = key == "SPACE" ? game.Shot("waiting") + "A\n" : "";
      const RunResult run =
          game.Run(kToTitle + "DOWN\n" + key + "\n" + wait + game.Shot("exploring") + game.State("state"));
      ASSERT_EQ(run.status, 0) << name << ": " << run.err;
      EXPECT_EQ(game.StateJson("state"), GameStateJson(FixtureState()) + "\n") << name;
      if (key == "SPACE") {
        const Frame waiting = game.ShotFrame("waiting");
        EXPECT_EQ(TileColour(waiting, 0, 11), kGrassColour) << name;
        EXPECT_EQ(TileColour(waiting, 19, 0), kGrassColour) << name;
      }
      EXPECT_EQ(TileColour(game.ShotFrame("exploring"), 0, 11), HeroColour(kWest)) << name;
    }
  }
}

TEST(SaveDisk, ASaveThatCannotBeWrittenKeepsTheOldOneAndTheGameGoesOn) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*refuse)(const FixtureGame&);
  } cases[] = {
      {"read-only save file",
       [](const FixtureGame& f) {
         fs::permissions(f.PathOf(kSave),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      // Root may write anywhere, so the other refusals are the system's, injected.
      {"a full disk", [](const FixtureGame&) { ReplaceFileSystemCalls().write = DiskFull; }},
      {"a write cut short and then a full disk",
       [](const FixtureGame&) { ReplaceFileSystemCalls().write = HalfThenFull; }},
      {"a failing sync", [](const FixtureGame&) { ReplaceFileSystemCalls().fsync = FailingSync; }},
      {"a failing rename", [](const FixtureGame&) { ReplaceFileSystemCalls().renameat = FailingRename; }},
  };
  for (const auto& c : cases) {
    const SystemCallsRestored restored;
    ExploreGame game(SavePoint("@MODLOCATION, 8, 9, EAST\n"), kSavePointNewGame);
    game.WriteBytes(kSave, SeedSave());
    c.refuse(game);
    const RunResult run =
        game.Run(kContinue + "ENTER\n" + game.Shot("box") + "ENTER\nRIGHT\n" + game.State("after"));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(game.ReadBytes(kSave), SeedSave()) << c.name;
    EXPECT_EQ(BoxText(game.ShotFrame("box"), 11), "SAVE FAILED") << c.name;
    // The person's list went on, the hero walks on, and nothing in memory was lost.
    const std::string after = game.StateJson("after");
    EXPECT_EQ(Field(after, "heroX") + "," + Field(after, "heroY"), "9,9") << c.name;
    EXPECT_EQ(Field(after, "hp"), "42") << c.name;
    EXPECT_NE(after.find("\"VANILLA COKE\""), std::string::npos) << c.name;
    // Nothing of the failed save is left beside the old one.
    for (const auto& entry : fs::directory_iterator(game.PathOf("DATA"))) {
      EXPECT_EQ(entry.path().filename().string().find("SAVE.DAT."), std::string::npos)
          << c.name << ": " << entry.path();
    }
  }
}

// A saved game that is there but damaged before its flag says so in the box at the title, and
// CONTINUE changes nothing; a file that holds no saved game shows nothing, as it always has.
TEST(Continue, ADamagedSaveIsShownAtTheTitleAndChangesNothing) {
  const struct {
    const char* name;
    std::string text;  // "-" for no file at all
    bool damaged;
  } cases[] = {
      {"no marker", "\"!HP\",42\r\n\"!SP\",17\r\n\r\n", true},
      {"flag 2", Replace(FixtureSave(), "\"!SAVE\",1", "\"!SAVE\",2"), true},
      {"flag -1", Replace(FixtureSave(), "\"!SAVE\",1", "\"!SAVE\",-1"), true},
      {"another file's text", "HELLO THERE\r\n", true},
      {"no file", "-", false},
      {"empty file", "", false},
      {"flag 0", "\"!SAVE\",0\r\n", false},
  };
  for (const auto& c : cases) {
    ExploreGame game(SavePoint(""), kSavePointNewGame);
    if (c.text != "-") game.WriteBytes(kSave, c.text);
    const RunResult run = game.Run(kContinue + game.Shot("told") + "ENTER\n" + game.State("title"));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(BoxText(game.ShotFrame("told"), 18), c.damaged ? "SAVED GAME DAMAGED" : std::string(18, ' '))
        << c.name;
    EXPECT_EQ(Field(game.StateJson("title"), "mapFile"), "\"\"") << c.name;
    if (c.text != "-") {
      EXPECT_EQ(game.ReadBytes(kSave), c.text) << c.name;
    }
  }
}

// A mod's archive could hold a link where the new file is written, or a file left by a save that
// was killed part-way; the save follows neither and leaves neither behind.
TEST(SaveDisk, ALinkOrAStaleFileInTheNewFilesPlaceIsNeitherFollowedNorLeft) {
  namespace fs = std::filesystem;
  ExploreGame game(SavePoint(""), kSavePointNewGame);
  game.WriteBytes(kSave, SeedSave());
  const fs::path victim = game.dir / "victim.txt";
  std::ofstream(victim) << "the player's own file";
  fs::create_symlink(victim, game.PathOf("DATA\\SAVE.DAT.NEW"));
  game.WriteBytes("DATA\\SAVE.DAT.NEW-99999-1", "half a save");
  const RunResult run = game.Run(kContinue + "ENTER\n" + game.Shot("box") + "ENTER\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(BoxText(game.ShotFrame("box"), 11), "GAME SAVED ");
  EXPECT_EQ(ReadFile(victim), "the player's own file");
  EXPECT_EQ(game.ReadBytes(kSave), FixtureSave());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(game.PathOf("DATA"))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SAVE.DAT", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SAVE.DAT"})) << "left beside the save";
}

// Only the engine's own new files are removed: the player's files of like names stay. A saved
// game that is a link is replaced by the new file, and what the link pointed to stays as it was.
TEST(SaveDisk, ASaveRemovesOnlyItsOwnNewFilesAndReplacesALink) {
  namespace fs = std::filesystem;
  FixtureGame fixture;
  const std::pair<std::string, bool> names[] = {
      {"DATA\\SAVE.DAT.NEW", false},       {"DATA\\SAVE.DAT.NEW-4242-17", false},
      {"DATA\\SAVE.DAT.NEW-backup", true}, {"DATA\\SAVE.DAT.NEW-1-2-3", true},
      {"DATA\\SAVE.DAT.NEW-12-", true},    {"DATA\\SAVE.DAT.NEW--7", true},
      {"DATA\\SAVE.DAT.NEWER", true},      {"DATA\\SAVE.DAT.NEW-1-2.bak", true},
  };
  for (const auto& [name, kept] : names) fixture.WriteBytes(name, "the player's " + name);
  fixture.WriteBytes("DATA\\OTHER.DAT", "another save");
  fs::create_symlink("OTHER.DAT", fixture.PathOf(kSave));
  Files files;
  files.gameDir = fixture.dir;
  ASSERT_TRUE(ReplaceFile(files, kSave, "new"));
  for (const auto& [name, kept] : names) EXPECT_EQ(fs::exists(fixture.PathOf(name)), kept) << name;
  EXPECT_FALSE(fs::is_symlink(fixture.PathOf(kSave)));
  EXPECT_EQ(fixture.ReadBytes(kSave), "new");
  EXPECT_EQ(fixture.ReadBytes("DATA\\OTHER.DAT"), "another save");
}

TEST(SaveDisk, TheSaveKeepsTheFilesModeAndSyncsTheDirectoryAfterTheRename) {
  namespace fs = std::filesystem;
  FixtureGame fixture;
  fixture.WriteBytes(kSave, "old");
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(fixture.PathOf(kSave), ownerOnly);
  Files files;
  files.gameDir = fixture.dir;
  const SystemCallsRestored restored;
  ReplaceFileSystemCalls().fsync = RecordingSync;
  syncedDirectoryAfterRename = false;
  savePath = fixture.PathOf(kSave);
  ASSERT_TRUE(ReplaceFile(files, kSave, SaveFileText(FixtureState())));
  EXPECT_EQ(fixture.ReadBytes(kSave), FixtureSave());
  EXPECT_EQ(fs::status(fixture.PathOf(kSave)).permissions(), ownerOnly);
  EXPECT_TRUE(syncedDirectoryAfterRename);
  // A save that had no file before gets the usual mode of a new file.
  fs::remove(fixture.PathOf(kSave));
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(ReplaceFile(files, kSave, "new"));
  EXPECT_EQ(static_cast<mode_t>(fs::status(fixture.PathOf(kSave)).permissions()), 0666 & ~mask);
}

// Two copies of the game saving in one game directory, each killed (kill -9) at random moments
// and started again: every saved game left is the complete file of one of them, and no save of
// either fails while the disk is healthy.
TEST(SaveDisk, TwoGamesSavingInOneDirectoryWhileKilledAtRandomLeaveOneCompleteSave) {
  FixtureGame fixture;
  fixture.WriteBytes("DATA\\README", "");
  Files files;
  files.gameDir = fixture.dir;
  GameState other = FixtureState();
  other.mapFile = "DATA\\MAPS\\A MUCH LONGER NAME OF ANOTHER MAP FILE.MAP";
  other.items.fill("VANILLA SPRITE");
  const std::string texts[2] = {SaveFileText(FixtureState()), SaveFileText(other)};
  const auto start = [&](int which) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;) {
        if (!ReplaceFile(files, kSave, texts[which])) ::_exit(1);
      }
    }
    return pid;
  };
  pid_t savers[2] = {start(0), start(1)};
  std::mt19937 random(2026);
  int kills = 0, failedSaves = 0, broken = 0;
  bool saved = false;  // on a busy machine the first kills may come before any save is complete
  // A count of kills, not a time: a loaded machine or the sanitizers make each one slower.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (kills < 150 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    const int which = static_cast<int>(random() % 2);
    ::kill(savers[which], SIGKILL);
    int status = 0;
    ::waitpid(savers[which], &status, 0);
    failedSaves += WIFEXITED(status);
    ++kills;
    const std::string left = fixture.ReadBytes(kSave);
    saved = saved || !left.empty();
    if (saved) broken += left != texts[0] && left != texts[1];
    savers[which] = start(which);
  }
  for (pid_t pid : savers) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    failedSaves += WIFEXITED(status);
  }
  const std::string left = fixture.ReadBytes(kSave);
  EXPECT_TRUE(left == texts[0] || left == texts[1]) << left;
  EXPECT_EQ(broken, 0) << "of " << kills << " kills";
  EXPECT_EQ(failedSaves, 0) << "saves that failed with a healthy disk, of " << kills << " kills";
  EXPECT_GT(kills, 100);
  std::printf("%d kills\n", kills);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Every file and folder under `dir` with its permissions and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string mode = std::to_string(static_cast<int>(entry.status().permissions()));
    files[entry.path().string()] = mode + ":" + (entry.is_regular_file() ? ReadFile(entry.path()) : "folder");
  }
  return files;
}

// Takes the write permission from `dir` and everything in it (or gives it back).
void SetWritable(const fs::path& dir, bool writable) {
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (writable) fs::permissions(entry.path(), fs::perms::owner_write, options);
  }
  fs::permissions(dir, writable ? fs::perms::owner_write : write, options);
  if (!writable) {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      fs::permissions(entry.path(), write, options);
  }
}

TEST(SaveFolder, AnInstalledGameContinuesItsShippedSaveThenSavesInThePlayersFolder) {
  FixtureGame home;  // the player's data folder
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", home.dir.string());
  ExploreGame game(SavePoint(""), kSavePointNewGame);
  game.WriteBytes(kSave, SeedSave());
  const fs::path data = game.PathOf("DATA");
  SetWritable(data, false);
  const auto shipped = Snapshot(data);
  const fs::path folder = PlayerSaveFolder(game.dir);
  EXPECT_EQ(folder.parent_path(), home.dir / "zododuri" / "saves");
  EXPECT_TRUE(folder.filename().string().starts_with(game.dir.filename().string() + "-")) << folder;
  ASSERT_FALSE(fs::exists(folder));

  const RunResult saving =
      game.Run(kContinue + game.State("restored") + "ENTER\n" + game.Shot("box") + "ENTER\n");
  ASSERT_EQ(saving.status, 0) << saving.err;
  EXPECT_EQ(Field(game.StateJson("restored"), "hpMax"), "99") << "the game's own saved game";
  EXPECT_EQ(BoxText(game.ShotFrame("box"), 11), "GAME SAVED ");
  EXPECT_EQ(ReadFile(folder / "SAVE.DAT"), FixtureSave());
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"SAVE.DAT"});

  const RunResult continued = game.Run(kContinue + game.State("continued"));
  ASSERT_EQ(continued.status, 0) << continued.err;
  EXPECT_EQ(game.StateJson("continued"), GameStateJson(FixtureState()) + "\n") << "the player's saved game";
  EXPECT_EQ(Snapshot(data), shipped) << "the game directory is as it was";
  SetWritable(data, true);
}

TEST(SaveFolder, AWritableGameDirectoryKeepsItsSaveUnlessSaveDirNamesAFolder) {
  const struct {
    const char* name;
    bool saveDir;
  } cases[] = {{"writable game directory", false}, {"--save-dir", true}};
  for (const auto& c : cases) {
    FixtureGame home;
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", (home.dir / "data").string());
    ExploreGame game(SavePoint(""), kSavePointNewGame);
    game.WriteBytes(kSave, SeedSave());
    const fs::path chosen = home.dir / "chosen" / "saves";
    const std::vector<std::string> args =
        c.saveDir ? std::vector<std::string>{"--save-dir", chosen.string()} : std::vector<std::string>{};
    const RunResult run = game.Run(kContinue + game.State("restored") + "ENTER\nENTER\n", args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(Field(game.StateJson("restored"), "hpMax"), "99") << c.name;
    EXPECT_FALSE(fs::exists(home.dir / "data")) << c.name << ": nothing in the player's data folder";
    if (c.saveDir) {
      EXPECT_EQ(ReadFile(chosen / "SAVE.DAT"), FixtureSave()) << c.name;
      EXPECT_EQ(game.ReadBytes(kSave), SeedSave()) << c.name;
    } else {
      EXPECT_EQ(game.ReadBytes(kSave), FixtureSave()) << c.name;
      EXPECT_FALSE(fs::exists(chosen)) << c.name;
    }
  }
}

}  // namespace

namespace {

// Save slots: each slot from 2 to 9 is a place of its own in the player's folder, and the game
// sees it as its one saved game; slot 1, or none chosen, is today's place.
TEST(SaveSlots, TwoSlotsHoldTwoGamesAndSlotOneIsTheUsualPlace) {
  FixtureGame home;
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", home.dir.string());
  // Two people who save: one north of the new game's place, one to its west.
  ExploreGame game(
      "!NPC\n!NPSCRIPT, 5, 3\n@SAVEDISK\n!ENDSCRIPT\n!NPSCRIPT, 3, 5\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n");
  const fs::path folder = PlayerSaveFolder(game.dir);
  const struct {
    const char* slot;
    std::string walk;  // to a person, facing them
    std::string place;
  } slots[] = {{"2", "UP\n", "5,4"}, {"3", "LEFT\n", "4,5"}};
  for (const auto& s : slots) {
    const RunResult run = game.Run(
        kNewGame + s.walk + "ENTER\nENTER\n" + game.State(std::string("saved") + s.slot), {"--slot", s.slot});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(folder / (std::string("slot-") + s.slot) / "SAVE.DAT")) << s.slot;
  }
  EXPECT_FALSE(fs::exists(game.PathOf(kSave))) << "a slot's save went into the game directory";
  for (const auto& s : slots) {
    const RunResult run = game.Run(kContinue + game.State("continued"), {"--slot", s.slot});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string continued = game.StateJson("continued");
    EXPECT_EQ(Field(continued, "heroX") + "," + Field(continued, "heroY"), s.place) << "slot " << s.slot;
    EXPECT_EQ(continued, game.StateJson(std::string("saved") + s.slot)) << "slot " << s.slot;
  }
  // An empty slot holds no saved game, not the game's own: CONTINUE does nothing, the title stays.
  game.WriteBytes(kSave, SeedSave());
  const RunResult empty = game.Run(kContinue + game.State("empty"), {"--slot", "9"});
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(Field(game.StateJson("empty"), "hpMax"), "0") << "slot 9 read the game's own saved game";
  // No slot, and slot 1: the game directory's saved game, read and written as always.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--slot", "1"}}) {
    game.WriteBytes(kSave, SeedSave());
    const RunResult run = game.Run(kContinue + game.State("usual") + "ENTER\nENTER\n", args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Field(game.StateJson("usual"), "hpMax"), "99");
  }
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"slot-2", "slot-3"}));
}

}  // namespace
