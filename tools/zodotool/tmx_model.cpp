// The map file as MapFileModel: reading any layout the game reads, writing the canonical one,
// and the game's own reading of a file, which says whether two layouts are the same to it.
#include <algorithm>
#include <cstdio>
#include <set>

#include "item_stream.h"
#include "tmx.h"

namespace {

// The position in this array is the index into a map's edges, both when Settings stores a name and
// when WriteMapFile writes it. Another order here would attach the names to other sides.
const char* const kEdgeHeadings[4] = {"!NORTH", "!EAST", "!SOUTH", "!WEST"};
// A map's heading may not be one of these words. Sections looks each heading up here, so a stray
// "!NPC" or "!FIGHTING" where a map should begin is refused instead of becoming a map of that
// name.
const std::set<std::string> kKeywords = {
    "!TILESET", "!FIGHTING", "!NORTH",     "!EAST",        "!SOUTH",      "!WEST",       "!ENEMIES",
    "!NPC",     "!NPSCRIPT", "!ENDSCRIPT", "!STARTSCRIPT", "!STEPSCRIPT", "!ENTRYSCRIPT"};
// People casts the position of a word here to RecordKind, and WriteMapFile casts the kind back to
// a position, so the order must stay that of the enumerators.
const char* const kRecordWords[3] = {"!NPSCRIPT", "!STEPSCRIPT", "!ENTRYSCRIPT"};

struct Lines {
  std::vector<std::string> text;
  // Holds one entry more than text: the last is the size of the file. "a\r\nb" gives starts 0, 3
  // and 4 for two lines. Grid relies on that extra entry when a heading or a grid ends the file.
  std::vector<std::size_t> start;  // byte offset of each line
};

// Splits at CR LF. A CR or an LF alone is no line end to the game (it reads an LF inside an
// item as nothing), so such a file cannot be kept line by line.
bool SplitLines(const std::string& bytes, Lines& lines, std::string& error) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
      const unsigned char c = static_cast<unsigned char>(bytes[end]);
      // A tab is let through, and so are the bytes from 0x80 up, which is why the character is
      // compared as unsigned.
      if (c < 0x20 && c != '\t') {
        error = "line " + std::to_string(lines.text.size() + 1) + ": holds the control character " +
                std::to_string(c) + ", which Tiled's files cannot hold: remove it";
        return false;
      }
      ++end;
    }
    // The scan stops at a CR, an LF or the end of the file. The end is accepted as it is, so the
    // last line may lack its CR LF; otherwise just the exact pair passes.
    if (end < bytes.size() && !(bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')) {
      error = "line " + std::to_string(lines.text.size() + 1) + ": ends in a lone " +
              (bytes[end] == '\r' ? "CR" : "LF") +
              ", which the game does not take for a line end: save the file with CR LF line ends";
      return false;
    }
    lines.text.push_back(bytes.substr(at, end - at));
    lines.start.push_back(at);
    at = end < bytes.size() ? end + 2 : end;
  }
  lines.start.push_back(bytes.size());
  return true;
}

// The items of one line as the game reads them: "A," ends in an empty item, a blank line is
// none.
std::vector<std::string> ItemsOf(const std::string& line) {
  // Without this early return a blank line would go to the item reader, and callers could not tell
  // it from a line that holds an item. They test for an empty list.
  if (line.find_first_not_of(" \t") == std::string::npos) return {};
  ItemStream in;
  // SplitLines cut the line end off, so it is put back for the last item to end as it does in the
  // file.
  const std::string text = line + "\r\n";
  in.file.data.assign(text.begin(), text.end());
  std::vector<std::string> items;
  while (auto item = in.Item()) items.push_back(*item);
  return items;
}

// Stricter than a plain conversion: an optional sign, then digits up to the end, within 16 bits.
// "+12" gives 12, while "-", "12a" and "40000" are refused. value is written only on success, so a
// caller's earlier value survives a refusal.
bool PlainInteger(const std::string& text, std::int16_t& value) {
  // Seven characters are enough for "-32768" and one leading zero, and they keep the number small
  // enough that std::stol below cannot overflow.
  if (text.empty() || text.size() > 7) return false;
  const std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i >= text.size()) return false;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  const long number = std::stol(text);
  if (number < -32768 || number > 32767) return false;
  value = static_cast<std::int16_t>(number);
  return true;
}

// Lines are joined with a bare LF, which no line can contain since SplitLines refuses a lone one.
// PutLines takes the text apart at the same character and restores CR LF.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// Tiled drops a text of several lines that holds only blanks, so such a run of blank lines
// becomes one empty line: a blank line is an empty item wherever a note may stand, and the game
// passes over it.
Note NoteOf(const std::vector<std::string>& lines) {
  // No lines and one empty line stay different: the first gives no note at all, the second an
  // empty note, which PutLines writes as one blank line.
  if (lines.empty()) return std::nullopt;
  const bool blank = std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
  });
  // Applies to runs of two or more, so {"", " "} becomes "". A single line of blanks falls through
  // to Join and keeps its blanks.
  if (lines.size() > 1 && blank) return "";
  return Join(lines);
}

// What in a line would make a read of the game stop at it or run on past it: an item that reads
// as a heading ("!" first) or as "#NPC", or a quote at an item's start that opens a text running
// on past the line's end. Named with its column; empty for a note line. A quote inside an item,
// or one whose text closes on the line, is only a character of the note.
std::string NoteProblem(const std::string& line) {
  TextFile in;
  in.path = "note";
  const std::string text = line + "\r\n";
  in.data.assign(text.begin(), text.end());
  if (line.find_first_not_of(" \t") == std::string::npos) return "";
  // ReadItem moves the position past an item and its separator, so each round begins at the next
  // item. The bound is the line without the CR LF added above, which ends the loop after the last
  // item.
  while (in.pos < line.size()) {
    std::size_t start = in.pos;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    const std::string column = std::to_string(start + 1);
    // This must come before ReadItem, which would otherwise take the open quote's text past the
    // line. In the line a,"b the second item starts at column 3 and no further quote follows, so
    // column 3 is named.
    if (start < line.size() && line[start] == '"' && line.find('"', start + 1) == std::string::npos) {
      return "the quote (\") at column " + column + " opens a text that runs on past the line's end";
    }
    const std::string item = ReadItem(in);
    if (!item.empty() && item[0] == '!')
      return "\"" + item + "\" at column " + column + " reads as a heading";
    if (item == "#NPC") return "\"#NPC\" at column " + column + " reads as the end of a people's block";
  }
  return "";
}

// Blank lines pass as well, so callers collect them together with the notes around them.
bool IsNoteLine(const std::string& line) { return NoteProblem(line).empty(); }

// A single pass over the lines with one shared position, at_. TileList, then Grid, Settings and
// People for each map, start at the line where the one before stopped, so their order is fixed.
// Bytes and model are held by reference and must outlive the parser. After a refusal the model
// keeps whatever was stored before it.
class Parser {
 public:
  Parser(const std::string& bytes, MapFileModel& model) : bytes_(bytes), model_(model) {}

  bool Run(std::string& error) {
    // SplitLines writes its message straight to the caller's error, while the later steps leave
    // theirs in error_ through Refuse.
    if (!SplitLines(bytes_, lines_, error)) return false;
    if (!TileList() || !Sections()) {
      error = error_;
      return false;
    }
    return true;
  }

 private:
  // Takes a line counted from 0 and reports it counted from 1. It returns false so that a caller
  // can set the message and give up in one statement.
  bool Refuse(std::size_t line, const std::string& problem) {
    error_ = "line " + std::to_string(line + 1) + ": " + problem;
    return false;
  }

  std::size_t Count() const { return lines_.text.size(); }
  const std::string& Text(std::size_t line) const { return lines_.text[line]; }

  bool TileList() {
    std::vector<std::string> notes;
    // The line must hold that one item and nothing else. A line "!TILESET,x" does not match, and
    // is then refused below because its first item reads as a heading.
    while (at_ < Count() && ItemsOf(Text(at_)) != std::vector<std::string>{"!TILESET"}) {
      if (const std::string problem = NoteProblem(Text(at_)); !problem.empty()) {
        return Refuse(at_, "only notes may stand before the line \"!TILESET\": " + problem);
      }
      notes.push_back(Text(at_++));
    }
    // The last line is named, one before the position reached. An empty file has no such line, and
    // subtracting there would wrap the unsigned position, so it stays at 0.
    if (at_ == Count()) return Refuse(at_ - (at_ ? 1 : 0), "the file has no line \"!TILESET\"");
    model_.notes = NoteOf(notes);
    const std::size_t listStart = ++at_;
    // After the last pair, notes and blank lines belong above the first heading, kept as they
    // are: the game tries their items as codes too, so they must not move.
    std::size_t afterLastPair = listStart;
    std::optional<std::size_t> note;
    for (; at_ < Count(); ++at_) {
      const std::vector<std::string> items = ItemsOf(Text(at_));
      if (items.empty()) continue;  // a blank line reads as code 0, which the game passes over
      // Any heading ends the list, and at_ stays on it. Sections decides whether it is fit to name
      // a map.
      if (!items[0].empty() && items[0][0] == '!') break;
      std::vector<TileEntry> pairs;
      // A line may hold several pairs: "12,a,13,b" gives two entries. With an odd number of items
      // the loop does not run at all, so no pair is found.
      for (std::size_t i = 0; i + 1 < items.size() && items.size() % 2 == 0; i += 2) {
        TileEntry entry;
        if (!PlainInteger(items[i], entry.code) || entry.code == 0) break;
        entry.path = items[i + 1];
        pairs.push_back(entry);
      }
      // Every item must have gone into a pair. "5,a,x,b" stops after one pair of its four items,
      // so it is not taken as tiles and nothing of it is stored; it is treated as a note instead.
      // So is "0,a", as code 0 is no tile.
      if (!pairs.empty() && pairs.size() * 2 == items.size()) {
        // A note is accepted only after the last pair, which is not known until the list ends. So
        // the first note is remembered, and a pair found later refuses the file at the note's
        // line, not at its own.
        if (note) return Refuse(*note, "a note inside the tile list: move it above the line \"!TILESET\"");
        model_.tiles.insert(model_.tiles.end(), pairs.begin(), pairs.end());
        afterLastPair = at_ + 1;
      } else if (IsNoteLine(Text(at_))) {
        if (!note) note = at_;
      } else {
        return Refuse(
            at_,
            "a line of the tile list must hold codes (whole numbers other than 0) and paths, or be a "
            "note: " +
                NoteProblem(Text(at_)));
      }
    }
    // Goes back to just after the last pair, although at_ is already at the heading. Sections
    // collects the lines between the two as the first map's note.
    back_ = afterLastPair;
    return true;
  }

  bool Sections() {
    std::set<std::string> names;
    std::size_t from = back_;
    while (true) {
      std::vector<std::string> above;
      // Adds lines for the first map only: there from is back_, behind at_. For later maps from
      // equals at_, and the lines above the heading come from the loop that follows.
      for (std::size_t i = from; i < at_; ++i) above.push_back(Text(i));
      while (at_ < Count() && IsNoteLine(Text(at_))) above.push_back(Text(at_++));
      if (at_ == Count()) {
        // The line "!TILESET" has been passed by now, so at_ is at least 1 and the subtraction
        // cannot wrap.
        if (model_.maps.empty()) return Refuse(at_ - 1, "the file has no map after its tile list");
        model_.notesAtEnd = NoteOf(above);
        return true;
      }
      MapSection map;
      // No line above a heading is written as the one empty line that is the default.
      if (const Note lines = NoteOf(above); lines && !lines->empty()) map.noteAbove = lines;
      const std::vector<std::string> heading = ItemsOf(Text(at_));
      // Wants one item of "!" and at least one character more, so a bare "!" names no map.
      if (heading.size() != 1 || heading[0].size() < 2 || heading[0][0] != '!' ||
          kKeywords.count(heading[0])) {
        const std::string problem = NoteProblem(Text(at_));
        return Refuse(at_, "a map's heading (\"!\" and its name, alone on the line) was expected here" +
                               (problem.empty() ? "" : ", or a note: " + problem));
      }
      map.name = heading[0].substr(1);
      // The game's reads find a map by its heading, so two maps with one name could not be told
      // apart.
      if (!names.insert(map.name).second) {
        return Refuse(at_, "a second map \"" + heading[0] + "\": each map needs a heading of its own");
      }
      ++at_;
      // Each of the three moves at_ on for the next. The map joins the model only after all of
      // them accept it, so a refused map is never left there half read.
      if (!Grid(map) || !Settings(map) || !People(map)) return false;
      model_.maps.push_back(map);
      from = at_;
    }
  }

  // Reads the codes from the whole file as a stream of items, not line by line, so any division of
  // the codes into lines is accepted. Afterwards the byte position is turned back into a line
  // number for Settings.
  bool Grid(MapSection& map) {
    ItemStream& in = items_;
    // The bytes are copied once, for the first map; later maps just move the position.
    if (in.file.data.empty()) in.file.data.assign(bytes_.begin(), bytes_.end());
    // at_ can equal the number of lines when the heading is the last one. The extra entry in start
    // then gives the end of the file, and the first read finds no code.
    in.file.pos = lines_.start[at_];
    for (std::size_t k = 0; k < map.grid.size(); ++k) {
      const std::size_t pos = in.file.pos;
      const auto number = in.Integer();
      const std::size_t line = LineAt(pos);
      if (!number)
        return Refuse(line,
                      "map \"" + map.name + "\" has only " + std::to_string(k) + " of its 240 tile codes");
      // The item's raw text is checked again, so that an entry such as "12a" or one beyond 16 bits
      // is refused and not stored as some other number.
      if (!PlainInteger(number->raw, map.grid[k])) {
        return Refuse(LineAt(pos), "tile code " + std::to_string(k + 1) + " of map \"" + map.name + "\", \"" +
                                       number->raw + "\", is not a whole number");
      }
    }
    // After the last code the position must be exactly the start of a line, or the end of the
    // file. Anything between means more items on that line, which Settings, working by whole
    // lines, would lose.
    const auto next = std::lower_bound(lines_.start.begin(), lines_.start.end(), in.file.pos);
    if (next == lines_.start.end() || *next != in.file.pos) {
      return Refuse(LineAt(in.file.pos),
                    "map \"" + map.name + "\": the line of its last tile code holds more after it");
    }
    at_ = static_cast<std::size_t>(next - lines_.start.begin());
    return true;
  }

  // Finds the last line that starts at or before pos. With starts 0, 5 and 9, position 6 has 9 as
  // the first start beyond it, at index 2, so the line is 1. The first start is 0, so the
  // subtraction cannot wrap.
  std::size_t LineAt(std::size_t pos) const {
    const auto after = std::upper_bound(lines_.start.begin(), lines_.start.end(), pos);
    return static_cast<std::size_t>(after - lines_.start.begin()) - 1;
  }

  // Settings may come in any order with notes between them. The notes are gathered into one, which
  // WriteMapFile puts ahead of the settings, themselves written in a fixed order.
  bool Settings(MapSection& map) {
    std::vector<std::string> notes;
    const std::string where = "map \"" + map.name + "\"";
    for (; at_ < Count(); ++at_) {
      const std::vector<std::string> items = ItemsOf(Text(at_));
      const std::string first = items.empty() ? "" : items[0];
      if (first == "!NPC" && items.size() == 1) {
        map.note = NoteOf(notes);
        ++at_;
        return true;
      }
      if (first == "!FIGHTING") {
        std::int16_t value = 0;
        if (items.size() != 2 || !PlainInteger(items[1], value)) {
          return Refuse(at_, where + ": \"!FIGHTING\" needs one whole number after it, on its line");
        }
        if (map.fighting)
          return Refuse(at_, where + " has a second \"!FIGHTING\"; the game reads only the first");
        map.fighting = value;
        continue;
      }
      const auto edge = std::find(std::begin(kEdgeHeadings), std::end(kEdgeHeadings), first);
      if (edge != std::end(kEdgeHeadings)) {
        auto& slot = map.edges[static_cast<std::size_t>(edge - std::begin(kEdgeHeadings))];
        // "!NORTH," has two items, the second empty, and stores an empty name. That differs from
        // an edge that is not set, for which WriteMapFile writes no line.
        if (items.size() != 2)
          return Refuse(at_, where + ": \"" + first + "\" needs one name (or nothing) after it");
        if (slot)
          return Refuse(at_, where + " has a second \"" + first + "\"; the game reads only the first");
        slot = items[1];
        continue;
      }
      if (first == "!ENEMIES") {
        std::int16_t count = 0;
        // "!ENEMIES,2,a,b" has 4 items, 2 plus the count. The negative check must stand before the
        // cast to an unsigned size. A count of 0 stores an empty list, which is written back as
        // "!ENEMIES,0", unlike no list at all.
        if (items.size() < 2 || !PlainInteger(items[1], count) || count < 0 ||
            items.size() != 2 + static_cast<std::size_t>(count)) {
          return Refuse(at_, where + ": \"!ENEMIES\" needs its count and that many enemy files, on its line");
        }
        if (map.enemies)
          return Refuse(at_, where + " has a second \"!ENEMIES\"; the game reads only the first");
        map.enemies = std::vector<std::string>(items.begin() + 2, items.end());
        continue;
      }
      // Also catches a heading that does not belong here, such as the next map's when "!NPC" was
      // left out.
      if (const std::string problem = NoteProblem(Text(at_)); !problem.empty()) {
        return Refuse(at_, where +
                               ": a line that is neither a setting (\"!FIGHTING\", an edge, \"!ENEMIES\", "
                               "\"!NPC\") nor a note: " +
                               problem);
      }
      notes.push_back(Text(at_));
    }
    return Refuse(Count() - 1,
                  where + " has no people's block: add the lines \"!NPC\" and \"#NPC\" after its settings");
  }

  // Notes collect until a record comes and then belong to that record; those left after the last
  // record become the note before "#NPC".
  bool People(MapSection& map) {
    std::vector<std::string> notes;
    const std::string where = "map \"" + map.name + "\"";
    for (; at_ < Count(); ++at_) {
      const std::vector<std::string> items = ItemsOf(Text(at_));
      const std::string first = items.empty() ? "" : items[0];
      if (first == "#NPC" && items.size() == 1) {
        map.noteEnd = NoteOf(notes);
        ++at_;
        return true;
      }
      const auto word = std::find(std::begin(kRecordWords), std::end(kRecordWords), first);
      if (word != std::end(kRecordWords)) {
        PersonRecord person;
        person.kind = static_cast<RecordKind>(word - std::begin(kRecordWords));
        if (person.kind == RecordKind::Entry) {
          // An entry record has no position, so its x and y keep their defaults and WriteMapFile
          // leaves them out.
          if (items.size() != 1) return Refuse(at_, where + ": \"!ENTRYSCRIPT\" stands alone on its line");
        } else if (items.size() != 3 || !PlainInteger(items[1], person.x) ||
                   !PlainInteger(items[2], person.y)) {
          return Refuse(at_, where + ": \"" + first + "\" needs the " +
                                 (person.kind == RecordKind::Person ? "person's" : "cell's") +
                                 " column and row, on its line");
        }
        person.note = NoteOf(notes);
        notes.clear();
        std::vector<std::string> script;
        const std::size_t start = at_;
        // Script lines are taken as they stand, without the note check, since they may hold
        // headings or quotes. The loop ends on the "!ENDSCRIPT" line, and the outer loop's step
        // then moves past it.
        for (++at_; at_ < Count() && ItemsOf(Text(at_)) != std::vector<std::string>{"!ENDSCRIPT"}; ++at_) {
          script.push_back(Text(at_));
        }
        if (at_ == Count()) {
          // Names the line where the record began, because the search for its end has run to the
          // end of the file.
          return Refuse(start, where + ": this " + (person.kind == RecordKind::Person ? "person's " : "") +
                                   "record has no line \"!ENDSCRIPT\"");
        }
        // Goes through NoteOf as notes do, so a script of several blank lines becomes one empty
        // line and a script without lines is left unset.
        person.script = NoteOf(script);
        map.people.push_back(person);
        continue;
      }
      if (const std::string problem = NoteProblem(Text(at_)); !problem.empty()) {
        return Refuse(
            at_, where + ": a line of the people's block that is neither a record nor a note: " + problem);
      }
      notes.push_back(Text(at_));
    }
    return Refuse(Count() - 1, where + ": its people's block has no line \"#NPC\"");
  }

  const std::string& bytes_;
  MapFileModel& model_;
  Lines lines_;
  ItemStream items_;  // the whole file, for the grids' codes
  // The next line to read, counted from 0; it equals Count() once the file is used up.
  std::size_t at_ = 0;
  std::size_t back_ = 0;
  std::string error_;
};

// The reverse of Join: "a\nb" is written as two lines, each with CR LF. An unset note writes
// nothing, an empty one writes one blank line.
void PutLines(std::string& out, const Note& note) {
  if (!note) return;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = note->find('\n', at);
    out += note->substr(at, end == std::string::npos ? std::string::npos : end - at) + "\r\n";
    if (end == std::string::npos) return;
    at = end + 1;
  }
}

// An item as the reader gives it back: quoted when a comma or outer blanks would change it.
std::string ItemText(const std::string& text) {
  const bool plain =
      text.find(',') == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' '));
  // An empty text stays unquoted: an edge with an empty name is written as "!NORTH,", which
  // ItemsOf reads back as two items.
  return plain ? text : "\"" + text + "\"";
}

TextFile FileOf(const std::string& bytes) {
  TextFile file;
  file.path = "map";
  file.data.assign(bytes.begin(), bytes.end());
  return file;
}

// One read of the game, from the start of the file: its result, or the failure that would end
// the game.
template <typename Read>
std::string Reading(TextFile& file, Read read) {
  // Every read starts from the top, so its result does not depend on where the one before stopped
  // or failed.
  file.pos = 0;
  try {
    return read(file);
  } catch (const FatalError& failure) {
    // The failure becomes part of the text, so two layouts that fail a read differently also
    // compare as different.
    return "fails: " + failure.message;
  }
}

}  // namespace

bool ParseMapFile(const std::string& bytes, MapFileModel& model, std::string& error) {
  // Clears what an earlier parse left, since the parser appends to the model's lists.
  model = MapFileModel{};
  return Parser(bytes, model).Run(error);
}

// Writes the one layout that ParseMapFile reads back: notes, tile list, then each map with its
// grid, settings and people. Optional parts that are not set get no line.
std::string WriteMapFile(const MapFileModel& model) {
  std::string out;
  PutLines(out, model.notes);
  out += "!TILESET\r\n";
  for (const TileEntry& tile : model.tiles)
    out += std::to_string(tile.code) + "," + ItemText(tile.path) + "\r\n";
  for (const MapSection& map : model.maps) {
    // Sections leaves the note unset for no line and for one blank line alike, so both come out as
    // one blank line here.
    PutLines(out, map.noteAbove ? map.noteAbove : Note(""));
    out += "!" + map.name + "\r\n";
    for (int row = 0; row < kMapRows; ++row) {
      for (int column = 0; column < kMapColumns; ++column) {
        char code[16];
        // Codes are padded to three places so that columns line up; longer ones such as -32768 are
        // written in full and still fit the buffer.
        std::snprintf(code, sizeof code, "%3d", map.grid[row * kMapColumns + column]);
        if (column) out += ' ';
        out += code;
      }
      out += "\r\n";
    }
    PutLines(out, map.note);
    if (map.fighting) out += "!FIGHTING," + std::to_string(*map.fighting) + "\r\n";
    for (int e = 0; e < 4; ++e) {
      if (map.edges[e]) out += std::string(kEdgeHeadings[e]) + "," + ItemText(*map.edges[e]) + "\r\n";
    }
    if (map.enemies) {
      // The count comes from the list itself, so it agrees with the number of files that Settings
      // checks for.
      out += "!ENEMIES," + std::to_string(map.enemies->size());
      for (const std::string& file : *map.enemies) out += "," + ItemText(file);
      out += "\r\n";
    }
    out += "!NPC\r\n";
    for (const PersonRecord& person : map.people) {
      PutLines(out, person.note);
      out += kRecordWords[static_cast<int>(person.kind)];
      if (person.kind != RecordKind::Entry) {
        // Appended a part at a time: g++ 12 at -O3 reports -Werror=restrict for "," + std::string&&.
        out += ',';
        out += std::to_string(person.x) + "," + std::to_string(person.y);
      }
      out += "\r\n";
      PutLines(out, person.script);
      out += "!ENDSCRIPT\r\n";
    }
    PutLines(out, map.noteEnd);
    out += "#NPC\r\n";
  }
  PutLines(out, model.notesAtEnd);
  return out;
}

// When a code is listed twice the earlier entry wins; -1 means it is not listed.
int FirstTileIndex(const MapFileModel& model, std::int16_t code) {
  for (std::size_t i = 0; i < model.tiles.size(); ++i) {
    if (model.tiles[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

// Builds a text to compare, not to parse. The model says which maps and codes to ask for, while
// the answers come from reading the bytes. Notes, tile order and spacing do not show up unless
// they change what a read returns.
std::string GameReading(const std::string& bytes, const MapFileModel& model) {
  // The file as the game keeps it: its headings known, so that each read goes to its map at once.
  TextFile file = FileOf(bytes);
  file.headings = std::make_shared<const HeadingEnds>(IndexHeadings(file.data));
  std::string out;
  std::set<std::int16_t> codes;
  // A set asks for each code once and in ascending order, so the text does not depend on where the
  // codes stand in the grids. Listed tiles that no grid uses are left out.
  for (const MapSection& map : model.maps) codes.insert(map.grid.begin(), map.grid.end());
  codes.erase(0);
  for (const std::int16_t code : codes) {
    out += "tile " + std::to_string(code) + ": " +
           Reading(file, [code](TextFile& f) { return ReadTilePath(f, code).value_or("not listed"); }) + "\n";
  }
  for (const MapSection& map : model.maps) {
    const std::string heading = "!" + map.name;
    out += heading + " grid: " +
           Reading(file,
                   [&heading](TextFile& f) {
                     FindHeading(f, heading);
                     MapData read;
                     ReadGridAndFighting(f, heading, read);
                     std::string grid;
                     for (const std::int16_t code : read.mapGrid) grid += std::to_string(code) + " ";
                     return grid + "fighting " + std::to_string(read.fighting);
                   }) +
           "\n";
    for (const char* edge : kEdgeHeadings) {
      out += heading + " " + edge + ": " +
             Reading(file, [&heading, edge](TextFile& f) { return ReadEdge(f, heading, edge); }) + "\n";
    }
    out += heading + " enemies: " +
           Reading(file,
                   [&heading](TextFile& f) {
                     std::string files;
                     for (const std::string& enemy : ReadEnemyFiles(f, heading)) files += enemy + " ";
                     return files;
                   }) +
           "\n";
    out += heading + " people: " +
           Reading(file,
                   [&heading](TextFile& f) {
                     FindHeading(f, heading);
                     FindHeading(f, "!NPC");
                     // An empty item where the runner expects a command word (after "!NPC",
                     // a record's position or "!ENDSCRIPT") is passed over whether the record
                     // runs or not; anywhere else it may be an operand and counts.
                     std::string items;
                     // True at the start because the first item after "!NPC" is expected to be a
                     // command word. Any other item inside a script makes it false, so an empty
                     // item after it is kept as "[]".
                     bool wordPlace = true;
                     for (std::string item; item != "#NPC";) {
                       item = ReadItem(f);
                       if (item.empty() && wordPlace) continue;
                       items += "[" + item + "]";
                       wordPlace = item == "!ENDSCRIPT" || item == "!ENTRYSCRIPT";
                       if (item == "!NPSCRIPT" || item == "!STEPSCRIPT") {
                         // Kept in a variable so that the column is surely read before the row;
                         // two reads within one expression could run in either order.
                         // "!NPSCRIPT,3,4" gives "[!NPSCRIPT](3,4)".
                         const std::int16_t x = ReadInteger(f);
                         items += "(" + std::to_string(x) + "," + std::to_string(ReadInteger(f)) + ")";
                         wordPlace = true;
                       }
                     }
                     return items;
                   }) +
           "\n";
  }
  return out;
}

// Takes each byte as the character of the same number, as in Latin-1. Bytes from 0x80 up become
// two: 0xE9 gives 0xC3 from its top two bits and 0xA9 from its lower six.
std::string ToUtf8(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

bool FromUtf8(const std::string& text, std::string& bytes) {
  // Cleared before text is read, so the two arguments must not be the same string. After a false
  // return bytes holds the part converted so far.
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      bytes += text[i];
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      bytes += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      ++i;
    } else {
      return false;
    }
  }
  return true;
}
