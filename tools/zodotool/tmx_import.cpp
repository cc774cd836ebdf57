// tmx2map: a Tiled world made by map2tmx (or drawn anew in Tiled) back to a map file.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>

#include "image_file.h"
#include "output_file.h"
#include "platform/game_sources.h"
#include "services/text_path.h"
#include "tmx.h"
#include "world/game.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

// Every refusal names the file and the place, and says what to do.
struct Refusal {
  std::string message;
};

// Throws so that the nested readers need no error returns; Tmx2MapCommand catches the Refusal,
// prints it and returns 1. Being noreturn, it may also stand at the end of a function that must
// give a value, as in NextFreeCode.
[[noreturn]] void Refuse(const std::string& message) { throw Refusal{message}; }

// The most tiles a tileset may hold: far above the tiles of any game (the sample game has 38 in
// all), it keeps a mistaken or hostile tileset from taking the tool's memory and time.
constexpr std::size_t kMaxTiles = 4096;
// A tileset, a map or a world file is read whole: the most the game reads of a map file.
constexpr std::uintmax_t kMaxXmlBytes = kScriptOrMapLimit.bytes;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    Refuse("cannot open the world file " + path.string() + ": give the .world file that map2tmx wrote");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The "fileName" of each map of a world file, in its order. A world file is small JSON that
// Tiled writes: the names are the only strings the tool needs from it.
std::vector<std::string> WorldMaps(const fs::path& path) {
  const std::string text = ReadAll(path);
  std::vector<std::string> names;
  const std::string key = "\"fileName\"";
  // A search for the key rather than a JSON parser. After each name the search goes on from the
  // closing quote of its value, so the order of the file is kept, and other keys and their values
  // are stepped over.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    // Looks for the colon after the key and then for the quote that opens the value. If the colon
    // is missing, the npos carries through the outer find, and the loop ends at the check below.
    at = text.find('"', text.find(':', at + key.size()));
    if (at == std::string::npos) break;
    std::string name;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      // The character after a backslash is taken as it is, apart from n and t, so "maps\/a.tmx"
      // reads as "maps/a.tmx" and an escaped quote does not end the name.
      if (text[at] == '\\' && at + 1 < text.size()) {
        const char c = text[++at];
        if (c == 'u') Refuse(path.string() + ": a map's file name holds a \\u escape; rename the map file");
        name += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        name += text[at];
      }
    }
    names.push_back(name);
  }
  if (names.empty())
    Refuse(path.string() + ": no map in this world file: add the maps in Tiled (World > Add Map)");
  return names;
}

pugi::xml_document LoadXml(const fs::path& path) {
  std::error_code ec;
  // The size is checked before the parser reads the file into memory. If the size cannot be had,
  // the check is passed over and load_file below reports the trouble.
  if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > kMaxXmlBytes) {
    Refuse(path.string() + " holds " + std::to_string(size) + " bytes, more than the " +
           std::to_string(kMaxXmlBytes) +
           " a Tiled file of a game may hold: split its maps into files of their own");
  }
  pugi::xml_document document;
  // parse_ws_pcdata keeps text made of white space alone, which pugixml drops by default. A note
  // of two empty lines is a single "\n" in the element's text and would otherwise come back as an
  // empty note. The encoding is fixed to UTF-8 instead of being guessed from the bytes.
  const pugi::xml_parse_result result =
      document.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error) {
    Refuse("cannot open " + path.string() +
           ": the world or a map names a file that is not there; check the name");
  }
  if (!result) {
    Refuse(path.string() + ": at byte " + std::to_string(result.offset) + ": " + result.description() +
           ": save it again in Tiled");
  }
  return document;
}

// A property's text in the game's characters: what a file of the game cannot hold is refused.
std::string GameText(const std::string& utf8, const std::string& where, bool multiLine) {
  // The text is turned into one byte per character first, and the control characters are looked
  // for in those bytes. A tab passes in both modes. A line feed or a double quote passes only with
  // multiLine, which the notes and scripts use; names, paths and edges are single values on a
  // line. A carriage return is refused in both.
  std::string bytes;
  if (!FromUtf8(utf8, bytes)) {
    Refuse(where + " holds a character the game's files cannot hold (only codes up to 255): replace it");
  }
  for (const char c : bytes) {
    // Through unsigned char, characters from 128 to 255 are not negative and so are not mistaken
    // for control characters.
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\n') || (!multiLine && (c == '\n' || c == '"'))) {
      Refuse(where + " holds " +
             (c == '\n'  ? "a line end"
              : c == '"' ? "a double quote"
                         : "a control character") +
             ", which this value cannot hold in the game's files: remove it");
    }
  }
  return bytes;
}

struct PropertyValues {
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> types;
};

PropertyValues ReadProperties(const pugi::xml_node& owner) {
  PropertyValues properties;
  for (const pugi::xml_node& p : owner.child("properties").children("property")) {
    const std::string name = p.attribute("name").as_string();
    // PropertiesXml puts a string with a line end into the element's text and any other into the
    // value attribute, so the attribute is used when it exists, even if empty, and the text
    // otherwise.
    properties.values[name] = p.attribute("value") ? p.attribute("value").as_string() : p.text().as_string();
    properties.types[name] = p.attribute("type").as_string();
  }
  return properties;
}

// Properties the game has no place for are named once, so that nothing goes silently.
void WarnUnknown(const PropertyValues& properties, const std::set<std::string>& known,
                 const std::string& where) {
  for (const auto& [name, value] : properties.values) {
    if (!known.count(name)) {
      std::fprintf(stderr, "zodotool: %s: the property \"%s\" has no place in the map file and is left out\n",
                   where.c_str(), name.c_str());
    }
  }
}

// A missing property is an absent note, and an empty one is a note of one empty line. This mirrors
// NoteProperty in the export, so both survive the trip through Tiled.
Note NoteValue(const PropertyValues& properties, const std::string& name, const std::string& where) {
  const auto found = properties.values.find(name);
  if (found == properties.values.end()) return std::nullopt;
  return GameText(found->second, where + ": the property \"" + name + "\"", true);
}

// Tells whether a tile path could not stand as a path in the tile list, where codes and paths
// share the lines. "7UP.TIL" is such a path because of its first digit, while "DATA\TILES\7UP.TIL"
// is not. A blank, comma or tab counts anywhere in the text, and an empty path counts too.
bool ReadsAsCode(const std::string& path) {
  if (path.empty()) return true;
  const char c = path[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '&' || c == '!' ||
         path.find_first_of(" ,\t") != std::string::npos;
}

// A new tile's image, converted, written only once every file has been read.
struct NewTile {
  // Index into model.tiles, which stays right because the list only grows at its end.
  std::size_t entry;
  fs::path source;
  // Empty until ReadTileset has gone through all tiles and converts the images at its end.
  std::string bytes;
};

struct TilesetTiles {
  // Tile ids need not be consecutive: with the ids 0 and 2 in the tileset, id 2 is entry 1. Cells
  // must therefore be looked up here and not used as an index.
  std::map<int, std::size_t> entryOfId;  // tile id -> index in the tile list
  std::vector<NewTile> fresh;
};

// The codes and paths taken so far, so that each new tile finds its own in steps that do not
// grow with the tiles before it.
struct Taken {
  std::set<int> codes;
  int nextWalkable = -1, nextWall = 1;  // no free code lies between these and 0
  std::set<std::string> paths;
  std::optional<std::string> folder;  // the folder of the first listed tile that has one
  std::map<std::string, std::set<std::string>> filesOfFolder;  // upper-case names, by DOS folder

  void Add(const TileEntry& tile) {
    codes.insert(tile.code);
    paths.insert(tile.path);
    // Only the first path with a backslash sets the folder, and the backslash is kept:
    // "DATA\TILES\GRASS.TIL" gives "DATA\TILES\", ready to have a file name put behind it.
    if (const std::size_t slash = tile.path.find_last_of('\\'); !folder && slash != std::string::npos)
      folder = tile.path.substr(0, slash + 1);
  }
};

std::int16_t NextFreeCode(Taken& taken, bool walkable) {
  // A reference, so the search resumes where the last one stopped. The position stays on the code
  // handed out; the caller must pass the new entry to Taken::Add before asking again, or it gets
  // the same code twice. With -1, -2 and 5 taken, a walkable tile gets -3 and a wall gets 1.
  int& code = walkable ? taken.nextWalkable : taken.nextWall;
  const int step = walkable ? -1 : 1;
  for (; code >= -32768 && code <= 32767; code += step) {
    if (!taken.codes.count(code)) return static_cast<std::int16_t>(code);
  }
  Refuse("no tile code is left");
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The files of a folder of the game, read once: the names in upper case, as the game finds any
// case.
const std::set<std::string>& FilesOf(Taken& taken, const Game& game, const std::string& folder) {
  // The returned reference stays valid while other folders are added, because std::map does not
  // move its elements. The set shows the disk as it was at the first call.
  const auto known = taken.filesOfFolder.find(folder);
  if (known != taken.filesOfFolder.end()) return known->second;
  std::set<std::string>& names = taken.filesOfFolder[folder];
  std::error_code ec;
  // A folder that cannot be opened sets ec, so the loop does not run and the set stays empty:
  // every name in it then counts as free.
  for (fs::directory_iterator it(ResolvePath(game.services.files, folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) names.insert(Upper(it->path().filename().string()));
  }
  return names;
}

// A tile path for a new tile's image, in the folder of the listed tiles.
std::string NewTilePath(Taken& taken, const Game& game, const std::string& image) {
  // New tiles go beside the listed ones; the fixed folder serves only while no tile read so far
  // has a folder.
  const std::string folder = taken.folder.value_or("DATA\\TILES\\");
  std::string stem;
  // Only letters and digits of the image's name are kept, in upper case: "mossy rock.png" becomes
  // MOSSYROCK.TIL, or MOSSYROCK2.TIL if that one exists. A stem that is empty or begins with a
  // digit gets a T in front, so "2trees.png" becomes T2TREES.TIL.
  for (const char c : fs::path(image).stem().string()) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (stem.empty() || std::isdigit(static_cast<unsigned char>(stem[0]))) stem = "T" + stem;
  const std::set<std::string>& files = FilesOf(taken, game, folder);
  for (int n = 1;; ++n) {
    // The first try has no number and the second ends in 2. A name must be free both among the
    // files on disk and among the paths of the tile list, since a tile added in this run has no
    // file yet.
    const std::string name = stem + (n > 1 ? std::to_string(n) : "") + ".TIL";
    if (!files.count(Upper(name)) && !taken.paths.count(folder + name)) return folder + name;
  }
}

// Fills the model's notes and tile list and returns the table from tile ids to entries. It must
// run before ReadMap, whose grids are turned into codes through that table. Nothing is written
// here: the images of new tiles are only read and converted, so a bad picture ends the run with
// the game's files untouched.
TilesetTiles ReadTileset(const fs::path& path, MapFileModel& model, Game& game) {
  const pugi::xml_document document = LoadXml(path);
  const pugi::xml_node tileset = document.child("tileset");
  const std::string file = path.string();
  if (!tileset) Refuse(file + ": not a Tiled tileset");
  const PropertyValues own = ReadProperties(tileset);
  WarnUnknown(own, {"notes", "notes at end"}, file);
  model.notes = NoteValue(own, "notes", file);
  model.notesAtEnd = NoteValue(own, "notes at end", file);
  if (tileset.child("image")) {
    Refuse(file + ": a tileset cut from one image; the tiles must be a collection of images, one per tile");
  }
  // Counted ahead of the loop, so that an oversized tileset is refused before any of its tiles is
  // looked at.
  const std::size_t count = static_cast<std::size_t>(
      std::distance(tileset.children("tile").begin(), tileset.children("tile").end()));
  if (count > kMaxTiles) {
    Refuse(file + ": " + std::to_string(count) + " tiles, more than the " + std::to_string(kMaxTiles) +
           " a tileset may hold: split the maps into map files of their own");
  }
  TilesetTiles tiles;
  Taken taken;
  for (const TileEntry& tile : model.tiles) taken.Add(tile);
  for (const pugi::xml_node& tile : tileset.children("tile")) {
    const int id = tile.attribute("id").as_int();
    const std::string where = file + ": tile " + std::to_string(id);
    const PropertyValues properties = ReadProperties(tile);
    WarnUnknown(properties, {"code", "path"}, where);
    const std::string image = tile.child("image").attribute("source").as_string();
    if (image.empty()) Refuse(where + " has no image: give it one in Tiled or remove it");
    TileEntry entry;
    // The "code" property is what marks a tile as already listed; one without it is new and gets a
    // code from its type.
    if (properties.values.count("code")) {
      const std::string& code = properties.values.at("code");
      char* end = nullptr;
      const long value = std::strtol(code.c_str(), &end, 10);
      // strtol stops at the first character that is no digit, so the check of *end refuses "12a".
      // Zero is refused because 0 in a grid is the empty cell.
      if (code.empty() || *end != '\0' || value == 0 || value < -32768 || value > 32767) {
        Refuse(where + ": the code \"" + code + "\" is not a whole number from -32768 to 32767 other than 0");
      }
      entry.code = static_cast<std::int16_t>(value);
    } else {
      const std::string type = tile.attribute("type").as_string();
      if (type != "walkable" && type != "wall") {
        Refuse(where + " (" + image +
               ") is new: set its Type to walkable or wall in Tiled so that it gets a code");
      }
      entry.code = NextFreeCode(taken, type == "walkable");
      // The entry is appended to the list further down, so the present size is the index it will
      // have. The image's source is relative to the tileset's folder.
      tiles.fresh.push_back({model.tiles.size(), path.parent_path() / image, ""});
    }
    if (properties.values.count("path")) {
      entry.path = GameText(properties.values.at("path"), where + ": the property \"path\"", false);
      if (ReadsAsCode(entry.path)) {
        Refuse(where + ": the tile path \"" + entry.path +
               "\" would not read as a path (no blank or comma, and no digit, sign, point, \"&\" or \"!\" "
               "first)");
      }
    } else {
      entry.path = NewTilePath(taken, game, image);
    }
    if (const std::string problem = PathProblem(entry.path); !problem.empty())
      Refuse(where + ": the tile path: " + problem);
    tiles.entryOfId[id] = model.tiles.size();
    // The tile is entered before the next one is read, since NextFreeCode and NewTilePath look for
    // what is free in these sets.
    taken.Add(entry);
    model.tiles.push_back(entry);
  }
  // The new tiles' images in the game's format.
  for (NewTile& tile : tiles.fresh) {
    IndexedImage picture;
    if (const std::string error = ReadPngImage(tile.source.string(), picture); !error.empty()) Refuse(error);
    if (picture.width != kTilePixels || picture.height != kTilePixels) {
      Refuse(tile.source.string() + " is " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) + " pixels; a tile is 16 x 16");
    }
    tile.bytes = ImageFileBytes(kTilePixels, kTilePixels, SingleImage(picture));
  }
  return tiles;
}

// Where each new tile's image goes, as a path below the game directory: its folder found once
// (each part in any case, as the game finds it), its name as the tile list gives it unless a
// file of that name in another case is there already.
std::vector<fs::path> NewTilePlaces(const TilesetTiles& tiles, const MapFileModel& model, const Game& game) {
  const Files& files = game.services.files;
  std::map<std::string, fs::path> folders;
  std::vector<fs::path> places;
  for (const NewTile& tile : tiles.fresh) {
    const std::string& path = model.tiles[tile.entry].path;
    const std::size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    auto found = folders.find(folder);
    // Each folder is resolved once and then shared by the tiles in it.
    if (found == folders.end()) found = folders.emplace(folder, ResolvePath(files, folder)).first;
    fs::path place = found->second / path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::error_code ec;
    // If the exact name does not exist, the whole path is resolved without regard to case. An
    // existing grass.til is then replaced when the list says GRASS.TIL, instead of a second file
    // appearing beside it.
    if (!fs::exists(place, ec)) {
      if (const fs::path other = ResolvePath(files, path); fs::exists(other, ec)) place = other;
    }
    // Made relative because OutputProblem and WriteOutputFile take the game directory and a path
    // below it as two arguments.
    places.push_back(place.lexically_relative(files.gameDir));
  }
  return places;
}

// Every place is checked before the first image is written.
void WriteNewTiles(const TilesetTiles& tiles, const MapFileModel& model, const Game& game) {
  const std::vector<fs::path> places = NewTilePlaces(tiles, model, game);
  const fs::path& gameDir = game.services.files.gameDir;
  // Two passes: a problem with the last tile's place is found while no image has been written yet.
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (const std::string problem = OutputProblem(gameDir, places[i]); !problem.empty())
      Refuse("the new tile " + tiles.fresh[i].source.string() + ": " + problem);
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    const NewTile& tile = tiles.fresh[i];
    const TileEntry& entry = model.tiles[tile.entry];
    if (const std::string error = WriteOutputFile(gameDir, places[i], tile.bytes); !error.empty())
      Refuse(error);
    // Names the code and path that the tile was given, as they may have been chosen here and not
    // in Tiled.
    std::fprintf(stderr, "zodotool: new tile %s: code %d, %s\n", tile.source.string().c_str(), entry.code,
                 entry.path.c_str());
  }
}

// The game's sources that a tmx2map of `gameDir` feeds: the folder itself when it holds them, or
// the one that holds the built tree (`zodotool new` builds mygame into mygame/build).
std::optional<fs::path> SourcesOf(const fs::path& gameDir) {
  if (IsGameSources(gameDir)) return gameDir;
  std::error_code ec;
  // The path is made absolute and normal first, because the parent of a relative "." is empty; run
  // inside mygame/build, "." must lead to mygame.
  const fs::path above = fs::weakly_canonical(fs::absolute(gameDir, ec), ec).parent_path();
  if (IsGameSources(above)) return above;
  return std::nullopt;
}

// A file that cannot be opened reads as empty. AddToSourcesArt relies on this to begin an art file
// that does not exist yet.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name in art/ for the PNG: its own, unless another picture has it already.
std::string ArtPngName(const fs::path& art, const fs::path& source, const std::string& bytes) {
  const std::string stem = source.stem().string(), extension = source.extension().string();
  for (int n = 1;; ++n) {
    const std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    std::error_code ec;
    // A picture with the same bytes may keep its name, so adding the same PNG again makes no
    // second copy. A different picture called rock.png moves the new one on to rock-2.png, then
    // rock-3.png.
    if (!fs::exists(art / name, ec) || FileBytes(art / name) == bytes) return name;
  }
}

// The new tiles join the sources' art (the PNG beside the art file, a "png" line naming the image
// file it makes), so that the next build-game makes them again rather than dropping them.
void AddToSourcesArt(const TilesetTiles& tiles, const MapFileModel& model, const fs::path& sources) {
  // Without new tiles the sources are not touched, not even to write the art file back unchanged.
  if (tiles.fresh.empty()) return;
  const fs::path art = sources / "art";
  std::error_code ec;
  const std::string artFile = fs::exists(art / "tiles.txt", ec) ? "tiles.txt" : "tiled.txt";
  // The art file is read whole, extended in memory and written back once after the loop, so its
  // lines are added only when all the PNGs are in place.
  std::string text = FileBytes(art / artFile);
  // A last line without a line end would otherwise run together with the first added one.
  if (!text.empty() && text.back() != '\n') text += '\n';
  for (const NewTile& tile : tiles.fresh) {
    const std::string png = FileBytes(tile.source);
    const std::string name = ArtPngName(art, tile.source, png);
    if (const std::string error = WriteOutputFile(sources, fs::path("art") / name, png); !error.empty())
      Refuse(error);
    // Each tile adds a comment line and a line such as "png rock.png DATA\TILES\ROCK.TIL", the
    // picture first and then the image file made from it.
    text += "; added by tmx2map from " + tile.source.filename().string() + "\npng " + name + " " +
            model.tiles[tile.entry].path + "\n";
  }
  if (const std::string error = WriteOutputFile(sources, fs::path("art") / artFile, text); !error.empty())
    Refuse(error);
  std::fprintf(stderr, "zodotool: the new tiles are in %s, for the next build\n",
               (art / artFile).string().c_str());
}

std::string Cell(int column, int row) {
  return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// Parses the layer's numbers in one pass, then turns each into a tile code through the tileset's
// table. Cells with 0 are skipped and keep the code 0 that the grid starts with.
void ReadGrid(const pugi::xml_node& layer, int firstGid, const TilesetTiles& tiles, const MapFileModel& model,
              MapSection& map, const std::string& where) {
  const pugi::xml_node data = layer.child("data");
  if (std::string(data.attribute("encoding").as_string()) != "csv" || data.attribute("compression")) {
    Refuse(where +
           ": the tile layer is not stored as CSV: in Tiled set Map > Map Properties > Tile Layer "
           "Format to CSV, and save again");
  }
  if (data.child("chunk")) Refuse(where + ": the map is infinite: untick Map > Map Properties > Infinite");
  const std::string csv = data.text().as_string();
  std::vector<unsigned long> gids;
  for (std::size_t at = 0; at < csv.size();) {
    while (at < csv.size() && std::isspace(static_cast<unsigned char>(csv[at]))) ++at;
    if (at >= csv.size()) break;
    char* end = nullptr;
    gids.push_back(std::strtoul(csv.c_str() + at, &end, 10));
    // No progress means that no number stood here; without this check the loop would stay at the
    // same place for ever.
    if (end == csv.c_str() + at) Refuse(where + ": the tile layer's data is damaged: save it again in Tiled");
    at = static_cast<std::size_t>(end - csv.c_str());
    while (at < csv.size() && std::isspace(static_cast<unsigned char>(csv[at]))) ++at;
    if (at < csv.size() && csv[at] == ',') ++at;
  }
  for (std::size_t i = 0; i < gids.size(); ++i) {
    const int column = static_cast<int>(i) % kMapColumns, row = static_cast<int>(i) / kMapColumns;
    const unsigned long gid = gids[i];
    // Tiled keeps its flip and rotation flags in the highest bits of a cell's number. They are
    // tested before the lookup, where they would make the number look like an unknown tile.
    if (gid & 0xF0000000UL) {
      Refuse(where + ": the cell " + Cell(column, row) +
             " is flipped or rotated, which the game cannot draw: paint it again unturned");
    }
    if (gid == 0) continue;
    // The id is the number less the tileset's firstgid: with a firstgid of 1, the cell value 8 is
    // tile id 7, whose entry then gives the code.
    const auto entry = tiles.entryOfId.find(static_cast<int>(gid) - firstGid);
    if (static_cast<int>(gid) < firstGid || entry == tiles.entryOfId.end()) {
      Refuse(where + ": the cell " + Cell(column, row) + " shows a tile that is not in " + kTilesetFile +
             ": paint it with a tile of that tileset");
    }
    // A layer can hold more numbers than the grid has cells. The extra ones are not stored, and
    // the count below then refuses the layer.
    if (i < map.grid.size()) map.grid[i] = model.tiles[entry->second].code;
  }
  if (gids.size() != map.grid.size()) Refuse(where + ": the tile layer does not hold 20 x 12 cells");
}

// Appends one record for each point to map.people, in the order the objects stand in the layer.
// ReadMap calls it for each object layer, so the points of several layers come together in one
// list.
void ReadPeople(const pugi::xml_node& group, MapSection& map, const std::string& where) {
  for (const pugi::xml_node& object : group.children("object")) {
    const std::string name = where + ": the object " + std::string(object.attribute("id").as_string());
    if (!object.child("point")) {
      Refuse(name + " is not a point: people are points (Insert Point); replace it with one");
    }
    PersonRecord person;
    // The object's type; Tiled from 1.9 on calls it its class.
    const std::string type = object.attribute("type") ? object.attribute("type").as_string()
                                                      : object.attribute("class").as_string();
    // The position found in kRecordTypes is the RecordKind. An object with neither type nor class
    // gives an empty text, which is the first name there, a person.
    const auto kind = std::find(std::begin(kRecordTypes), std::end(kRecordTypes), type);
    if (kind == std::end(kRecordTypes)) {
      Refuse(name + " is of the type \"" + type +
             "\": a person has none, a step script the type \"step\", an entry script \"entry\"");
    }
    person.kind = static_cast<RecordKind>(kind - std::begin(kRecordTypes));
    // Rounds down rather than toward zero: x = 56 is column 3, and x = -8 is column -1, where a
    // plain cast of -0.5 would give column 0 and move the point onto the map.
    const double x = std::floor(object.attribute("x").as_double() / kTilePixels);
    const double y = std::floor(object.attribute("y").as_double() / kTilePixels);
    // The range is tested while the values are still doubles, because converting one that does not
    // fit an int16 is undefined.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) Refuse(name + " lies too far off the map");
    // An entry script keeps the cell (0, 0) whatever its point's position, since its record line
    // has none.
    if (person.kind != RecordKind::Entry) {
      person.x = static_cast<std::int16_t>(x);
      person.y = static_cast<std::int16_t>(y);
    }
    const std::string at =
        where + (person.kind == RecordKind::Entry
                     ? ": the entry script, object " + std::string(object.attribute("id").as_string())
                 : person.kind == RecordKind::Step ? ": the step script at " + Cell(person.x, person.y)
                                                   : ": the person at " + Cell(person.x, person.y));
    const PropertyValues properties = ReadProperties(object);
    WarnUnknown(properties, {"note", "script"}, at);
    person.note = NoteValue(properties, "note", at);
    person.script = NoteValue(properties, "script", at);
    map.people.push_back(person);
  }
}

// Turns one Tiled map into a section. The tileset must have been read already: the model is used
// only to look up the codes of its tiles, and the caller appends the finished section.
MapSection ReadMap(const fs::path& path, const fs::path& tilesetPath, const TilesetTiles& tiles,
                   const MapFileModel& model) {
  const pugi::xml_document document = LoadXml(path);
  const pugi::xml_node root = document.child("map");
  const std::string where = path.string();
  if (!root) Refuse(where + ": not a Tiled map");
  if (root.attribute("infinite").as_int() != 0) {
    Refuse(where + ": the map is infinite: untick Map > Map Properties > Infinite and make it 20 x 12");
  }
  if (std::string(root.attribute("orientation").as_string()) != "orthogonal" ||
      root.attribute("width").as_int() != 20 || root.attribute("height").as_int() != 12 ||
      root.attribute("tilewidth").as_int() != kTilePixels ||
      root.attribute("tileheight").as_int() != kTilePixels) {
    Refuse(where +
           ": a map of the game is orthogonal, 20 x 12 cells of 16 x 16 pixels: set that in Map > Map "
           "Properties (Map > Resize Map)");
  }
  // Zero means that no tileset has been seen yet, so a second one is caught by the same test in
  // the loop.
  int firstGid = 0;
  for (const pugi::xml_node& tileset : root.children("tileset")) {
    const fs::path source = path.parent_path() / tileset.attribute("source").as_string();
    std::error_code ec;
    // fs::equivalent asks whether both paths lead to the same file, so a different spelling of the
    // path does no harm. A source that does not exist fails the comparison and is refused too.
    if (firstGid || !tileset.attribute("source") || !fs::equivalent(source, tilesetPath, ec)) {
      Refuse(where + ": every map of the file uses the one tileset " + tilesetPath.string() +
             ": remove the other tilesets from this map");
    }
    firstGid = tileset.attribute("firstgid").as_int();
  }
  MapSection map;
  const PropertyValues properties = ReadProperties(root);
  WarnUnknown(
      properties,
      {"name", "note", "note above", "note end", "fighting", "north", "east", "south", "west", "enemies"},
      where);
  // A map drawn anew in Tiled may have no "name" property; its file name without the extension
  // then serves. The test below applies to both.
  map.name = properties.values.count("name")
                 ? GameText(properties.values.at("name"), where + ": the name", false)
                 : path.stem().string();
  if (map.name.empty() || map.name.find_first_of(", \t") != std::string::npos || map.name[0] == '!') {
    Refuse(where + ": the map name \"" + map.name +
           "\" is no heading the game can find: use letters and digits");
  }
  map.note = NoteValue(properties, "note", where);
  map.noteAbove = NoteValue(properties, "note above", where);
  map.noteEnd = NoteValue(properties, "note end", where);
  if (properties.values.count("fighting")) {
    const std::string& value = properties.values.at("fighting");
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // The reading takes any whole number of 16 bits, not only 0 and 1, so an unusual value in a
    // map file comes back as it was.
    if (value.empty() || *end != '\0' || number < -32768 || number > 32767) {
      Refuse(where + ": the property \"fighting\" is \"" + value + "\": 1 turns encounters on, 0 off");
    }
    map.fighting = static_cast<std::int16_t>(number);
  }
  for (int e = 0; e < 4; ++e) {
    if (const auto edge = properties.values.find(kEdgeNames[e]); edge != properties.values.end()) {
      map.edges[e] = GameText(edge->second, where + ": the property \"" + kEdgeNames[e] + "\"", false);
    }
  }
  if (const auto enemies = properties.values.find("enemies"); enemies != properties.values.end()) {
    const std::string files = GameText(enemies->second, where + ": the property \"enemies\"", false);
    // The list exists as soon as the property does. An empty value gives a list without files, and
    // "A,B" gives two files, A and B. The text is cut only at commas, so a blank beside one stays
    // part of the file name.
    map.enemies.emplace();
    for (std::size_t at = 0; at <= files.size() && !files.empty();) {
      const std::size_t comma = files.find(',', at);
      map.enemies->push_back(files.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  int tileLayers = 0;
  // The search covers the layers inside group layers as well, so a second tile layer hidden in a
  // group is also counted.
  for (const pugi::xpath_node& found : root.select_nodes(".//layer")) {
    if (++tileLayers > 1) {
      Refuse(where + ": more than one tile layer (\"" +
             std::string(found.node().attribute("name").as_string()) +
             "\"): the game has one; merge them (Layer > Merge Layer Down)");
    }
    if (found.node().attribute("width").as_int() != 20 || found.node().attribute("height").as_int() != 12) {
      Refuse(where + ": the tile layer is not 20 x 12 cells: resize it in Tiled");
    }
    ReadGrid(found.node(), firstGid, tiles, model, map, where);
  }
  if (tileLayers == 0) Refuse(where + ": the map has no tile layer: add one and paint it");
  for (const pugi::xpath_node& group : root.select_nodes(".//objectgroup"))
    ReadPeople(group.node(), map, where);
  return map;
}

}  // namespace

// Reads and checks everything first and writes last: the tileset, all maps, the place of the
// output, then the new images, the sources' art and finally the map file. A refusal while reading
// leaves no file changed. A failure during the writing does not take back what is already there.
int Tmx2MapCommand(const std::string& worldFile, const std::string& outMap, const std::string& gameDir) {
  auto game = std::make_unique<Game>();
  game->services.files.gameDir = PathOfText(gameDir);
  const std::optional<fs::path> sources = SourcesOf(PathOfText(gameDir));
  // The sources named: the tile paths are the built tree's, which build-game makes of them.
  if (sources && *sources == PathOfText(gameDir)) game->services.files.gameDir = *sources / "build";
  try {
    const fs::path world = PathOfText(worldFile);
    const std::vector<std::string> files = WorldMaps(world);
    // The first map leads to the tileset, by a path relative to that map's own folder. ReadMap
    // then holds every map, this first one included, to the same file.
    const fs::path first = world.parent_path() / files[0];
    const pugi::xml_document firstMap = LoadXml(first);
    const std::string source = firstMap.child("map").child("tileset").attribute("source").as_string();
    if (source.empty())
      Refuse(first.string() + ": the map has no tileset of its own file: use " + kTilesetFile);
    const fs::path tilesetPath = first.parent_path() / source;
    MapFileModel model;
    const TilesetTiles tiles = ReadTileset(tilesetPath, model, *game);
    std::set<std::string> names;
    for (const std::string& file : files) {
      model.maps.push_back(ReadMap(world.parent_path() / file, tilesetPath, tiles, model));
      // Edges name their neighbour by the map's name, so a second map with the same name could not
      // be told apart from the first.
      if (!names.insert(model.maps.back().name).second) {
        Refuse(file + ": a second map named \"" + model.maps.back().name +
               "\": give each map a name of its own");
      }
    }
    // Checked before the new tiles are written, so that an unusable output path does not leave
    // images behind without a map that uses them.
    if (const std::string problem = OutputProblem("", PathOfText(outMap)); !problem.empty()) Refuse(problem);
    WriteNewTiles(tiles, model, *game);
    if (sources) AddToSourcesArt(tiles, model, *sources);
    // Comes after the images, so the map file does not name a new tile whose image could not be
    // written.
    if (const std::string error = WriteBinaryFile(outMap, WriteMapFile(model)); !error.empty()) Refuse(error);
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "zodotool: %s\n", refusal.message.c_str());
    return 1;
  } catch (const FatalError& failure) {
    std::fprintf(stderr, "zodotool: %s\n", failure.message.c_str());
    return 1;
  }
  return 0;
}
