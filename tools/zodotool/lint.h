// lint: follows everything the game can reach and reports what would end it, or show it wrong,
// before a player meets it. The game trusts its data and every failure is final, so each check
// mirrors the reads the engine makes: the same item reader, the same paths, the same limits.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "item_stream.h"
#include "present/layout.h"
#include "world/game.h"

// Buffer limits of the image files, by what the game loads them as.
enum class ImageKind { Letter, Sprite, Tile, Block, Picture };

struct ImagePlace {
  int x, y;
};

struct ImageInfo {
  bool loaded = false;  // a readable image block (its size known)
  int width = 0, height = 0;
  std::size_t dataLength = 0;
  std::uintmax_t fileLength = 0;
};

// A text drawn in the game's letters: who draws it, and where when the place is fixed.
struct DrawnText {
  std::string source;  // the file to blame
  std::string text;
  bool placed = false;
  int column = 0, row = 0;
  bool placeOnly = false;  // its letters are counted through its parts
  bool inBox = false;      // drawn while the dialog box is open, so its frame is in the way
};

enum class BoxState { Closed, Open, Unknown };

// What a command list may rely on and what it leaves behind; followed through the three start
// scripts in the order the game runs them.
struct RunState {
  BoxState box = BoxState::Unknown;
  bool mapLoaded = true;
  bool newGame = false;  // INTRO, TITLE, DIBEGIN: position and facing count once the list ends
  bool terminated = false;
  int heroX = 0, heroY = 0;
  std::string facing;
};

// The state after a block, from the ends of its two branches (a block without an else: the state
// at its test, the branch skipped). lint cannot tell which branch runs, so the join is chosen never
// to warn of a script that is right whichever runs: a box open in one branch only is "not known",
// which is open for a command that needs the box (no warning of @KILLBOX) and closed for a text
// (no warning of the box's frame in the way); a map loaded in either branch counts as loaded; of
// two hero places the one on the map with a known facing is kept.
RunState JoinBranches(const RunState& first, const RunState& second);

// Where a command list stands, for messages: "" for a script file, "person at (3, 4) of !TOWN"
// for a record.
struct ListPlace {
  std::string file;
  std::string where;
  RunnerSet runner = kStartRunner;
  bool record = false;
};

// What a map file holds for all of its maps: the first tile list, and how often each heading
// occurs as an item.
struct MapFileFacts {
  bool hasTileset = false;
  std::map<std::int16_t, std::string> tiles;  // code -> path
  std::set<std::int16_t> missingCodes;        // reported already
  std::map<std::string, int> itemCounts;
};

using MapGrid = std::array<std::int16_t, kMapColumns * kMapRows>;

struct NewGameValues {
  std::int16_t heroX = 0, heroY = 0;
  std::string facing;
};

// The operands of one command as read, by what they are.
struct CommandOperands {
  std::map<Operand, int> numbers;
  std::map<Operand, std::string> texts;
  bool Has(Operand operand) const { return numbers.count(operand) || texts.count(operand); }
  int N(Operand operand) const { return numbers.at(operand); }
  const std::string& T(Operand operand) const { return texts.at(operand); }
};

class Linter {
 public:
  explicit Linter(const std::filesystem::path& gameDir);
  std::vector<std::string> Run();

  // --- reporting and files (lint.cpp)
  void Report(const std::string& file, const std::string& problem);
  // A problem of a command list, with where in the file it stands.
  void Report(const ListPlace& place, const std::string& problem);
  // The name of a game file for reports: its path under the game directory, with "/".
  std::string DisplayName(const std::string& dosPath) const;
  // Opens a text data file named by `referrer`; reports a missing file or a path that leaves the
  // game directory there (a root file, with no referrer, is blamed itself).
  std::optional<ItemStream> OpenText(const std::string& referrer, const std::string& dosPath);
  // Resolves a path as the game does; reports at `referrer` when it leaves the game directory.
  std::optional<std::filesystem::path> Resolve(const std::string& referrer, const std::string& dosPath);

  // --- scripts (lint.cpp)
  // Follows a start script; false when its list could not be read to its end.
  bool StartScript(const std::string& referrer, const std::string& dosPath, RunState& state);
  // Reads a command list up to its "!ENDSCRIPT" (or a "@TERMINATE"); false when the file ends.
  // The engine's command table tells each word's operands and what it draws, opens and needs.
  bool CommandList(ItemStream& in, const ListPlace& place, RunState& state);
  // Reads a command's operands as the runner does; false when the file ends first.
  bool ReadOperands(ItemStream& in, const Command& command, const ListPlace& place,
                    CommandOperands& operands);
  // Checks what the command draws and opens and follows what it changes; false when it ends the
  // game.
  bool Follow(const Command& command, const CommandOperands& operands, const ListPlace& place,
              RunState& state);
  void SpriteSlot(const Command& command, const CommandOperands& operands, const ListPlace& place);
  // The title script's pictures on the menu's rows need the entries' names in the definition.
  void TitleMenuNames();

  // --- the story's commands and records (lint_story.cpp), in a game that asks for them
  // A block open in a command list, where its test stands, and the states its branches start from
  // and leave.
  struct OpenBlock {
    ListPlace at;
    RunState atTest;   // where both branches begin
    RunState testEnd;  // where the test's branch ended, once the else begins
    bool inElse = false;
    bool branchEnds = false;  // the branch read now ends the game, so it never reaches the @END
    bool testEnds = false;    // the same of the test's branch, once the else begins
  };
  // A test, else or end: the list's blocks as the runner keeps them; the else starts from the state
  // at the test, and the end joins the branches' states (JoinBranches).
  void StoryBlock(const Command& command, const ListPlace& place, std::vector<OpenBlock>& blocks,
                  RunState& state);
  // A story command's operands: the values it sets and tests, a choice's answers, a changed cell,
  // a tune.
  void Story(const CommandOperands& operands, const ListPlace& place, const Command& command);
  void Tune(const ListPlace& place, const std::string& dosPath);
  // A "!STEPSCRIPT" or "!ENTRYSCRIPT" record of the people's block of `heading`, its word read;
  // false when the file ends in it.
  bool StoryRecord(ItemStream& in, const std::string& record, const std::string& heading);
  // What only the whole game tells: values tested and never set, step scripts on walls that no
  // changed cell opens.
  void StoryEnd();

  // --- maps (lint_maps.cpp)
  // Follows one map: `missing` is the problem reported when its heading is not in the file.
  void Map(const std::string& referrer, const std::string& dosPath, const std::string& heading,
           const std::string& missing);
  // The cell where crossing `edge` of a map puts the hero on the next one.
  void Arrival(const std::string& file, const std::string& heading, const std::string& edge,
               const MapGrid& from, const std::string& nextHeading, const MapGrid& next);
  MapFileFacts& FileFacts(ItemStream& in);
  std::optional<std::string> TilePath(ItemStream& in, MapFileFacts& facts, std::int16_t code,
                                      const std::string& usedBy);
  void PeopleBlock(ItemStream& in, const std::string& heading);
  // The records of the map's block that stand on cells the hero can enter.
  void StandingPeople(ItemStream& in, const std::string& heading,
                      const std::array<std::int16_t, kMapColumns * kMapRows>& grid);
  // Every text file under DATA with lines that end in LF alone, reached or not.
  void AllLineEnds();

  // --- enemies, new game, saved game (lint_data.cpp)
  void Enemy(const std::string& referrer, const std::string& dosPath);
  void NewGame(RunState& state);
  void SavedGame();

  // --- the game definition (lint_gamedef.cpp): reads it as the game does, checks its files and
  // makes its catalogues' texts reachable for FixedTexts.
  void Definition();

  // --- images and letters (lint_images.cpp)
  // Checks an image file's format and its buffer, and that it lies on the screen at each place.
  // Returns its size when it could be read.
  std::optional<ImageInfo> Image(const std::string& referrer, const std::string& dosPath, ImageKind kind,
                                 const std::vector<ImagePlace>& places);
  // A masked pair: both images, and the second of the first's size.
  void MaskedPair(const std::string& referrer, const std::string& first, const std::string& second,
                  ImageKind kind, const std::vector<ImagePlace>& places);
  void Text(const std::string& source, const std::string& text);
  void Text(const std::string& source, int column, int row, const std::string& text);
  void Text(const std::string& source, TextCell cell, const std::string& text);
  // One of the game's own texts with a name from the data in it: the name's letters are the
  // data's to provide, the rest the engine's; the whole line must fit on the screen.
  void Composed(const std::string& source, TextCell cell, const std::string& before, const std::string& name,
                const std::string& after);
  // The engine's own texts, at the cells the game draws them (kTextCells).
  void FixedTexts();
  void DropText(const std::string& font, int level, int k, const std::string& drink);
  void Letters();

  Game game;
  std::filesystem::path root;
  std::vector<std::string> lines;
  std::set<std::string> seen;

  std::set<std::string> scriptsDone;
  std::set<std::string> mapsDone;        // file + heading
  std::map<std::string, MapGrid> grids;  // by file + heading
  std::set<std::string> blocksDone;
  std::map<std::string, MapFileFacts> mapFiles;
  std::set<std::string> enemiesDone;
  std::set<std::string> bareLfDone;
  std::map<std::string, std::optional<ImageInfo>> imageCache;
  std::optional<NewGameValues> newGameValues;
  bool newGameRead = false;

  std::vector<DrawnText> texts;
  std::vector<std::string> titleMenuPictures;  // the title script's pictures on its menu's rows
  // Slot texts that can reach the items and skills slots, with the file that puts them there.
  std::vector<std::pair<std::string, std::string>> itemTexts, skillTexts;
  bool battle = false;
  bool saveDisk = false;
  bool explore = false;
  std::set<int> itemLevels;
  bool skillSlotOne = false;  // a text in skill slot 1, so "NIGHT REQUIEM" can be used

  std::map<std::string, ListPlace> valuesTested;  // by name: where first tested
  std::set<std::string> valuesSet;
  std::set<std::string> tunesDone;
  struct StepOnWall {
    ListPlace at;
    int column, row, code;
  };
  std::vector<StepOnWall> stepsOnWalls;
  std::set<std::pair<int, int>> cellsOpened;  // set by @SETCELL to a code the hero can walk
};

// Every problem that lint finds in the game directory, as "FILE: problem" lines ("FILE:LINE: problem" for a
// script's command), in the order found.
std::vector<std::string> LintGame(const std::filesystem::path& gameDir);

// The map's heading items: "!NORTH" ... in the order LeaveMap names them.
extern const char* const kEdges[4];
