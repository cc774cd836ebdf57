// A player who cannot see the screen plays the sample game from its first screen to a saved game:
// every key is chosen from what the narration said (--speech-log) and from the description of
// the hero's place (DESCRIBE), never from a screen or a place known beforehand. The player plays
// the keys chosen so far again for each new key, as the headless run is the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

struct Cell {
  int column = 0, row = 0;
  auto operator<=>(const Cell&) const = default;
};

struct Direction {
  const char* key;
  int dx, dy;
};
const std::array<Direction, 4> kDirections = {
    {{"UP", 0, -1}, {"RIGHT", 1, 0}, {"DOWN", 0, 1}, {"LEFT", -1, 0}}};

// What the description said of the map: the hero's cell, what is in front, the people to talk to.
struct Place {
  Cell hero;
  std::string inFront;
  std::vector<Cell> people;
};

// "3 east, 1 north" from `from`.
Cell OffsetFrom(Cell from, const std::string& text) {
  static const std::regex part(R"((\d+) (north|east|south|west))");
  Cell cell = from;
  for (std::sregex_iterator it(text.begin(), text.end(), part), end; it != end; ++it) {
    const int n = std::stoi((*it)[1]);
    const std::string way = (*it)[2];
    if (way == "north") cell.row -= n;
    if (way == "south") cell.row += n;
    if (way == "east") cell.column += n;
    if (way == "west") cell.column -= n;
  }
  return cell;
}

std::optional<Place> ParsePlace(const std::string& description) {
  static const std::regex hero(R"(Column (\d+), row (\d+))");
  std::smatch m;
  if (!std::regex_search(description, m, hero)) return std::nullopt;
  Place place;
  place.hero = {std::stoi(m[1]), std::stoi(m[2])};
  static const std::regex front(R"(In front: ([^.]*)\.)");
  if (std::regex_search(description, m, front)) place.inFront = m[1];
  static const std::regex talk(R"(To talk to: ([^.]*)\.)");
  if (std::regex_search(description, m, talk)) {
    std::stringstream people(m[1]);
    for (std::string person; std::getline(people, person, ';');) {
      place.people.push_back(OffsetFrom(place.hero, person.substr(person.find(',') + 1)));
    }
  }
  return place;
}

class BlindPlayer {
 public:
  explicit BlindPlayer(FixtureGame& game) : game_(game), log_(game.dir / "speech.log") {}

  // Presses the key and asks where the hero is: the lines said since the last key.
  std::vector<std::string> Press(const std::string& key) {
    keys_.push_back(key);
    return Play();
  }
  std::vector<std::string> Play() {
    std::string input;
    for (const std::string& key : keys_) input += key + "\n";
    input += "DESCRIBE\n";
    const RunResult run = game_.Run(input, {"--speech-log", log_.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> said = SpokenTexts(log_);
    if (said.empty()) return {};
    description_ = said.back();
    said.pop_back();
    std::vector<std::string> fresh(said.begin() + static_cast<std::ptrdiff_t>(std::min(heard_, said.size())),
                                   said.end());
    heard_ = said.size();
    for (const std::string& line : fresh) everything_.push_back(line);
    return fresh;
  }
  const std::string& Description() const { return description_; }
  const std::vector<std::string>& Everything() const { return everything_; }
  std::size_t KeyCount() const { return keys_.size(); }

 private:
  FixtureGame& game_;
  fs::path log_;
  std::vector<std::string> keys_;
  std::size_t heard_ = 0;
  std::string description_;
  std::vector<std::string> everything_;
};

bool Said(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != l.npos; });
}

bool OnMap(Cell c) { return c.column >= 0 && c.column < 20 && c.row >= 0 && c.row < 12; }

// The first step of a shortest walk to any goal over the cells not known to be blocked; none
// when no goal can be reached that way.
std::optional<Direction> StepTowards(Cell from, const std::set<Cell>& goals, const std::set<Cell>& blocked) {
  std::deque<Cell> queue{from};
  std::vector<std::optional<Direction>> first(240);
  std::vector<bool> seen(240, false);
  seen[from.row * 20 + from.column] = true;
  while (!queue.empty()) {
    const Cell at = queue.front();
    queue.pop_front();
    if (goals.count(at) && at != from) return first[at.row * 20 + at.column];
    for (const Direction& d : kDirections) {
      const Cell next{at.column + d.dx, at.row + d.dy};
      if (!OnMap(next) || blocked.count(next) || seen[next.row * 20 + next.column]) continue;
      seen[next.row * 20 + next.column] = true;
      first[next.row * 20 + next.column] = at == from ? d : first[at.row * 20 + at.column];
      queue.push_back(next);
    }
  }
  return std::nullopt;
}

TEST(BlindPlay, FromTheTitleToTheWellStonesSaveByTheNarrationAlone) {
  FixtureGame game;
  fs::copy(fs::path(ZODO_SAMPLE_GAME) / "DATA", game.dir / "DATA", fs::copy_options::recursive);
  BlindPlayer player(game);
  constexpr std::size_t kMostKeys = 400;

  // The first wait, the introduction, the title (its first entry, NEW GAME) and the opening's
  // pages: a key whenever the game waits, until the description tells of a map.
  player.Play();
  while (!ParsePlace(player.Description()) && player.KeyCount() < kMostKeys) player.Press("ENTER");
  ASSERT_TRUE(ParsePlace(player.Description())) << player.Description();
  EXPECT_TRUE(Said(player.Everything(), "NEW GAME, 1 of 3"));

  // On the map: talk to each thing there is to talk to, the nearest first, until the game says
  // it was saved. A step that is refused marks its cell as blocked.
  std::set<Cell> blocked, visited;
  bool saved = false;
  while (!saved && player.KeyCount() < kMostKeys) {
    const std::optional<Place> place = ParsePlace(player.Description());
    ASSERT_TRUE(place) << player.Description();
    std::optional<Cell> target;
    for (const Cell& person : place->people) {
      blocked.insert(person);
      if (!target && !visited.count(person)) target = person;
    }
    ASSERT_TRUE(target) << "nothing left to talk to: " << player.Description();
    std::set<Cell> beside;
    for (const Direction& d : kDirections) {
      const Cell c{target->column - d.dx, target->row - d.dy};
      if (OnMap(c) && !blocked.count(c)) beside.insert(c);
    }
    if (beside.count(place->hero)) {
      // Beside it: turn to it (a step onto it is refused) and talk while there is more to hear.
      const int dx = target->column - place->hero.column, dy = target->row - place->hero.row;
      const auto turn = std::find_if(kDirections.begin(), kDirections.end(),
                                     [&](const Direction& d) { return d.dx == dx && d.dy == dy; });
      player.Press(turn->key);
      visited.insert(*target);
      if (ParsePlace(player.Description())->inFront.find("to talk to") == std::string::npos) continue;
      for (std::vector<std::string> said = player.Press("ENTER"); !said.empty() && !saved;
           said = player.Press("ENTER")) {
        saved = Said(said, "GAME SAVED");
      }
      continue;
    }
    const std::optional<Direction> step = StepTowards(place->hero, beside, blocked);
    if (!step) {
      visited.insert(*target);  // no way to it that the player knows of
      continue;
    }
    const std::vector<std::string> said = player.Press(step->key);
    if (Said(said, "(blocked)")) blocked.insert({place->hero.column + step->dx, place->hero.row + step->dy});
  }
  EXPECT_TRUE(saved) << "after " << player.KeyCount() << " keys: " << player.Description();
  EXPECT_TRUE(Said(player.Everything(), "THE WELL STONE HUMS SOFTLY"));
  // What the player heard is what the game did: the saved game holds the village.
  EXPECT_NE(game.ReadBytes("DATA\\SAVE.DAT").find("!VILLAGE"), std::string::npos);
}

}  // namespace
