// map2tmx: a map file as a folder that Tiled opens (see tmx.h).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "image_file.h"
#include "output_file.h"
#include "platform/screen_file.h"
#include "services/text_path.h"
#include "tmx.h"
#include "world/game.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

// Prints the message to stderr and returns 1, the exit code, so a caller can end with "return
// Refuse(...)". Nothing is undone on the way: files written before the refusal stay in the folder.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "zodotool: %s\n", message.c_str());
  return 1;
}

// A file name from a text: letters, digits, "-" and "_" kept, anything else "_".
std::string FileStem(const std::string& text) {
  // Each byte gives one character, so different texts can end in the same stem: "A B" and "A.B"
  // both become "A_B". Callers that need distinct names must add something of their own, as
  // TileImageName does with the index and Map2TmxCommand with a number.
  std::string stem;
  for (const char c : text)
    stem += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return stem.empty() ? "_" : stem;
}

// Entry 7 with the path "DATA\TILES\GRASS.TIL" gives "tiles/007-grass.png". The index in front
// keeps the names apart when two entries share a file name, and sorts the images in list order up
// to entry 999.
std::string TileImageName(std::size_t index, const std::string& dosPath) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // taken as the file name.
  std::string last = dosPath.substr(dosPath.find_last_of("\\/") + 1);
  // A dot in first place is not taken for an extension, so the name does not shrink to nothing.
  if (const std::size_t dot = last.rfind('.'); dot != std::string::npos && dot > 0) last.resize(dot);
  for (char& c : last) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string number = std::to_string(index);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return "tiles/" + number + "-" + FileStem(last) + ".png";
}

// An absent note gives no property and an empty note gives a property with an empty value. The two
// mean different things in the map file (no line, or one empty line), and NoteValue in the import
// tells them apart by whether the property exists.
Properties NoteProperty(const char* name, const Note& note) {
  Properties properties;
  if (note) properties[name] = {"", ToUtf8(*note)};
  return properties;
}

// The id of a tile is its index in the tile list, which is what MapXml counts on when it turns a
// code into a cell number. The list of images must hold one name for each entry, in the same
// order. The type only shows the sign of the code: negative is walkable, anything else is a wall.
std::string TilesetXml(const MapFileModel& model, const std::vector<std::string>& images) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset " + std::string(kTiledVersion) +
                    " name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"" +
                    std::to_string(model.tiles.size()) + "\" columns=\"0\">\n";
  out += " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
  Properties file = NoteProperty("notes", model.notes);
  if (model.notesAtEnd) file["notes at end"] = {"", ToUtf8(*model.notesAtEnd)};
  out += PropertiesXml(file, 1);
  for (std::size_t i = 0; i < model.tiles.size(); ++i) {
    const TileEntry& tile = model.tiles[i];
    out +=
        " <tile id=\"" + std::to_string(i) + "\" type=\"" + (tile.code < 0 ? "walkable" : "wall") + "\">\n";
    out +=
        PropertiesXml({{"code", {"int", std::to_string(tile.code)}}, {"path", {"", ToUtf8(tile.path)}}}, 2);
    out += "  <image width=\"16\" height=\"16\" source=\"" + XmlAttribute(images[i]) + "\"/>\n";
    out += " </tile>\n";
  }
  return out + "</tileset>\n";
}

std::string MapXml(const MapFileModel& model, const MapSection& map) {
  Properties properties = NoteProperty("note", map.note);
  if (map.noteAbove) properties["note above"] = {"", ToUtf8(*map.noteAbove)};
  if (map.noteEnd) properties["note end"] = {"", ToUtf8(*map.noteEnd)};
  properties["name"] = {"", ToUtf8(map.name)};
  if (map.fighting) properties["fighting"] = {"int", std::to_string(*map.fighting)};
  for (int e = 0; e < 4; ++e) {
    if (map.edges[e]) properties[kEdgeNames[e]] = {"", ToUtf8(*map.edges[e])};
  }
  // A list that is present but holds no files still gets its property, with an empty value, so
  // that the import can bring back an empty list rather than none.
  if (map.enemies) {
    std::string files;
    for (const std::string& file : *map.enemies) files += (files.empty() ? "" : ",") + file;
    properties["enemies"] = {"", ToUtf8(files)};
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map " + std::string(kTiledVersion) +
                    " orientation=\"orthogonal\" renderorder=\"right-down\" width=\"20\" height=\"12\" "
                    "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"" +
                    std::to_string(map.people.size() + 1) + "\">\n";
  out += PropertiesXml(properties, 1);
  out += " <tileset firstgid=\"1\" source=\"" + std::string(kTilesetFile) + "\"/>\n";
  out += " <layer id=\"1\" name=\"tiles\" width=\"20\" height=\"12\">\n  <data encoding=\"csv\">\n";
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      const std::int16_t code = map.grid[row * kMapColumns + column];
      // Tiled's cell value 0 means no tile, which stands for code 0. Any other code becomes its
      // index plus the firstgid of 1, so the entry at index 4 is written as 5. A code missing from
      // the list would give -1 + 1 = 0 and vanish as an empty cell, which is why Map2TmxCommand
      // refuses such a map beforehand.
      out += std::to_string(code == 0 ? 0 : 1 + FirstTileIndex(model, code));
      // The comma also stands at the end of a row and is left out only after the very last cell.
      if (column < kMapColumns - 1 || row < kMapRows - 1) out += ",";
    }
    out += "\n";
  }
  out += "</data>\n </layer>\n";
  if (map.people.empty()) return out + " <objectgroup id=\"2\" name=\"people\"/>\n</map>\n";
  out += " <objectgroup id=\"2\" name=\"people\">\n";
  for (std::size_t i = 0; i < map.people.size(); ++i) {
    const PersonRecord& person = map.people[i];
    // An entry script has no cell: its point stands just off the map's top left corner.
    const bool entry = person.kind == RecordKind::Entry;
    // The names in kRecordTypes stand in the order of RecordKind; a new kind needs its name at the
    // same position.
    const std::string type = kRecordTypes[static_cast<int>(person.kind)];
    // The point goes in the middle of its 16 x 16 cell: column 3 gives 3 * 16 + 8 = 56, and the
    // import takes floor(56 / 16) = 3 again. A point nudged in Tiled by a few pixels therefore
    // keeps its cell.
    out += "  <object id=\"" + std::to_string(i + 1) + "\"" + (type.empty() ? "" : " type=\"" + type + "\"") +
           " x=\"" + std::to_string(entry ? -8 : kTilePixels * person.x + 8) + "\" y=\"" +
           std::to_string(entry ? -8 : kTilePixels * person.y + 8) + "\">\n";
    Properties own = NoteProperty("note", person.note);
    if (person.script) own["script"] = {"", ToUtf8(*person.script)};
    out += PropertiesXml(own, 3);
    out += "   <point/>\n  </object>\n";
  }
  return out + " </objectgroup>\n</map>\n";
}

// The maps laid out as the game joins them: each neighbour beyond its edge, where that place is
// still free; a map not reached so gets a row of its own below the others.
std::vector<std::pair<int, int>> WorldPlaces(const MapFileModel& model) {
  // The steps follow the order of kEdgeNames, north, east, south, west, with y growing downward;
  // edges[e] and these arrays share the index e.
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  std::vector<std::pair<int, int>> places(model.maps.size());
  std::vector<bool> placed(model.maps.size(), false);
  std::set<std::pair<int, int>> taken;
  // Gives -1 for an edge that names no map of this file; such an edge is then passed over in the
  // layout.
  auto index = [&model](const std::string& name) {
    for (std::size_t i = 0; i < model.maps.size(); ++i) {
      if (model.maps[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  // The start at -1 puts the first root at (0, 0).
  int bottom = -1;
  for (std::size_t root = 0; root < model.maps.size(); ++root) {
    if (placed[root]) continue;
    std::vector<std::size_t> queue = {root};
    places[root] = {0, bottom + 1};
    placed[root] = true;
    taken.insert(places[root]);
    // A breadth-first walk: the queue grows while it is read, so the index q is used and not an
    // iterator, which push_back could invalidate.
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const MapSection& map = model.maps[queue[q]];
      for (int e = 0; e < 4; ++e) {
        const int next = map.edges[e] ? index(*map.edges[e]) : -1;
        const std::pair<int, int> place = {places[queue[q]].first + dx[e], places[queue[q]].second + dy[e]};
        // A neighbour whose place is already taken is left for now. It may still be reached over
        // another edge, and otherwise the outer loop makes it a root of its own, so that every map
        // gets a place and no two share one.
        if (next < 0 || placed[next] || taken.count(place)) continue;
        places[next] = place;
        placed[next] = true;
        taken.insert(place);
        queue.push_back(static_cast<std::size_t>(next));
      }
    }
    for (const auto& place : taken) bottom = std::max(bottom, place.second);
  }
  // Neighbours to the north or west of a root can have negative places. Everything is shifted
  // together: a root at x = 0 with a neighbour at x = -1 ends as 1 and 0.
  int top = 0, left = 0;
  for (const auto& [x, y] : places) {
    left = std::min(left, x);
    top = std::min(top, y);
  }
  for (auto& [x, y] : places) {
    x -= left;
    y -= top;
  }
  return places;
}

// One map is 20 * 16 = 320 pixels wide and 12 * 16 = 192 high, so the place (1, 2) becomes x 320,
// y 384. The two lists run in parallel by index. The file names go in without JSON escaping, which
// holds because FileStem leaves only letters, digits, "-" and "_".
std::string WorldJson(const std::vector<std::string>& files, const std::vector<std::pair<int, int>>& places) {
  std::string out = "{\n    \"maps\": [\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "        {\n            \"fileName\": \"" + files[i] + "\",\n            \"height\": 192,\n" +
           "            \"width\": 320,\n            \"x\": " + std::to_string(places[i].first * 320) +
           ",\n            \"y\": " + std::to_string(places[i].second * 192) + "\n        }" +
           (i + 1 < files.size() ? "," : "") + "\n";
  }
  return out + "    ],\n    \"onlyShowAdjacentMaps\": false,\n    \"type\": \"world\"\n}\n";
}

std::string ReadAll(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int Map2TmxCommand(const std::string& mapFile, const std::string& outDir, const std::string& gameDir) {
  auto game = std::make_unique<Game>();
  game->services.files.gameDir = PathOfText(gameDir);
  std::error_code ec;
  // The name is tried as an ordinary path first and only then as a DOS path below the game
  // directory.
  const fs::path mapPath = fs::is_regular_file(PathOfText(mapFile), ec)
                               ? PathOfText(mapFile)
                               : ResolvePath(game->services.files, mapFile);
  const std::string name = mapPath.string();
  bool ok = false;
  const std::string bytes = ReadAll(mapPath, ok);
  if (!ok)
    return Refuse("cannot open the map file " + name + ": give its path, or its DOS path and --game DIR");
  MapFileModel model;
  std::string error;
  if (!ParseMapFile(bytes, model, error)) return Refuse(name + ": " + error);
  for (const MapSection& map : model.maps) {
    // All grids are checked before the folder is made. The index i counts along the rows: 47 is
    // column 47 % 20 = 7, row 47 / 20 = 2.
    for (int i = 0; i < kMapColumns * kMapRows; ++i) {
      if (map.grid[i] != 0 && FirstTileIndex(model, map.grid[i]) < 0) {
        return Refuse(name + ": map \"" + map.name + "\": the tile code " + std::to_string(map.grid[i]) +
                      " at (" + std::to_string(i % kMapColumns) + ", " + std::to_string(i / kMapColumns) +
                      ") is not in the tile list: add it to \"!TILESET\"");
      }
    }
  }
  // A trial of the way back: the model is written out again and compared. Equal bytes need no
  // word, a different layout with the same GameReading gets only a note, and a different reading
  // is refused, since the round trip would change the game.
  if (const std::string canonical = WriteMapFile(model); canonical != bytes) {
    const std::string before = GameReading(bytes, model), after = GameReading(canonical, model);
    if (before != after) {
      // The first read that would change, to show what in the file's layout is the cause.
      std::size_t start = 0;
      while (true) {
        const std::size_t end = before.find('\n', start);
        // The compared piece includes the line end, so "12" against "123" counts as a difference
        // and not as an equal start.
        if (before.compare(start, end - start + 1, after, start, end - start + 1) != 0) break;
        start = end + 1;
      }
      const std::string read =
          before.substr(start, std::min<std::size_t>(before.find('\n', start) - start, 80));
      return Refuse(name +
                    ": tmx2map could not give this file back in a form the game reads the same (it reads \"" +
                    read + "\" differently)");
    }
    std::fprintf(
        stderr,
        "zodotool: %s: note: its layout (spacing, blank lines or the order of a map's settings) is "
        "not the one tmx2map writes; tmx2map will write that layout, which the game reads the same\n",
        name.c_str());
  }

  // Nothing has been written up to here; from this point a refusal can leave a partly filled
  // folder.
  const fs::path out = PathOfText(outDir);
  fs::create_directories(out / "tiles", ec);
  if (ec) return Refuse("cannot create the folder " + (out / "tiles").string() + ": " + ec.message());
  std::vector<std::string> images;
  for (std::size_t i = 0; i < model.tiles.size(); ++i) {
    const TileEntry& tile = model.tiles[i];
    IndexedImage image;
    if (const std::string problem = PathProblem(tile.path); !problem.empty()) {
      return Refuse(name + ": the tile of code " + std::to_string(tile.code) + ": " + problem);
    }
    if (const std::string failed =
            ReadImageFile(ResolvePath(game->services.files, tile.path).string(), image);
        !failed.empty()) {
      return Refuse(name + ": the tile " + tile.path + " of code " + std::to_string(tile.code) + ": " +
                    failed);
    }
    if (image.width != kTilePixels || image.height != kTilePixels) {
      return Refuse(name + ": the tile " + tile.path + " is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels; a tile is 16 x 16");
    }
    images.push_back(TileImageName(i, tile.path));
    const std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
    if (const std::string failed =
            WritePngOutput(out, images.back(), kTilePixels, kTilePixels, pixels.data());
        !failed.empty()) {
      return Refuse(failed);
    }
  }
  if (const std::string failed = WriteOutputFile(out, kTilesetFile, TilesetXml(model, images));
      !failed.empty()) {
    return Refuse(failed);
  }
  std::vector<std::string> files;
  std::set<std::string> used;
  for (const MapSection& map : model.maps) {
    std::string stem = FileStem(map.name), lower;
    // The names are compared in lower case because some file systems treat "Town.tmx" and
    // "TOWN.tmx" as one file. Maps named Town, TOWN and town become Town.tmx, TOWN-2.tmx and
    // town-3.tmx.
    for (int n = 2;; ++n) {
      lower.clear();
      for (const char c : stem) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (used.insert(lower).second) break;
      stem = FileStem(map.name) + "-" + std::to_string(n);
    }
    files.push_back(stem + ".tmx");
    if (const std::string failed = WriteOutputFile(out, files.back(), MapXml(model, map)); !failed.empty()) {
      return Refuse(failed);
    }
  }
  // The world file comes last, after every map it names. Its path is the only output on stdout;
  // notes and errors go to stderr.
  const std::string world = FileStem(mapPath.stem().string()) + ".world";
  if (const std::string failed = WriteOutputFile(out, world, WorldJson(files, WorldPlaces(model)));
      !failed.empty()) {
    return Refuse(failed);
  }
  std::printf("%s\n", (out / world).string().c_str());
  return 0;
}
